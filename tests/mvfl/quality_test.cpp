/*
 * Rates a located fault under varied circumstances and compares the score with a fixed figure.
 * Each row of the table builds its own feeder, measures and locates a fault, changes one thing and
 * only then asks for the quality, so changes never add up. State 0 is the one before the fault and
 * state 1 the fault itself, in the feeder as well as in the preprocessed data.
 */
#include <gtest/gtest.h>

#include "mvfl/mvfl.hpp"
#include "support/message_log.hpp"
#include "support/radial_feeder.hpp"

namespace qxeva {
namespace {

/// A strong fault through 3 Ohm, 2 km from the head, located and ready to be rated.
struct Located : test::RadialFeeder {
    explicit Located(FaultType type) {
        add_section("S1", "ROOT", "N1", 5);
        add_section("S2", "N1", "N2", 5);
        // EXPECT_TRUE rather than ASSERT_TRUE, because a fatal assertion returns from its function
        // and cannot be used in a constructor.
        EXPECT_TRUE(locate_by_sections(measure({type, "S1", 2, 3})));
    }

    FeederState& fault() { return feeder.states[1]; }
    // Needs an L1 current among the components, since the pointer is not checked. L1 takes part in
    // every fault type of the table.
    Component& current() { return *component_find(fault().components, ComponentKind::kCurrent, ComponentPhase::kL1); }
    void lasts(double seconds) { preprocessed.system_states[1].t2 = preprocessed.system_states[1].t1 + seconds; }
};

TEST(MvflQuality, EachCircumstanceMovesTheScoreByItsPoints) {
    using enum FaultType;
    // The lambdas capture nothing, which lets them convert to plain function pointers.
    struct {
        char const* what;
        FaultType type;
        void (*change)(Located&);
        float expected;
    } const cases[] = {
        {"a clean earth fault", kL1G, [](Located&) {}, 1.0F},
        {"short", kL1G, [](Located& f) { f.lasts(0.03); }, 0.9F},
        {"very short", kL1G, [](Located& f) { f.lasts(0.018); }, 0.1F},
        {"high resistance", kL1G, [](Located& f) { f.fault().result.fl.fault_resistance = 150; }, 0.7F},
        {"saturated", kL1G, [](Located& f) { f.current().detector_flags = DetectorFlags::kAdcSaturation; }, 0.8F},
        {"guessed current", kL1G, [](Located& f) { f.current().origin = ComponentOrigin::kGuess; }, 0.1F},
        {"possible inrush", kL1G, [](Located& f) { f.feeder.states[0].state_code = FeederStateCode::kUnknown; }, 0.1F},
        {"no measurements", kL1G, [](Located& f) { f.fault().components = {}; }, 0.0F},
        {"not plainly faulted", kL1G, [](Located& f) { f.fault().state_flags |= StateFlags::kShunt; }, 0.0F},
        {"a clean phase fault", kL1L2, [](Located&) {}, 1.0F},
        {"noisy", kL1L2, [](Located& f) { f.current().uncertainty = 100; }, 0.9F},
        {"far", kL1L2, [](Located& f) { f.fault().result.fl.distance = 12; }, 0.983F},
        {"weak", kL1L2, [](Located& f) { f.feeder.nominal_current = 9000; }, 0.7F},
        {"weak on three phases", kL1L2L3, [](Located& f) { f.feeder.nominal_current = 9000; }, 0.05F},
    };
    // Must exist before the loop to collect the message looked for at the end. It belongs to the
    // "far" row: 12 km on a 10 km feeder earns 8.3 points, 1.7 fewer than 10, hence 0.983.
    test::MessageLog const log{2};
    for (auto const& [what, type, change, expected] : cases) {
        Located located{type};
        change(located);
        mvfl_estimate_quality(located.context, located.feeder, 1);
        EXPECT_NEAR(located.fault().result.fl.quality, expected, 1e-4) << what;
    }
    EXPECT_NE(log.trace.find("Fault position yields bonus 8.3%.\n"), std::string::npos);
}

}  // namespace
}  // namespace qxeva
