/*
 * Reduces series of states to those that bring something new, has the rules recognise events in
 * them, and elects the event with the greatest focus. Feeders and busbars share the same
 * templates, with `Alphabet` supplying what differs between them; their states must have been
 * coded before. For the substation, `eva_substation_states` has to run first, since
 * `eva_rna_analysis` searches the statements elected there. `eva_best_substation_rna` comes last,
 * because it leaves the substation with a pointer into one of the `rna` lists.
 */
#include "eva/sequences.hpp"

#include <algorithm>
#include <numeric>

#include "elements/state_equivalence.hpp"
#include "eva/rules.hpp"
#include "eva/state_names.hpp"
#include "eva/statement_classification.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"

namespace qxeva {
namespace {

/// What the filters need to know of a kind of element.
template <typename Element>
struct Alphabet;

template <>
struct Alphabet<EvaFeeder> {
    static constexpr ElementType kType = ElementType::kFeeder;
    static constexpr char const* kName = "Feeder";
    static constexpr char const* kWord = "feeder";
    static constexpr char const* kIntronPlace = "position";
    // Indexed by the number of the state code, so order and count must follow `FeederStateCode`.
    static constexpr char const* kAbbreviations[] = {"??? ", "FNF ", "FFS ", "FCS ", "FCF ", "??? "};
    static constexpr auto equivalent = feeder_states_equivalent;
};

template <>
struct Alphabet<EvaBusbar> {
    static constexpr ElementType kType = ElementType::kBusbar;
    static constexpr char const* kName = "Busbar";
    static constexpr char const* kWord = "busbar";
    static constexpr char const* kIntronPlace = "current position";
    // Indexed by `BusbarStateCode` in the same way; a new code needs its entry here.
    static constexpr char const* kAbbreviations[] = {"??? ", "BHE ", "BVD ", "BDE ", "??? "};
    static constexpr auto equivalent = busbar_states_equivalent;
};

// Serves feeders and busbars alike because both code enumerations have `kInvalid` and `kUnknown`;
// which one is meant follows from the state's own type.
template <typename Element>
bool is_intron(Element const& element, StateIndex state) {
    auto const code = element.states[state].state_code;
    return code == decltype(code)::kInvalid || code == decltype(code)::kUnknown;
}

// An equal code is not enough: `equivalent` must agree as well, so two faults in a row can remain
// separate entries.
template <typename Element>
bool repeats(Element const& element, StateIndex earlier, StateIndex state) {
    return element.states[earlier].state_code == element.states[state].state_code &&
           Alphabet<Element>::equivalent(earlier, state, element);
}

template <typename Element>
char const* abbreviation(Element const& element, StateIndex state) {
    return Alphabet<Element>::kAbbreviations[to_underlying(element.states[state].state_code)];
}

// Works in two passes, so that an intron between two like states does not keep them apart. With
// fault, unknown, fault, where the faults are equivalent, the first pass leaves indexes 0 and 2,
// and the second joins them into one entry with `first_state` 0 and `last_state` 2.
template <typename Element>
std::vector<EffectiveState> filtered_sequence(Element const& element) {
    using Names = Alphabet<Element>;
    std::vector<StateIndex> telling;
    for (StateIndex state = 0; state < std::ssize(element.states); ++state) {
        if (is_intron(element, state)) {
            QX_TRACE(2, "Intron: %s state %d has been removed at %s %zu\n", Names::kWord, state + 1,
                     Names::kIntronPlace, telling.size() + 1);
        } else {
            telling.push_back(state);
        }
    }
    std::vector<EffectiveState> sequence;
    for (StateIndex const state : telling) {
        // The comparison is with the first state of the run, not the latest, so a gradual drift
        // starts a new entry as soon as a state no longer matches the one that began the run.
        if (!sequence.empty() && repeats(element, sequence.back().first_state, state)) {
            QX_TRACE(2, "Exon: %s state %d has been removed at current position %zu\n", Names::kWord, state + 1,
                     sequence.size() + 1);
            // Just the end moves; flags, quality and importance remain those of the first state of
            // the run.
            sequence.back().last_state = state;
        } else {
            auto const& coded = element.states[state];
            // The quality figure takes the place of the likelihood, which `weigh` later averages.
            sequence.push_back({state, state, to_underlying(coded.state_code), coded.state_flags, coded.quality_figure,
                                coded.importance});
        }
    }
    return sequence;
}

// `element.rna` has to be empty on entry, because the closing loop reads the place of each entry
// in it as a place in this sequence.
template <typename Element>
void recognise_sequences(Element& element, int index) {
    using Names = Alphabet<Element>;
    std::vector<EffectiveState> sequence = filtered_sequence(element);
    QX_TRACE(2, "%s states after intron and exon elimination:\n", Names::kName);
    for (EffectiveState const& entry : sequence) {
        QX_TRACE(2, "%s%s\n", abbreviation(element, entry.first_state),
                 eva_state_flags_name(entry.state_flags).c_str());
    }
    // The rules zero the codes in the local sequence; `element.states` keeps its own for the
    // substation analysis.
    rules_apply(Names::kType, index, sequence, rules_of(Names::kType), element.rna);
    for (RnaSequence& recognised : element.rna) {
        // Turns places in the filtered sequence back into system states. Place 1 with size 2 runs
        // from the `first_state` of entry 1 to the `last_state` of entry 2, so repeats that were
        // folded into entry 2 are covered too.
        recognised.first_state = sequence[recognised.place].first_state;
        recognised.last_state = sequence[recognised.place + recognised.size - 1].last_state;
    }
    trace_flush();
}

// Also true for a substation without any elements, a case that callers must handle themselves.
template <typename Predicate>
bool for_all_elements(EvaSubstation const& substation, Predicate holds) {
    auto const of_element = [&](auto const* element) { return holds(*element); };
    return std::ranges::all_of(substation.feeders, of_element) && std::ranges::all_of(substation.busbars, of_element);
}

void trace_kept_states(EvaSubstation const& substation, std::span<StateIndex const> kept) {
    for (std::size_t place = 0; place < kept.size(); ++place) {
        QX_TRACE(2, "Keeping state %d (-> DNA state %zu) for substation analysis\n", kept[place] + 1, place + 1);
    }
    QX_TRACE(2, "Filtered states at substation level:\n");
    for (std::size_t place = 0; place < kept.size(); ++place) {
        std::string line = " ";
        for (EvaFeeder const* feeder : substation.feeders) line += abbreviation(*feeder, kept[place]);
        for (EvaBusbar const* busbar : substation.busbars) line += abbreviation(*busbar, kept[place]);
        QX_TRACE(2, "State %zu: %s\n", place + 1, line.c_str());
    }
    QX_TRACE(2, "\n");
}

std::vector<StateIndex> all_states(EvaSubstation const& substation) {
    std::vector<StateIndex> all(substation.states.size());
    std::iota(all.begin(), all.end(), 0);
    return all;
}

std::vector<StateIndex> significant_states(EvaSubstation const& substation) {
    MessageContext const step{"States"};
    std::vector<StateIndex> all = all_states(substation);
    // Without elements `for_all_elements` holds for any state, and the filter below would drop
    // them all as introns.
    if (substation.feeders.empty() && substation.busbars.empty()) {
        QX_TRACE(1, "No feeders and no busbars! Producing default system state table.\n");
        return all;
    }

    MessageContext const filter{"IntronsAndExons"};
    std::vector<StateIndex> telling;
    for (StateIndex const state : all) {
        // One element with a definite code is enough to keep the state for the whole substation.
        if (for_all_elements(substation, [&](auto const& element) { return is_intron(element, state); })) {
            QX_TRACE(2, "Intron: state has been removed at position %zu\n", telling.size() + 1);
        } else {
            telling.push_back(state);
        }
    }
    std::vector<StateIndex> kept;
    for (StateIndex const state : telling) {
        // A state goes only if no element has changed since the last kept one. If one feeder
        // clears its fault while the others repeat themselves, the state stays. An element that
        // turns from unknown to a definite code counts as a change as well.
        if (!kept.empty() &&
            for_all_elements(substation, [&](auto const& element) { return repeats(element, kept.back(), state); })) {
            QX_TRACE(2, "Exon: state has been removed at position %zu\n", kept.size() + 1);
        } else {
            kept.push_back(state);
        }
    }
    if (tracing(2)) trace_kept_states(substation, kept);
    return kept;
}

/// Applies the substation rules to the statements of `states` that concern one element, or none. Every other state
/// leaves a gap that no rule bridges.
void run_local_monitor(EvaSubstation& substation, ElementType type, int index, std::span<StateIndex const> states) {
    // One slot for each entry of `states`, so the `place` of a match counts positions in that
    // list: system states in the monitor of a feeder or busbar, positions among the kept states in
    // the one without an element.
    std::vector<EffectiveState> sequence(states.size());
    bool empty = true;
    for (std::size_t place = 0; place < states.size(); ++place) {
        SubstationState const& said = substation.states[states[place]];
        // A sound system concerns each element, so this statement enters all monitors.
        // `applies_to` prevents a rule made of it alone from being reported for a feeder or
        // busbar.
        bool const all_sound =
            said.statement == StatementCode::kSystemSound && said.element_type == ElementType::kSubstation;
        // A statement about two elements enters the monitors of both.
        bool const named = (said.element_type == type && said.element_index == index) ||
                           (said.second_element_type == type && said.second_element_index == index);
        if (!all_sound && !named) continue;
        sequence[place] = {states[place],     states[place],   to_underlying(said.statement),
                           StateFlags::kNone, said.likelihood, said.importance};
        QX_TRACE(2, "State %d: %s\n", states[place] + 1, state_code_name(said.statement).name);
        empty = false;
    }
    if (empty) {
        QX_TRACE(2, "Local monitor is empty\n");
    } else {
        // The entries may carry the type of a feeder or busbar, yet their `rule_index` is a row of
        // `SUBSTATION_RULES`, not of `rules_of(type)`.
        rules_apply(type, index, sequence, SUBSTATION_RULES, substation.rna);
    }
}

template <typename Element>
void run_local_monitors(EvaSubstation& substation, std::vector<Element*> const& elements) {
    using Names = Alphabet<Element>;
    // These monitors run over all system states, not just the kept ones, so that places equal
    // state indexes.
    std::vector<StateIndex> const all = all_states(substation);
    for (int index = 0; index < std::ssize(elements); ++index) {
        MessageContext const step{str_printf("RnaAnalysis%s%d", Names::kName, index + 1)};
        QX_TRACE(2, "Local monitor %s %d\n", Names::kName, index + 1);
        run_local_monitor(substation, Names::kType, index, all);
    }
}

/// Keeps the first candidate with the greatest focus.
class Election {
public:
    void consider(std::vector<RnaSequence>& list, ElementType type, int index) {
        for (RnaSequence& candidate : list) {
            ++count_;
            // The title comes from the table of the list's owner, given as `type`; the entry's own
            // `element_type` can name a different element when the list is the substation's.
            QX_TRACE(2, "(%d) RNA sequence [%d] (%s) recognized, %s\n", count_, candidate.rule_index,
                     rules_of(type)[candidate.rule_index].title, sequence_figures(candidate).c_str());
            // Strictly greater, so a tie goes to the earlier candidate and a focus of 0 is never
            // elected. Of 0.4, 0.7 and 0.7 the second wins.
            if (candidate.focus > (best_.sequence ? best_.sequence->focus : 0))
                best_ = {&candidate, type, index, count_};
        }
    }

