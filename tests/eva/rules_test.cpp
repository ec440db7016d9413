/*
 * Tests the rule tables that name sequences of events, and the matcher rules_apply() that reads
 * them. Most feeder tests write a sequence as a string with one letter per state; the letters are
 * looked up in one shared alphabet and the matches come back as rule index, place and size. The
 * search for hidden rows goes the other way and builds a string from a row's items until the
 * matcher confirms it. Two tests read the tables directly and check properties of the rows without
 * matching anything.
 */
#include "eva/rules.hpp"

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace qxeva {
namespace {

using Code = FeederStateCode;
using Flag = StateFlags;

// A template, so that feeder codes and the substation's StatementCode values go through the same
// helper. Likelihood and importance are mere defaults; the weighing test overwrites both.
template <class StateCode>
EffectiveState state(StateCode code, StateFlags flags = Flag::kNone) {
    return {.state_code = to_underlying(code), .state_flags = flags, .likelihood = 0.5F, .importance = 0.4F};
}

/// The states that a feeder can be in. Capitals have the breaker closed, small letters at least one pole open.
std::map<char, EffectiveState> const kFeederAlphabet{
    {'S', state(Code::kNoFault, Flag::kSound)},        {'H', state(Code::kNoFault, Flag::kSound | Flag::kShunt)},
    {'F', state(Code::kFault, Flag::kFaulted)},        {'A', state(Code::kFault, Flag::kAway)},
    {'R', state(Code::kFault, Flag::kReverse)},        {'D', state(Code::kFault, Flag::kDetect)},
    {'P', state(Code::kFault, Flag::kPowerSwing)},     {'G', state(Code::kFault, Flag::kDetect | Flag::kShunt)},
    {'o', state(Code::kClearedSound, Flag::kCleared)}, {'f', state(Code::kClearedFault, Flag::kFaulted)},
    {'d', state(Code::kClearedFault, Flag::kDetect)},  {'p', state(Code::kClearedFault, Flag::kPowerSwing)},
    {'B', state(Code::kNoFault, Flag::kAbnormal)},
};

std::vector<RnaSequence> recognise(std::vector<EffectiveState> sequence, ElementType type, RuleTable rules) {
    std::vector<RnaSequence> recognised;
    rules_apply(type, 0, sequence, rules, recognised);
    return recognised;
}

std::vector<RnaSequence> recognise_feeder(std::string_view letters) {
    std::vector<EffectiveState> sequence;
    // at() throws on a letter outside the alphabet, so a mistyped sequence fails its test instead
    // of being matched with a default state.
    for (char const letter : letters) sequence.push_back(kFeederAlphabet.at(letter));
    return recognise(sequence, ElementType::kFeeder, FEEDER_RULES);
}

/// Whether `begun` can be completed to a sequence that is recognised as this row and nothing else.
bool has_witness(std::size_t row, std::string const& begun = "") {
    // Depth-first search: each call adds one letter that suits the next item of the row, until
    // there are as many letters as items.
    auto const items = FEEDER_RULES[row].items.view();
    if (begun.size() == items.size()) {
        auto const recognised = recognise_feeder(begun);
        // Fitting the items one by one is not enough. The whole table is applied to the finished
        // string, and a second match or another index means that a different row took these
        // states.
        return recognised.size() == 1 && recognised[0].rule_index == static_cast<int>(row);
    }
    // Testing the item first prunes the search: four items would otherwise mean 13^4 = 28561
    // strings. any_of stops at the first witness.
    return std::ranges::any_of(kFeederAlphabet, [&](auto const& entry) {
        return items[begun.size()].matches(entry.second) && has_witness(row, begun + entry.first);
    });
}

TEST(FeederRules, NoRowIsHiddenByAnEarlierOne) {
    // "Breaker operation but fault remains" (row 122) takes any open state after a fault, a swinging one too.
    constexpr std::size_t kShadowedRow = 140;
    // Both constants are positions in the table, so a row inserted before them shifts them.
    constexpr std::size_t kLastRule = 162;
    for (std::size_t row = 1; row <= kLastRule; ++row) {
        // The comparison works both ways: the shadowed row must stay without a witness, so the
        // test also fails once that row becomes reachable.
        EXPECT_EQ(has_witness(row), row != kShadowedRow) << "row " << row << ": " << FEEDER_RULES[row].title;
    }
}

TEST(FeederRules, NameTheEventsThatAnEngineerKnows) {
    struct Case {
        char const* states;
        char const* title;
    };
    // Several spellings may share a title: SFo, SDFo and SFFfo differ in an early detection or in
    // poles that open one after the other, yet name one event. A second fully open state does
    // matter, as SFoS and SFooS show.
    constexpr Case kCases[] = {
        {"F", "{|Fault on feeder|}"},
        {"A", "{|Distant forward fault|}"},
        {"SF", "{|Fault inception on feeder|}"},
        {"SFo", "{|Fault inception and clearance by local breaker|}"},
        {"SDFo", "{|Fault inception and clearance by local breaker|}"},
        {"SFFfo", "{|Fault inception and clearance by local breaker|}"},
        {"SFoS", "{|Fault inception, tripping and successful autoreclosing|}"},
        {"SFFoS", "{|Fault inception, tripping and successful autoreclosing|}"},
        {"SFFfooS", "{|Fault inception, tripping and successful autoreclosing|}"},
        {"SFooS", "{|Fault clearance by breaker operation and successful autoreclosing|}"},
        {"SFoF", "{|Fault inception, tripping and unsuccessful autoreclosing|}"},
        {"SFoFo", "{|Fault inception, unsuccessful autoreclosing and 2nd tripping|}"},
        {"SFfoFfo", "{|Fault inception, unsuccessful autoreclosing and 2nd tripping|}"},
        {"SFoSFo", "{|Fault inception, elimination, autoreclosing, restrike and final clearance|}"},
        {"SFHS", "{|Fault inception on feeder and clearance by shunt CB shot|}"},
        {"SFHFoS", "{|Feeder fault, unsuccessful CB shot and successful autoreclosing|}"},
        {"SRS", "{|Fault inception and extinction/clearance, somewhere|}"},
        {"oFo", "{|Reclosure on fault and clearance by local breaker|}"},
    };
    for (auto const& [states, title] : kCases) {
        auto const recognised = recognise_feeder(states);
        // Must be an ASSERT, because the next line reads element 0.
        ASSERT_EQ(recognised.size(), 1U) << states;
        EXPECT_STREQ(FEEDER_RULES[recognised[0].rule_index].title, title) << states;
    }
}

TEST(FeederRules, NeverCallAReclosingSuccessfulWhileTheFeederStaysOpenOrFaulted) {
    for (Rule const& rule : FEEDER_RULES) {
        if (!has_any(rule.fault_kind, FaultKind::kSuccessfulAutoreclosing)) continue;
        auto const items = rule.items.view();
        // The last two items must be an open feeder without fault and then a closed one, like the
        // "oS" that ends "SFoS". Flags are not compared.
        EXPECT_EQ(items[items.size() - 2].state_code, to_underlying(Code::kClearedSound)) << rule.title;
        EXPECT_EQ(items.back().state_code, to_underlying(Code::kNoFault)) << rule.title;
    }
}

TEST(RuleTables, EveryRuleConsumesAStateSoThatMatchingEnds) {
    for (RuleTable const table : {FEEDER_RULES, BUSBAR_RULES, SUBSTATION_RULES}) {
        for (Rule const& rule : table) {
            auto const items = rule.items.view();
            auto const is_definite = [](RuleItem item) { return item.state_code != to_underlying(kAnyState); };
            // A row of nothing but kAnyState items fails; a row without items is let through.
            EXPECT_TRUE(items.empty() || std::ranges::any_of(items, is_definite)) << rule.title;
        }
    }
}

TEST(RulesApply, LongRulesGoFirstAndTheListIsSortedByPlace) {
    auto const recognised = recognise_feeder("RSFoS");
    ASSERT_EQ(recognised.size(), 2U);
    EXPECT_STREQ(FEEDER_RULES[recognised[0].rule_index].title, "{|Fault in backward direction|}");
    // The four states SFoS start at index 1. The R before them is a match of its own and comes
    // first in the list, although the longer rule is applied first.
    EXPECT_EQ(recognised[1].place, 1);
    EXPECT_EQ(recognised[1].size, 4);
}

TEST(RulesApply, WeighsAMatchAndKeepsItsSixMostImportantStates) {
    std::vector<EffectiveState> sequence;
    for (char const letter : std::string_view{"SFFFFoS"}) {
        EffectiveState entry = kFeederAlphabet.at(letter);
        // Numbering from 10 makes state numbers differ from positions in the sequence, so the list
        // expected below cannot be met by mere indices.
        entry.first_state = 10 + static_cast<int>(sequence.size());
        entry.importance = letter == 'F' ? 0.5F : 0.1F;
        entry.likelihood = letter == 'F' ? 1.0F : 0.0F;
        sequence.push_back(entry);
    }
    // Makes the first state the least important one. With 0.1 it would tie with the last two, and
    // which of them is dropped would be open.
    sequence.front().importance = 0.05F;
    auto const recognised = recognise(sequence, ElementType::kFeeder, FEEDER_RULES);
    ASSERT_EQ(recognised.size(), 1U);
    EXPECT_FLOAT_EQ(recognised[0].a_priori_importance, 0.5F + 0.3F);
    // The mean likelihood weighted by importance: the four F give 4 * 0.5 * 1.0 = 2.0, and the
    // weights add up to 0.05 + 4 * 0.5 + 2 * 0.1 = 2.25.
    EXPECT_FLOAT_EQ(recognised[0].likelihood, 2.0F / 2.25F);
    EXPECT_EQ(recognised[0].top_states, (std::vector{11, 12, 13, 14, 15, 16}));
}

TEST(RulesApply, ASoundSystemIsNewsOnlyForTheSubstationAsAWhole) {
    std::vector const sound{state(StatementCode::kSystemSound)};
    EXPECT_EQ(recognise(sound, ElementType::kSubstation, SUBSTATION_RULES).size(), 1U);
    // Same sequence and same table as above; the element type alone suppresses the match.
    EXPECT_TRUE(recognise(sound, ElementType::kFeeder, SUBSTATION_RULES).empty());
}

}  // namespace
}  // namespace qxeva
