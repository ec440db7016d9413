/*
 * Finds known events by searching a sequence of states for the item lists of a rule table. Each
 * pass walks the table from row 1, takes the leftmost match of the first rule that fits, turns it
 * into a weighed `RnaSequence` and sets the matched codes to 0, so that the next pass works on
 * what is left. The passes end when no rule matches. The caller's whole list is then sorted by
 * place, together with entries that were in it before.
 */
#include "eva/rules.hpp"

#include <functional>
#include <utility>

#include "elements/quality.hpp"
#include "frame/messages.hpp"

namespace qxeva {
namespace {

// No rule may consist of this code and `kAnyState` alone: a match has to turn at least one other
// code into 0, or the loop in `rules_apply` would find the same place for ever.
constexpr int kConsumed = 0;

/// A longer story explains more: each state after the first adds to its importance.
constexpr float kBonusPerState = 0.05F;
// Reached at seven states, as 6 * 0.05 = 0.3.
constexpr float kMaxLengthBonus = 0.3F;

/// That the system is sound says nothing about one of its elements.
bool applies_to(Rule const& rule, ElementType element_type) {
    auto const items = rule.items.view();
    bool const only_sound = items.size() == 1 && items[0].state_code == to_underlying(StatementCode::kSystemSound);
    return !only_sound || element_type == ElementType::kSubstation;
}

// Needs at least one state, since `size() - 1` is unsigned and would wrap. Likelihood is averaged
// with importance as the weight. Importances 0.6 and 0.4 with likelihoods 0.9 and 0.5 give an
// a-priori importance of 0.6 + 0.05 = 0.65 and a likelihood of (0.54 + 0.20) / 1.0 = 0.74.
void weigh(std::span<EffectiveState const> matched, RnaSequence& entry) {
    float greatest = 0;
    float total = 0;
    float weighted = 0;
    for (EffectiveState const& state : matched) {
        greatest = std::max(greatest, state.importance);
        total += state.importance;
        weighted += state.importance * state.likelihood;
    }
    float const bonus = std::min(kMaxLengthBonus, kBonusPerState * static_cast<float>(matched.size() - 1));
    entry.a_priori_importance = std::min(1.0F, greatest + bonus);
    entry.likelihood = total > 0 ? weighted / total : 0;
    entry.focus = quality_scale(entry.a_priori_importance, entry.likelihood);
}

// The stable sort lets the earlier of two equally important states survive the cut; the second
// sort puts the survivors back in the order of their state indexes.
std::vector<int> most_important_states(std::span<EffectiveState const> matched) {
    std::vector<EffectiveState> ranked(matched.begin(), matched.end());
    std::ranges::stable_sort(ranked, std::greater{}, &EffectiveState::importance);
    ranked.resize(std::min(ranked.size(), kMaxTopStates));
    std::vector<int> states(ranked.size());
    std::ranges::transform(ranked, states.begin(), &EffectiveState::first_state);
    std::ranges::sort(states);
    return states;
}

/// Consumes and appends the leftmost match of the first rule that has one; false when none has.
bool take_first_match(ElementType element_type, std::span<EffectiveState> sequence, RuleTable rules,
                      std::vector<RnaSequence>& recognised) {
    for (std::size_t row = 1; row < rules.size(); ++row) {
        Rule const& rule = rules[row];
        if (!applies_to(rule, element_type)) continue;
        auto const place = rule_match_sequence(sequence, rule.items.view());
        if (!place) continue;

        auto const matched = sequence.subspan(*place, rule.items.view().size());
        RnaSequence entry{.event_class = rule.event_class,
                          .fault_kind = rule.fault_kind,
                          .rule_index = static_cast<int>(row),
                          .place = static_cast<int>(*place),
                          .size = static_cast<int>(matched.size()),
                          .element_type = element_type,
                          .top_states = most_important_states(matched)};
        weigh(matched, entry);
        QX_TRACE(
            2,
            "RNA sequence (%s) recognized (place=%d,size=%d), focus=%.2f (a_priori_importance=%.2f,likelihood=%.2f)\n",
            rule.title, entry.place + 1, entry.size, entry.focus, entry.a_priori_importance, entry.likelihood);
        // Importance and likelihood stay as they are, so a later `kAnyState` item that covers this
        // state still counts them.
        for (EffectiveState& state : matched) state.state_code = kConsumed;
        recognised.push_back(std::move(entry));
        return true;
    }
    return false;
}

}  // namespace

RuleTable rules_of(ElementType type) {
    switch (type) {
        case ElementType::kFeeder: return FEEDER_RULES;
        case ElementType::kBusbar: return BUSBAR_RULES;
        default: return SUBSTATION_RULES;
    }
}

std::optional<std::size_t> rule_match_sequence(std::span<EffectiveState const> sequence,
                                               std::span<RuleItem const> items) {
    auto const found =
        std::ranges::search(sequence, items, [](auto const& state, auto const& item) { return item.matches(state); });
    // An empty item list ends here too, because the search returns an empty range for it. A match
    // therefore has at least one state, as `weigh` requires.
    if (found.empty()) return std::nullopt;
    return static_cast<std::size_t>(found.begin() - sequence.begin());
}

void rules_apply(ElementType element_type, int element_index, std::span<EffectiveState> sequence, RuleTable rules,
                 std::vector<RnaSequence>& recognised) {
    std::size_t const known_before = recognised.size();
    while (take_first_match(element_type, sequence, rules, recognised)) recognised.back().element_index = element_index;
    bool const complete =
        std::ranges::all_of(sequence, [](auto const& state) { return state.state_code == kConsumed; });
    QX_TRACE(2, "%zu RNA sequence(s) has(have) been recognized!\n", recognised.size() - known_before);
    QX_TRACE(2, "Filtered sequence has %sbeen fully recognized\n", complete ? "" : "not ");
    // Entries with the same place keep the order in which they were appended.
    std::ranges::stable_sort(recognised, {}, &RnaSequence::place);
}

}  // namespace qxeva