    void declare(EvaSubstation& substation) const {
        QX_TRACE(2, "\nBest RNA election:\n");
        // `elected_element_type` keeps its former value here, so readers must test
        // `elected_sequence` for null first.
        if (!best_.sequence) {
            QX_TRACE(2, "-- None --\n");
            return;
        }
        elect_sequence(substation, best_.type, best_.index, *best_.sequence);
        char const* const owner = best_.type == ElementType::kFeeder   ? "Feeder"
                                  : best_.type == ElementType::kBusbar ? "Busbar"
                                                                       : "Substation";
        int const row = best_.sequence->rule_index;
        QX_TRACE(2, "(%d) %s RNA sequence #%d (%s) elected, %s\n", best_.number, owner, row,
                 rules_of(best_.type)[row].title, sequence_figures(*best_.sequence).c_str());
    }

private:
    struct Candidate {
        // Points into the caller's list, which must not grow or be sorted during the election.
        RnaSequence* sequence = nullptr;
        ElementType type = ElementType::kNone;
        int index = 0;
        int number = 0;
    };
    Candidate best_;
    int count_ = 0;
};

}  // namespace

void eva_feeder_introns_exons(EvaFeeder& feeder, int index) { recognise_sequences(feeder, index); }
void eva_busbar_introns_exons(EvaBusbar& busbar, int index) { recognise_sequences(busbar, index); }

std::vector<StateIndex> eva_substation_states(Psd const& psd, EvaSubstation& substation) {
    std::vector<StateIndex> kept = significant_states(substation);
    MessageContext const step{"Rules"};
    // Empty for the first kept state, which has no predecessor. Later it is the last kept state,
    // which can lie several system states back.
    std::optional<StateIndex> previous;
    for (StateIndex const state : kept) {
        subst_rules_run(psd, substation, previous, state);
        previous = state;
    }
    trace_flush();
    return kept;
}

void eva_rna_analysis(EvaSubstation& substation, std::span<StateIndex const> kept) {
    run_local_monitors(substation, substation.feeders);
    run_local_monitors(substation, substation.busbars);
    MessageContext const step{"RnaAnalysisOther"};
    QX_TRACE(2, "Local monitor Other\n");
    run_local_monitor(substation, ElementType::kSubstation, kNoElementIndex, kept);
    trace_flush();
}

void eva_best_substation_rna(EvaSubstation& substation) {
    MessageContext const step{"BestSubstRNA"};
    substation.elected_sequence = nullptr;
    Election election;
    if (substation.feeders.empty()) {
        QX_TRACE(2, "Substation RNAs (no feeders!):\n");
        election.consider(substation.rna, ElementType::kSubstation, kNoElementIndex);
    } else {
        QX_TRACE(2, "Discarding substation-level RNAs because feeder RNAs exist.\n");
    }
    // Feeders are considered before busbars, so a feeder wins when both have the same focus.
    for (int k = 0; k < std::ssize(substation.feeders); ++k) {
        QX_TRACE(2, "Feeder %d RNAs:\n", k + 1);
        election.consider(substation.feeders[k]->rna, ElementType::kFeeder, k);
    }
    for (int i = 0; i < std::ssize(substation.busbars); ++i) {
        QX_TRACE(2, "\nBusbar %d RNAs:\n", i + 1);
        election.consider(substation.busbars[i]->rna, ElementType::kBusbar, i);
    }
    election.declare(substation);
    trace_flush();
}

void elect_sequence(EvaSubstation& substation, ElementType type, int index, RnaSequence& sequence) {
    substation.elected_element_type = type;
    // The substation does not own the sequence. Appending to or sorting the `rna` list it lies in
    // makes this pointer dangle or name another entry.
    substation.elected_sequence = &sequence;
    // A sequence of the substation itself keeps the element that its monitor entered, for example
    // the busbar its statements are about.
    if (type == ElementType::kSubstation) return;
    sequence.element_type = type;
    sequence.element_index = index;
}

// Shows the place counted from 1, whereas `place` itself counts from 0.
std::string sequence_figures(RnaSequence const& sequence) {
    return str_printf("FOCUS=%.2f (place:%d,size:%d,a_priori_importance=%.2f,likelihood=%.2f)", sequence.focus,
                      sequence.place + 1, sequence.size, sequence.a_priori_importance, sequence.likelihood);
}

}  // namespace qxeva
