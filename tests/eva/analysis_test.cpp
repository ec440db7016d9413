// The whole analysis, from the phasors of a described station to its conclusion.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "eva/conclusion.hpp"
#include "eva/location_dispatch.hpp"
#include "eva/status_codes.hpp"
#include "frame/messages.hpp"
#include "support/message_log.hpp"
#include "support/short_line.hpp"
#include "support/station_bench.hpp"

namespace qxeva::test {
namespace {

using Code = FeederStateCode;

/// A radial 110 kV line of 50 km with a load of about 130 A at its end.
struct RadialLine : StationBench {
    // Each terminal becomes one system state, so an empty vector builds a station without states.
    // The line is the second node described, after the busbar, and a test below that renames
    // nodes[1] depends on this order.
    explicit RadialLine(std::vector<Terminal> const& terminals)
        : StationBench{static_cast<int>(terminals.size()), 110e3F} {
        add_busbar("B");
        add_feeder("Line", PsdFeederType::kTransmission);
        add_switch("Q0", "B", "Line");
        add_section("Line", "End", 50);
        measure("Line", terminals);
    }

    std::vector<Code> codes() {
        std::vector<Code> found;
        for (FeederState const& state : feeder("Line").states) found.push_back(state.state_code);
        return found;
    }
};

// With the far end open, the simulated fault is fed from the local end alone. The nominal voltage
// and the length match those RadialLine describes, so a fault simulated at 20 km should also be
// located there.
ShortLine const kLine{.nominal_voltage = 110e3, .length = 50, .remote_source = ShortLine::kOpenEnd};
// 63500 V is the phase voltage of a 110 kV system, 110000 / sqrt(3).
Terminal const kLoad{balanced(63500), balanced(130, -20)};
Terminal const kDeadLine{};

Terminal fault_at(double km, FaultType type = FaultType::kL1G) { return kLine.faulted({.type = type, .distance = km}); }

// The test framework builds this fixture anew for each test, so messages counted in one test
// cannot stem from another.
class Analysis : public testing::Test {
protected:
    MessageLog log{4};
};

TEST_F(Analysis, NamesAndLocatesAReclosingCycleWhateverThePhaseAndTheReferenceAngle) {
    for (auto const& [type, degrees] : {std::pair{FaultType::kL1G, 0.0},
                                        {FaultType::kL1G, 137.0},
                                        {FaultType::kL2G, 0.0},
                                        {FaultType::kL3L1, -60.0}}) {
        std::vector cycle{kLoad, fault_at(20, type), kDeadLine, kLoad};
        // Turning voltages and currents by the same angle leaves their ratios alone, so the
        // located distance must stay at 20 km for each reference angle.
        for (Terminal& terminal : cycle)
            terminal = {phasor(1, degrees) * terminal.voltages, phasor(1, degrees) * terminal.currents};
        RadialLine line{cycle};
        // Contacts take one value per state: the breaker is open in the dead state 2 only, and the
        // trip stands during the fault in state 1.
        line.add_contact("Q0", PsdBinarySignal::kBreakerOpen, {0, 0, 1, 0});
        line.add_contact("Line", PsdBinarySignal::kProtectionGeneralTrip, {0, 1, 0, 0});
        ASSERT_EQ(line.analyse(), kOk);

        EXPECT_EQ(line.codes(), (std::vector{Code::kNoFault, Code::kFault, Code::kClearedSound, Code::kNoFault}));
        EvaResults const& results = line.results;
        EXPECT_EQ(results.element_conclusion, "Line: Fault inception, tripping and successful autoreclosing");
        EXPECT_EQ(results.focus_text, "North Feeder Line");
        EXPECT_TRUE(has_all(results.flags, FaultKind::kImportant | FaultKind::kSuccessfulAutoreclosing |
                                               FaultKind::kProtectionOperation));
        // The whole cycle yields a single fault statement, since only state 1 holds a fault.
        ASSERT_EQ(results.faults.size(), 1U);
        EXPECT_TRUE(results.faults[0].main && results.faults[0].fl_reportable);
        EXPECT_EQ(results.faults[0].fl.fault_type, type);
        EXPECT_NEAR(results.faults[0].fl.distance, 20, 0.2);
        EXPECT_NE(results.state_details[1].find(" % of 50.00 km)"), std::string::npos) << results.state_details[1];
        EXPECT_TRUE(has_all(FaultKind{line.record.record_flags}, FaultKind::kFaultLocation | FaultKind::kImportant));
    }
    // After four analyses nothing has been reported, and the context path is empty again, so each
    // context that was entered has also been left.
    EXPECT_EQ(log.lines(), "");
    EXPECT_EQ(msg_context_path(), "");
}

TEST_F(Analysis, TellsAFaultOnTheLineFromOneBeyondItAndOneBehindIt) {
    struct Case {
        double km;
        StateFlags flags;
        bool located;
        char const* conclusion;
    };
    constexpr Case kCases[] = {
        {51, StateFlags::kFaulted, true, "Fault inception on feeder"},
        {55, StateFlags::kAway, true, "Distant fault inception"},
        {70, StateFlags::kFaulted, false, "Fault inception on feeder"},  // beyond the reach of 60 km
    };
    // The simulated line is 100 km long while the described one stays at 50 km. This puts the
    // faults at 51, 55 and 70 km on a real conductor, yet beyond the described far end.
    ShortLine longer = kLine;
    longer.length = 100;
    for (auto const& [km, flags, located, conclusion] : kCases) {
        RadialLine line{{kLoad, longer.faulted({.distance = km})}};
        ASSERT_EQ(line.analyse(), kOk);
        // The flags do not simply follow the distance: 51 km still counts as a fault on the
        // feeder, 55 km as a distant one. At 70 km no location is held, and the state is merely
        // faulted again.
        EXPECT_EQ(line.feeder("Line").states[1].state_flags, flags) << km;
        EXPECT_EQ(line.feeder("Line").states[1].result.fl_valid, located) << km;
        EXPECT_EQ(line.results.conclusion, conclusion) << km;
    }

    // This line has a source at its far end, unlike kLine, so a fault behind the local end draws
    // current through the line in the reverse direction.
    ShortLine const meshed{.nominal_voltage = 110e3, .length = 50, .load_angle = 3};
    RadialLine line{{meshed.load(), meshed.faulted({.behind = true})}};
    ASSERT_EQ(line.analyse(), kOk);
    EXPECT_EQ(line.feeder("Line").states[1].state_flags, StateFlags::kReverse);
    // A reverse fault produces no fault statement at all, but the simplified conclusion still
    // mentions that there was one.
    EXPECT_TRUE(line.results.faults.empty());
    EXPECT_EQ(line.results.simplified_conclusion, "Fault, not located");
}

/// A distance behind the local end names no place on the line; one beyond its far end may still lie within the reach.
TEST_F(Analysis, HoldsNoLocationBehindTheLocalEndOrBeyondTheReach) {
    struct Case {
        float km;
        bool held;
    };
    for (auto const [km, held] : {Case{-3, false}, Case{-0.01F, false}, Case{0, true}, Case{20, true}, Case{55, true},
                                  Case{70, false}}) {  // on a line of 50 km with a reach of 60 km
        RadialLine line{{kLoad}};
        // The full analysis runs first to fill the context and the elements. Afterwards a location
        // is written into the state by hand and the location step alone is run on it, so the
        // distance tested does not depend on how well a locator works.
        ASSERT_EQ(line.analyse(), kOk);
        FeederStateResult& result = line.feeder("Line").states[0].result;
        result.fl_valid = true;  // as a locator left it
        result.fl.distance = km;
        result.fl.line_length = 50;
        ASSERT_EQ(eva_fault_location(line.context, line.elements, 0, line.feeder("Line")), kOk);
        // The lower limit includes 0 and has no tolerance, as even -0.01 km is dropped. The upper
        // limit is the reach, not the length: 55 km is held on a line of 50 km.
        EXPECT_EQ(result.fl_valid, held) << km;
    }
}

TEST_F(Analysis, ReportsARepeatedFaultOnce) {
    // The line trips, is reclosed onto a fault and trips again. The second fault is placed at 10
    // km rather than 20 km, so the two statements differ in their distance.
    RadialLine line{{kLoad, fault_at(20), kDeadLine, fault_at(10), kDeadLine}};
    ASSERT_EQ(line.analyse(), kOk);
    EXPECT_EQ(line.results.conclusion, "Fault inception, unsuccessful autoreclosing and 2nd tripping");
    auto const& faults = line.results.faults;
    ASSERT_EQ(faults.size(), 2U);
    // Both faults are kept as statements, but the first weighs more and is the only one to be
    // reported.
    EXPECT_GT(faults[0].weight, faults[1].weight);
    EXPECT_TRUE(faults[0].fl_reportable);
    EXPECT_FALSE(faults[1].fl_reportable);
}

TEST_F(Analysis, MergesStatesThatTellTheSameStory) {
    RadialLine line{{kLoad, kLoad, fault_at(20), fault_at(20), fault_at(20), kDeadLine}};
    ASSERT_EQ(line.analyse(), kOk);
    auto const& sequences = line.feeder("Line").rna;
    ASSERT_EQ(sequences.size(), 1U);
    // Each run of equal states is represented by its first member: states 0 and 1 give 0, states 2
    // to 4 give 2, and the dead line gives 5.
    EXPECT_EQ(sequences[0].top_states, (std::vector{0, 2, 5}));
    EXPECT_EQ(line.results.conclusion, "Fault inception and clearance by local breaker");
}

TEST_F(Analysis, TakesAShortRingingStateAfterTheTripForOpenAlthoughTheContactLags) {
    // Voltage without current: 30 kV is neither the normal 63.5 kV nor a dead line, so it could be
    // taken for a state of its own.
    Terminal const ringing{balanced(30e3), {}};
    RadialLine line{{kLoad, fault_at(20), ringing, kDeadLine}};
    line.add_contact("Q0", PsdBinarySignal::kBreakerOpen, {0, 0, 1, 1});
    auto& states = line.preprocessed.system_states;
    // Neighbouring states share a boundary, so the end of one and the start of the next are moved
    // together. The ringing state then lasts from 0.196 to 0.24.
    states[1].t2 = states[2].t1 = 0.196;
    states[2].t2 = states[3].t1 = 0.24;
    ASSERT_EQ(line.analyse(), kOk);
    EXPECT_EQ(line.results.conclusion, "Fault inception and clearance by local breaker");
}

TEST_F(Analysis, ConcludesWithoutAnEventAndWithoutStates) {
    RadialLine steady{{kLoad, kLoad}};
    ASSERT_EQ(steady.analyse(), kOk);
    EXPECT_EQ(steady.results.conclusion, "Nothing special");
    EXPECT_FALSE(steady.results.focus_element.is_set());

    // Without states the analysis still succeeds and its results are valid. The detailed
    // conclusion stays empty, while the simplified one and the focus text fall back on fixed
    // texts.
    RadialLine empty{{}};
    ASSERT_EQ(empty.analyse(), kOk);
    EXPECT_TRUE(empty.results.valid);
    EXPECT_EQ(empty.results.conclusion, "");
    EXPECT_EQ(empty.results.simplified_conclusion, "Nothing special");
    EXPECT_EQ(empty.results.focus_text, "?");
}

TEST_F(Analysis, AChangeThatTheRecordsShowButNoStateHoldsIsNotNothingSpecial) {
    for (auto const& [terminals, conclusion] :
         {std::pair{std::vector{kLoad}, "Analog signal change"}, {std::vector{kLoad, kLoad}, "Nothing special"}}) {
        SCOPED_TRACE(terminals.size());
        RadialLine line{terminals};
        // The flag has to be set before the analysis, which keeps it and adds its own. The
        // simplified conclusion names the change in both cases; the detailed one does so only for
        // the single state, where no change between states can be seen.
        line.results.flags |= FaultKind::kAnalogChange;  // as the session finds it in the records
        ASSERT_EQ(line.analyse(), kOk);
        EXPECT_EQ(line.results.conclusion, conclusion);
        EXPECT_EQ(line.results.simplified_conclusion, "Analog signal change");
    }
}

TEST_F(Analysis, DistrustsAMeasurementFromTheStateInWhichItFails) {
    Terminal const heavy_load{kLoad.voltages, balanced(450)};
    RadialLine line{{kLoad, heavy_load, fault_at(20)}};
    // The neutral current should be the negative sum of the phase currents. State 0 agrees. State
    // 1 does not: a balanced load sums to zero, yet 300 A are measured. State 2 agrees again,
    // which shows that the distrust outlasts the state in which it arose.
    line.measure("Line", PsdQuantity::kCurrent, PsdPhase::kNeutral, {{}, {300, 0}, -CVec3Sum(fault_at(20).currents)});
    ASSERT_EQ(line.analyse(), kOk);
    auto const& states = line.feeder("Line").states;
    EXPECT_TRUE(has_all(states[0].components.mask, ChannelMask::kIN));
    EXPECT_EQ(states[1].state_code, Code::kInvalid);
    // The currents are gone from the last state although they match there, so its fault at 20 km
    // yields no statement.
    EXPECT_FALSE(has_any(states[2].components.mask, ChannelMask::kCurrents));
    EXPECT_TRUE(line.results.faults.empty());
}

TEST_F(Analysis, LocatesAnEarthFaultOnARadialFeederFromItsResidualCurrentAlone) {
    StationBench station{2, 110e3F};
    station.add_feeder("F");
    station.add_section("F", "End", 50);
    Terminal const fault = fault_at(20, FaultType::kL2G);
    station.measure_voltages("F", {kLoad.voltages, fault.voltages});
    // Only the sum of the three currents is measured, and it is zero under the balanced load. The
    // faulted phase has to come from the voltages, and the direction is supplied by the protection
    // contact below.
    station.measure("F", PsdQuantity::kCurrent, PsdPhase::kSum, {{}, CVec3Sum(fault.currents)});
    station.add_contact("F", PsdBinarySignal::kProtectionFaultForward, {0, 1});
    ASSERT_EQ(station.analyse(), kOk);
    ASSERT_EQ(station.results.faults.size(), 1U);
    EXPECT_EQ(station.results.faults[0].fl.fault_type, FaultType::kL2G);
    EXPECT_NEAR(station.results.faults[0].fl.distance, 20, 0.2);
}

TEST_F(Analysis, KeepsToTheLimitOfFaultStatements) {
    // Each state is a fault of its own and asks for a statement. The two that find no room are
    // left out with one message each, and the analysis still ends well.
    RadialLine line{std::vector(kMaxFaultStatements + 2, fault_at(20))};
    msg_set_debug_level(0);
    ASSERT_EQ(line.analyse(), kOk);
    EXPECT_EQ(line.results.faults.size(), kMaxFaultStatements);
    EXPECT_EQ(log.count(kTooManyFaultStatements), 2);
}

TEST_F(Analysis, CutsTextsThatLongLabelsWouldOverfill) {
    RadialLine line{{kLoad, fault_at(20)}};
    line.psd.stations[0].label.assign(127, 's');
    // Percent signs would show up garbled, or worse, if the name were ever used as a format
    // string.
    line.psd.nodes[1].name.assign(120, '%');
    ASSERT_EQ(line.analyse(), kOk);
    EXPECT_EQ(line.results.focus_text, std::string(127, 's'));
    // Both texts end at 127 characters. The label of 127 fills the focus text by itself, and 120
    // percent signs leave room for the 7 characters of ": Fault".
    EXPECT_EQ(line.results.element_conclusion, std::string(120, '%') + ": Fault");
    EXPECT_EQ(log.lines(), "");
}

TEST(SimplifiedConclusion, NamesTheMostSeriousFlagAndWhatWentWithIt) {
    using enum FaultKind;
    struct Case {
        FaultKind flags;
        char const* text;
        bool focus_discarded;
    };
    // Lesser flags vanish behind graver ones: an overload hides the voltage drop, and
    // autoreclosing hides the breaker. The focus is discarded in the two cases that carry a binary
    // change.
    constexpr Case kCases[] = {
        {kFault | kFaultLocation | kPhaseToGroundFault | kGroundFault | kProtectionOperation | kSeriesSwitching,
         "Located phase to ground fault, prot., breaker", false},
        {kFault | kMultiplePhaseFault | kOvercurrent | kAutoreclosing | kSeriesSwitching,
         "Multiple phase fault, not located, Overcurrent, AR", false},
        {kFaultNotLocated | kOvercurrent | kSeriesSwitching, "Fault, not located, breaker", false},
        {kOverload | kVoltageDrop | kBinaryChange, "Overload, Binary signal change", true},
        {kVoltageDrop | kAnalogChange, "Voltage drop", false},
        {kBinaryChange | kAnalogChange, "Binary signal change, Analog signal change", true},
    };
    MessageLog const log;
    for (auto const& [flags, text, focus_discarded] : kCases) {
        FlagsConclusion const conclusion = eva_flags_conclusion(flags);
        EXPECT_EQ(conclusion.text, text);
        EXPECT_EQ(conclusion.focus_discarded, focus_discarded) << text;
    }
}

TEST(TranslatedAnalysis, PutsTheNumbersIntoTheTranslatedPhrases) {
    MessageLog const log{0, "DE"};
    RadialLine line{{kLoad, fault_at(20)}};
    ASSERT_EQ(line.analyse(), kOk);
    EXPECT_EQ(line.results.conclusion, "Fehlereintritt im Abzweig");
    std::string const& details = line.results.state_details[1];
    EXPECT_NE(details.find("Art:L1-Erde"), std::string::npos) << details;
    // The phrase is translated, but the number keeps its decimal point.
    EXPECT_NE(details.find(" % von 50.00 km)"), std::string::npos) << details;
}

}  // namespace
}  // namespace qxeva::test
