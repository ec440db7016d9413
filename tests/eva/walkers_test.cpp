/*
 * Tests the steps that settle breaker poles, mask channels and locate faults, each called directly
 * on a small hand-made network or result. What a step decides is read from its return value or
 * from the feeder result it changes; why it decided so is read from a message log, which is
 * therefore created before the call under test. The location tests cover taking over a finished
 * line location as well as whole runs, including one that finds no route and one that runs out of
 * memory.
 */
#include "eva/walkers.hpp"

#include <exception>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "eva/breaker_poles.hpp"
#include "eva/locators.hpp"
#include "eva/status_codes.hpp"
#include "frame/fault_points.hpp"
#include "support/element_bench.hpp"
#include "support/message_log.hpp"
#include "support/radial_feeder.hpp"
#include "support/station_bench.hpp"

namespace qxeva::test {
namespace {

// The bits of the phase currents serve as names for the breaker poles, so masks of open poles and
// of channels share one type.
constexpr ChannelMask kNoPole = ChannelMask::kNone;
constexpr ChannelMask kL1 = ChannelMask::kIA;
constexpr ChannelMask kL2L3 = ChannelMask::kIB | ChannelMask::kIC;
constexpr ChannelMask kAllPoles = ChannelMask::kAllPhases;

TEST(BreakerPoles, SettleContradictingAndMissingReports) {
    using enum QualityLevel;
    struct Case {
        char const* what;
        std::vector<BreakerPosition> reports;
        PsdAutoReclosing reclosing;
        double duration;
        ChannelMask open;
    };
    constexpr PsdAutoReclosing kThreePole = PsdAutoReclosing::kThreePole;
    // A report gives its quality, the poles seen open and the poles seen closed. Two cases have
    // the same report, L1 open and L2 and L3 closed, and differ in duration: at 0.04 the poles may
    // still be parting and L1 counts as open, at 0.05 the discrepancy has lasted too long and no
    // pole does. Under single-pole reclosing the same picture is normal and holds even for a
    // duration of 1.
    Case const cases[] = {
        {"the first of equals wins",
         {{kAverage, kAllPoles, kNoPole}, {kAverage, kNoPole, kAllPoles}},
         kThreePole,
         0.1,
         kAllPoles},
        {"a lasting discrepancy is not believed", {{kGood, kL1, kL2L3}}, kThreePole, 0.05, kNoPole},
        {"weakly closed poles follow an open one",
         {{kGood, kL1, kNoPole}, {kPoor, kNoPole, kL2L3}},
         kThreePole,
         0.05,
         kAllPoles},
        {"poles part one by one", {{kGood, kL1, kL2L3}}, kThreePole, 0.04, kL1},
        {"single-pole reclosing", {{kGood, kL1, kL2L3}}, PsdAutoReclosing::kSinglePole, 1, kL1},
        {"unknown poles follow the best", {{kPoor, kNoPole, kL1}}, kThreePole, 0.02, kNoPole},
    };
    for (Case const& given : cases) {
        // New for each case, because reports accumulate in it. Their order counts: of two reports
        // of equal quality the first one wins.
        BreakerPoles poles;
        for (BreakerPosition const& report : given.reports) poles.take(report);
        EXPECT_EQ(poles.conclude(given.reclosing, given.duration).open, given.open) << given.what;
    }
}

TEST(ActivationKey, LosesWhatOpenPolesMakeMeaningless) {
    using enum ChannelMask;
    constexpr ChannelMask kKey = kThreePhaseSet | kLineVoltages | kVN | kIN;
    EXPECT_EQ(eva_clear_activation_bits(kNoPole, kKey), kKey);
    // One open pole takes its own current and voltage, both line voltages that contain the phase,
    // and the neutral quantities. For L2 that leaves VCA as the only line voltage.
    EXPECT_EQ(eva_clear_activation_bits(kIB, kKey), kIA | kIC | kVA | kVC | kVCA);
    // With two open poles the line voltages all stay, unlike with one; the neutral quantities go
    // in both cases.
    EXPECT_EQ(eva_clear_activation_bits(kIA | kIB, kKey), kIC | kVC | kLineVoltages);
    EXPECT_EQ(eva_clear_activation_bits(kAllPoles, kKey), kNone);
}

/// An earth fault on L1 with a simple location at 30 km.
FeederStateResult simply_located() {
    FeederStateResult result;
    result.fault_detected = true;
    result.fd_level = result.ps_level = QualityLevel::kGood;
    result.ps_fault_type = FaultType::kL1G;
    // The location is valid and better than the 0.4 to which a doubtful one is lowered, so that a
    // reduction can be seen.
    result.fl_valid = true;
    result.fl.distance = 30;
    result.fl.quality = 0.9F;
    return result;
}

TEST(LineLocation, OnlyBothEndsTogetherCanDenyAFault) {
    MessageLog const log;
    FeederStateResult one_end = simply_located();
    // The location names no phases, which means that the locator found no fault. From one end this
    // merely lowers the quality from 0.9 to 0.4; the fault and its distance stay.
    take_line_location({.method = FlengMethod::kSingleEnded}, 100, one_end);
    EXPECT_TRUE(one_end.has_fault() && one_end.fl_valid);
    EXPECT_FLOAT_EQ(one_end.fl.quality, 0.4F);

    FeederStateResult both_ends = simply_located();
    // The same empty answer, but from both ends: now the fault itself is withdrawn, together with
    // the earlier distance.
    take_line_location({.method = FlengMethod::kTwoEnded}, 100, both_ends);
    EXPECT_FALSE(both_ends.has_fault() || both_ends.fl_valid);
    EXPECT_EQ(both_ends.fl.distance, kNotAvailable);
    // The log spans both calls, so this single code also shows that the single-ended one reported
    // nothing.
    EXPECT_EQ(log.codes(), std::vector{kLocatorFoundNoFault});
}

TEST(LineLocation, OverrulesThePhaseSelectionAndStatesTheRemoteCurrentInTheFaultLoop) {
    MessageLog const log;
    FeederStateResult result = simply_located();
    // A distance of 25 on a line of 50 gives the 50 percent checked below. The phase mask names
    // all three phases and so replaces L1G.
    take_line_location({.method = FlengMethod::kTwoEnded,
                        .distance = 25,
                        .receiving_currents = balanced(2000),
                        .phase_mask = PhaseMask::kAll},
                       50, result);
    EXPECT_EQ(result.ps_fault_type, FaultType::kL1L2L3);
    EXPECT_EQ(log.detail_of(kLocatorOverruledFaultType), "original=L1G, new=L1L2L3");
    EXPECT_FLOAT_EQ(result.fl.percent, 50);
    EXPECT_NEAR(result.fl.remote_current, 2000, 0.01);
    // The location brought no fault resistance, and the result says so instead of showing a
    // number.
    EXPECT_EQ(result.fl.fault_resistance, kNotAvailable);

    // Taken over into the same result, so the remote values of the first call must be replaced.
    // The current is 900 as in either phase, not the difference of 1800 between L1 and L3.
    take_line_location({.method = FlengMethod::kTwoEnded,
                        .receiving_currents = {Complex{900, 0}, {}, Complex{-900, 0}},
                        .phase_mask = PhaseMask::kL3 | PhaseMask::kL1},
                       50, result);
    EXPECT_NEAR(result.fl.remote_current, 900, 0.01);
    EXPECT_EQ(result.fl.remote_loop, LoopKind::kLineLine);
}

TEST(BasicLocation, LeavesOutAPhaseThatCollapsedAfterAnOvervoltageInItsWholeRmsValue) {
    using enum ChannelMask;
    // 1.5 times the phase voltage in the fundamental: only what rides on it can bring the RMS value above 1.9 times.
    struct Case {
        char const* what;
        std::optional<double> rms;
        ChannelMask unusable;
    };
    Case const cases[] = {
        {"a surge on the fundamental", 2.0, kVA | kVAB | kVCA},
        {"the fundamental alone", std::nullopt, kNone},
    };
    MessageLog const log{2};
    for (auto const& [what, rms, unusable] : cases) {
        ElementBench bench;
        double const phase_voltage = bench.feeder.phase_voltage();
        Terminal surge{balanced(phase_voltage), balanced(100, -30)};
        surge.voltages[0] *= 1.5;
        // The stressed state has to come before the collapsed one: the location is run for the
        // later state and looks back for the overvoltage.
        StateIndex const stressed = bench.add_state(surge);
        // Without this component the fundamental of 1.5 is all there is to judge by, which is
        // below the limit. With it the RMS value is 2.0 times the phase voltage and exceeds 1.9.
        if (rms) {
            add_one_component(bench.feeder.states[stressed].components,
                              {.origin = ComponentOrigin::kPrivate,
                               .kind = ComponentKind::kVoltage,
                               .phase = ComponentPhase::kL1,
                               .type = ComponentType::kRms,
                               .re = static_cast<float>(*rms * phase_voltage)});
        }
        Terminal collapsed{balanced(phase_voltage), balanced(100, -30)};
        collapsed.voltages[0] *= 0.1;
        StateIndex const after = bench.add_state(collapsed);
        // What is returned is the set of unusable channels: the voltage of L1 and the two line
        // voltages that contain it. The currents stay usable.
        EXPECT_EQ(run_basic_location(bench.context, after, bench.feeder), unusable) << what;
    }
    EXPECT_THAT(log.trace, testing::HasSubstr("disabled for phase A because a severe voltage drop"));
}

TEST(MediumVoltageLocation, MemoryThatRunsOutEndsTheLocationWithoutAWord) {
    // The run that catches it says so once; a message here would make the library fatal while the run went on.
    for (FaultPoint const point : {FaultPoint::kSolutionList, FaultPoint::kLocationQuality}) {
        RadialFeeder bench;
        bench.add_section("S1", "ROOT", "N1", 3);
        bench.add_section("S2", "N1", "N2", 4);
        bench.options.session.RunMvfl = true;
        bench.options.session.RunMvflWithLoadModel = false;
        StateIndex const state = bench.measure({FaultType::kL1L2, "S2", 2, 1});
        // Created anew in each pass and after the measuring, so the count below covers this one
        // run.
        MessageLog const log{2};
        // Has to stay alive during the call below; the exception it holds is the one raised at the
        // chosen point.
        ArmedFaultPoint const armed{point, std::make_exception_ptr(std::bad_alloc{})};
        EXPECT_THROW(run_medium_voltage_location(bench.context, state, bench.feeder), std::bad_alloc);
        EXPECT_EQ(log.count(kOutOfMemory), 0);
    }
}

TEST(LineLocation, ALineOfThreeEndsHasNoRouteAndTheTraceSaysWhy) {
    StationBench bench{1, 220e3F};
    bench.options.session.RunZep = true;
    for (std::string const name : {"A", "B", "C"}) bench.add_feeder(name, PsdFeederType::kTransmission);
    // The three sections meet in T1, so from A the line leads to both B and C, and there is no
    // single remote end to pair it with.
    for (auto const& [from, to] : {std::pair{"A", "T1"}, {"T1", "C"}, {"T1", "B"}}) bench.add_section(from, to, 30);
    bench.measure("A", {{balanced(127e3), balanced(400)}});
    ASSERT_EQ(bench.register_elements(), kOk);

    MessageLog const log{2};
    EvaFeeder& feeder = bench.feeder("A");
    // A line without a route is no error: the call returns kOk, the reason goes to the trace, and
    // the result stays without a location.
    EXPECT_EQ(run_line_location(bench.context, bench.elements, 0, feeder, ChannelMask::kNone), kOk);
    EXPECT_THAT(log.trace,
                testing::HasSubstr("This is not a 2-ended transmission line, ZEP cannot be activated.\n"
                                   "  No description path: the line leads to more than one remote feeder\n"));
    EXPECT_FALSE(feeder.states[0].result.fl_valid);
}

}  // namespace
}  // namespace qxeva::test
