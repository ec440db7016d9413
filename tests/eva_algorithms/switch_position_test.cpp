/*
 * Runs rows of the breaker, switchgear and shunt-shot tables on small hand-built states and
 * compares what they report as a short text of pole letters and level. RowBench::run evaluates the
 * last state and throws unless the title filter leaves exactly one result, so each comparison made
 * through it also proves that the row applied and reported once. Voltages, currents and contacts
 * therefore have to be on the bench before run is called.
 */
#include <gmock/gmock.h>

#include "eva_algorithms/row_bench.hpp"
#include "eva_algorithms/row_support.hpp"

namespace qxeva::test {
namespace {

using Signal = PsdBinarySignal;

/// "CO- 2": the poles and the level.
std::string text_of(BreakerPosition const& position) {
    return pole_letters(position.open, position.closed) + ' ' + std::to_string(to_underlying(position.level));
}

// A shot has no open poles to show, so its text holds a C or a dash per phase: a shot on L2 at
// level 1 reads "-C- 1".
std::string text_of(ShuntShot const& shot) { return text_of({.level = shot.level, .closed = shot.phases}); }

/// Lets the currents of the last state come from a channel with a resolution of 1 A.
void record_currents(RowBench& bench, AnalogChannel& channel) {
    channel.scaled = true;
    channel.factor_f32 = 1;
    // The components keep a pointer to the caller's channel, so it has to live until the rows have
    // run. States added later are not covered.
    for (Component& component : bench.feeder.states.back().components.components) component.channel = &channel;
}

TEST(BreakerPosition, ByTheCurrentOfOnePole) {
    struct Case {
        double own, others;
        char const* position;
    };
    // At 15 A the verdict turns on the other poles: beside 300 A it is 5 % and the pole counts as
    // open, beside 200 A it is 7.5 % and nothing is decided.
    for (Case const test : {Case{150, 0, "C-- 3"}, Case{50, 0, "C-- 2"}, Case{15, 300, "O-- 2"}, Case{15, 200, "--- 0"},
                            Case{1, 300, "O-- 0"}}) {
        RowBench bench;
        Terminal terminal = load_of(test.others);
        terminal.currents[0] = {test.own, 0};
        bench.add_state(terminal);
        AnalogChannel channel;
        record_currents(bench, channel);
        EXPECT_EQ(text_of(bench.run(feeder_rows::breaker_position(), "IL1")), test.position) << test.own;
    }
}

TEST(BreakerPosition, ADeadLineHasNeitherVoltageNorCurrent) {
    // Voltage without current, or 5 A without voltage, leaves the position undecided; both have to
    // be absent for "OOO 2".
    for (auto const& [terminal, position] :
         {std::pair{Terminal{}, "OOO 2"}, {load_of(0), "--- 0"}, {Terminal{{}, balanced(5)}, "--- 0"}}) {
        RowBench bench;
        bench.add_state(terminal);
        EXPECT_EQ(text_of(bench.run(feeder_rows::breaker_position(), "dead line")), "--- 0") << "resolution unknown";
        AnalogChannel channel;
        record_currents(bench, channel);
        EXPECT_EQ(text_of(bench.run(feeder_rows::breaker_position(), "dead line")), position);
    }
}

TEST(BreakerPosition, UnderANeutralDisplacementAClosedFeederDrawsItsCapacitiveCurrent) {
    // The share scales the residual current that y0 draws from the displacement: 3 * 11.5 kV * 1
    // mS is about 34.6 A for a share of 1. Four times that with the opposite sign still shows a
    // closed feeder, but at level 1.
    for (auto const& [share, position] : {std::pair{1.0, "CCC 3"}, {0.0, "OOO 2"}, {-4.0, "CCC 1"}}) {
        RowBench bench{PsdFeederType::kDistribution, 20e3F, GroundingMode::kIsolated};
        bench.feeder.y0 = 1e-3F;
        bench.add_analysed({displaced_voltages(), (share * 1e-3 * kJ) * displaced_voltages()});
        bench.result().residual_current.value().uncertainty = 1;
        EXPECT_EQ(text_of(bench.run(feeder_rows::breaker_position(), "3I0")), position) << share;
    }
}

struct Contact {
    Signal signal;
    PsdPhase phase;
    bool value;
};

struct ContactCase {
    std::vector<Contact> contacts;
    char const* position;
};

TEST(BreakerPosition, ByAuxiliaryContacts) {
    // Contacts that name no single pole still decide by logic: no pole open in any phase means
    // three closed ones, and some pole open with L3 closed gives "OOC". A trip command is not a
    // position and yields nothing.
    ContactCase const cases[] = {
        {{{Signal::kBreakerOpen, PsdPhase::kL1L2L3, false}}, "CCC 3"},
        {{{Signal::kBreakerClosed, PsdPhase::kL1L2L3, false}}, "OOO 3"},
        {{{Signal::kBreakerOpen, PsdPhase::kAnyPhase, false}}, "CCC 2"},
        {{{Signal::kBreakerOpen, PsdPhase::kUndefined, true}}, "OOO 1"},
        {{{Signal::kBreakerOpen, PsdPhase::kL2, true}}, "-O- 1"},
        {{{Signal::kBreakerOpen, PsdPhase::kAnyPhase, true}, {Signal::kBreakerClosed, PsdPhase::kL3, true}}, "OOC 3"},
        {{{Signal::kBreakerTripCmd, PsdPhase::kL1L2L3, true}}, "--- 0"},
    };
    for (ContactCase const& test : cases) {
        RowBench bench;
        bench.add_state();
        for (Contact const& contact : test.contacts) bench.add_contact(contact.signal, contact.phase, contact.value);
        EXPECT_EQ(text_of(bench.run(feeder_rows::breaker_position(), "contacts")), test.position);
    }
}

TEST(SwitchgearPosition, APoleWithoutCurrentIsOpen) {
    RowBench bench;
    bench.add_state();
    EvaSwitchgear breaker;
    ComponentList& currents = breaker.states.emplace_back().components;
    add_phasor(currents, ComponentKind::kCurrent, ComponentPhase::kL1, {100, 0});
    add_phasor(currents, ComponentKind::kCurrent, ComponentPhase::kL3, {});
    BreakerPosition position;
    // L2 has no current component and stays a dash, while L3 has one of zero and counts as open.
    // The level is overwritten at each call, so the text shows that of the last pole reported.
    run_switchgear_rows(bench.context, breaker, 0, [&](ChannelMask pole, PolePosition found) {
        position.level = found.level;
        (found.open ? position.open : position.closed) |= pole;
    });
    EXPECT_EQ(text_of(position), "C-O 2");
}

TEST(ShuntShot, ByVoltages) {
    RowBench bench{PsdFeederType::kDistribution, 20e3F, GroundingMode::kResistance};
    // The displacement leaves L2 at 100 V and lifts the other two phases to about 20 kV, which is
    // how a shunt closed on L2 looks.
    bench.add_state({displaced_voltages(), {}});
    EXPECT_EQ(text_of(bench.run(busbar_rows::shunt_shot_detection(), "voltages")), "--- 3") << "no such breaker";
    PsdSwitch const shunt_breaker;
    bench.busbar.shunt_breaker = &shunt_breaker;
    EXPECT_EQ(text_of(bench.run(busbar_rows::shunt_shot_detection(), "voltages")), "-C- 1");
    bench.add_state({});
    EXPECT_EQ(text_of(bench.run(busbar_rows::shunt_shot_detection(), "voltages")), "--- 1");
}

TEST(ShuntShot, ByContacts) {
    // In the case "-C- 2" the contact does not say which pole closed; L2 follows from the
    // displaced voltages of the state.
    ContactCase const cases[] = {
        {{{Signal::kShuntBreakerOpen, PsdPhase::kL1L2L3, true}}, "--- 3"},
        {{{Signal::kShuntBreakerClosed, PsdPhase::kAnyPhase, true}}, "-C- 2"},
        {{{Signal::kShuntBreakerClosed, PsdPhase::kAnyPhase, false}}, "--- 0"},
        {{{Signal::kBreakerOpen, PsdPhase::kL1, true}, {Signal::kBreakerClosed, PsdPhase::kL1, true}}, "C-- 2"},
        {{{Signal::kBreakerClosed, PsdPhase::kL1, false}, {Signal::kLineIsLive, PsdPhase::kL1, true}}, "--- 1"},
    };
    MessageLog log;
    PsdSwitch const shunt_breaker;
    for (ContactCase const& test : cases) {
        RowBench bench{PsdFeederType::kDistribution, 20e3F, GroundingMode::kResistance};
        bench.busbar.shunt_breaker = &shunt_breaker;
        bench.add_state({displaced_voltages(), {}});
        for (Contact const& contact : test.contacts) bench.add_contact(contact.signal, contact.phase, contact.value);
        EXPECT_EQ(text_of(bench.run(busbar_rows::shunt_shot_detection(), "contacts")), test.position);
    }
    EXPECT_THAT(log.codes(), testing::ElementsAre(kUnexpectedShuntContact));
}

}  // namespace
}  // namespace qxeva::test
