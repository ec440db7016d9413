/*
 * Tests the fault distance computed from one line end, the rating of that result, and the current
 * estimated for a faulted phase. The location tests describe a line on a RowBench, add an analysed
 * state with simulated phasors, and read what the basic location row returns. States add up in a
 * bench, so independent cases build a new one. With infeed from one end the distance must be
 * exact; with infeed from both, the error is held against the tolerance that the result itself
 * reports. The rating and the current estimate are called directly, on values set by hand.
 */
#include <gmock/gmock.h>

#include "eva_algorithms/fault_current_estimate.hpp"
#include "eva_algorithms/location_quality.hpp"
#include "eva_algorithms/row_bench.hpp"

namespace qxeva::test {
namespace {

constexpr double kOmega = angular_frequency(50);

/// Appends a section with `factor` times the bench's impedances per km to the feeder's path.
PsdBranch& add_section(RowBench& bench, float length, double factor = 1) {
    // The position is taken before the append because path_branches refers to branches by index,
    // from 0, while ids start at 1. The third section gets position 2 and id 3.
    auto const position = static_cast<std::uint32_t>(bench.psd.branches.size());
    PsdBranch branch;
    branch.id = position + 1;
    branch.branch_kind = PsdBranchKind::kLineSection;
    PsdBranch& stored = bench.psd.branches.append(branch);
    PsdLineSection section;
    section.branch_id = stored.id;
    // Points to the copy held by the bench, since the local branch is gone when this function
    // returns.
    section.branch = &stored;
    section.length = length;
    section.r1 = static_cast<float>(factor * 0.03);
    // Inductance is stored, not reactance: 0.3 Ohm per km at 50 Hz is divided by the angular
    // frequency.
    section.l1 = static_cast<float>(factor * 0.3 / kOmega);
    section.r0 = static_cast<float>(factor * 0.3);
    section.l0 = static_cast<float>(factor * 1.0 / kOmega);
    bench.psd.line_sections.append(section);
    bench.feeder.path_branches.push_back(position);
    return stored;
}

// Every call adds one more state to the bench. If the row gives no result, at(0) throws, which
// fails the test instead of reading an empty list.
BasicLocation locate(RowBench& bench, ShortLine const& line, LineFault const& fault) {
    bench.add_analysed(line.faulted(fault));
    return bench.results(feeder_rows::basic_fault_location(), "", fault.type).at(0);
}

ShortLine radial_line() { return {.remote_source = ShortLine::kOpenEnd}; }

TEST(BasicLocation, IsExactOnALineFedFromOneEndHoweverItIsDivided) {
    // The last list covers just 15 + 10 = 25 km, so a fault at 40 km has to be placed beyond the
    // end of the described sections.
    for (std::vector<float> const& sections : {std::vector<float>{100}, {15, 10, 75}, {15, 10}}) {
        for (FaultType const type : {FaultType::kL2G, FaultType::kL3L1}) {
            RowBench bench;
            for (float const length : sections) add_section(bench, length);
            BasicLocation const found = locate(bench, radial_line(), {.type = type, .resistance = 10});
            EXPECT_NEAR(found.distance, 40, 0.001);
            EXPECT_NEAR(found.fault_resistance, 10, 0.001);
            EXPECT_EQ(found.loop, involves_earth(type) ? FaultLoop::kL2E : FaultLoop::kL3L1);
            EXPECT_GT(found.quality, 0.4);
        }
    }
}

TEST(BasicLocation, FollowsTheImpedanceOfEachSection) {
    RowBench bench;
    add_section(bench, 20, 0.5);
    add_section(bench, 80, 1.5);
    // The fault's impedance is that of 40 km of the bench's line. The first section uses up 20 *
    // 0.5 = 10 of these, and the other 30, at 1.5 for each km, take 20 km more.
    EXPECT_NEAR(locate(bench, radial_line(), {}).distance, 20 + (40 - 10) / 1.5, 0.001);
}

TEST(BasicLocation, TheToleranceCoversTheErrorThatTheFarEndCauses) {
    ShortLine const line{.remote_source = phasor(10, 70)};
    for (bool const with_prefault : {false, true}) {
        RowBench bench;
        if (with_prefault) bench.add_analysed(line.load());
        BasicLocation const found = locate(bench, line, {.distance = 70, .resistance = 20});
        // The far end also feeds current through the 20 Ohm at the fault, which the local terminal
        // does not measure, so the distance is off. Asking for more than 1 km of error keeps the
        // comparison with the tolerance from being trivial.
        EXPECT_GT(std::abs(found.distance - 70), 1);
        EXPECT_LT(std::abs(found.distance - 70), found.tolerance);
    }
}

TEST(BasicLocation, GivesNoResultWithoutCurrentOrLineData) {
    RowBench bench;
    bench.add_analysed(load_of(0));
    // Each also matches an empty list, so giving no result at all passes as well as a result with
    // quality 0.
    auto const no_result = testing::Each(testing::Field(&BasicLocation::quality, 0));
    EXPECT_THAT(bench.results(feeder_rows::basic_fault_location()), no_result);
    bench.feeder.length = 0;
    bench.add_analysed(ShortLine{}.faulted({}));
    EXPECT_THAT(bench.results(feeder_rows::basic_fault_location()), no_result);
}

TEST(BasicLocation, ALabelCannotAddCodeToTheTranscript) {
    RowBench bench;
    bench.feeder.name = "Line\nquit";
    // In the transcript "%" starts a comment, which a line break would end, leaving "quit" as a
    // line of its own. Carriage return and line feed each become a space, hence the two spaces
    // expected below, and "%s" has to come through as plain text.
    add_section(bench, 40).label = "100%s\r\nquit";
    add_section(bench, 60).label = "far";
    MessageLog log{4};
    locate(bench, radial_line(), {});
    EXPECT_THAT(log.trace, testing::HasSubstr("feeder Line quit--\n%Loop voltage and currents:\nUL="));
    EXPECT_THAT(log.trace, testing::ContainsRegex("\n\\[40 0.03 [^\n]*; %100%s  quit\n 60 [^\n]*\\]; %far\n\nsz="));
}

TEST(BasicLocation, QualityFallsWithEachWeakness) {
    struct Case {
        float BasicLocation::*field;
        float value;
        double quality;
    };
    Case const cases[] = {
        {&BasicLocation::distance, 100, 0.8},           {&BasicLocation::distance, 120, 0.7},
        {&BasicLocation::distance, 300, 0.6},           {&BasicLocation::distance, -10, 0.65},
        {&BasicLocation::fault_current, 500, 0.725},    {&BasicLocation::tolerance, 10, 0.65},
        {&BasicLocation::fault_resistance, 200, 0.6},   {&BasicLocation::fault_resistance, -1, 0.6},
        {&BasicLocation::fault_resistance, -1000, 0.3},
    };
    RowBench bench;
    for (Case const& test : cases) {
        // A new location for every case, so that one changed field alone accounts for the expected
        // quality.
        BasicLocation location{.distance = 50, .fault_current = 50e3};
        // The dot binds tighter than the pointer-to-member operator, so this reads as
        // location.*(test.field).
        location.*test.field = test.value;
        EXPECT_NEAR(basic_location_quality(location, bench.feeder, 0.2), test.quality, 1e-5) << test.value;
    }
    bench.feeder.length = 1;
    EXPECT_NEAR(basic_location_quality({.distance = -5, .fault_current = 50e3}, bench.feeder, 0.2), 0.7, 1e-5);
}

TEST(FaultCurrentEstimate, IsTheCurrentOfAFaultedPhase) {
    for (auto const& [type, kind] : {std::pair{FaultType::kL3G, LoopKind::kLineGround},
                                     {FaultType::kL3L1, LoopKind::kLineLine},
                                     {FaultType::kL1L2L3, LoopKind::kThreePhase}}) {
        RowBench bench;
        Terminal const terminal = radial_line().faulted({.type = type});
        // Adds the state without analysing it, and the phase selection that the estimate depends
        // on is then filled in by hand.
        bench.add_state(terminal);
        bench.result().ps_fault_type = type;
        EXPECT_FALSE(feeder_fault_current_estimate(bench.feeder, 0));
        bench.result().ps_level = QualityLevel::kPoor;
        EXPECT_TRUE(feeder_fault_current_estimate(bench.feeder, 0));
        // Index 2 is L3, the one phase that takes part in all three fault types above. A poor
        // phase selection is enough for an estimate, which is still rated good.
        EXPECT_NEAR(bench.result().local_current.current, terminal.currents[2].abs(), 0.01);
        EXPECT_EQ(bench.result().local_current.kind, kind);
        EXPECT_EQ(bench.result().local_current.level, QualityLevel::kGood);
    }
}

}  // namespace
}  // namespace qxeva::test
