#include "elements/components.hpp"

#include <gtest/gtest.h>

#include "elements/event_texts.hpp"
#include "support/element_bench.hpp"

namespace qxeva::test {
namespace {

using enum ComponentPhase;
constexpr ComponentKind kVoltage = ComponentKind::kVoltage;
constexpr ComponentKind kCurrent = ComponentKind::kCurrent;

Component rms_value(ComponentKind kind, ComponentPhase phase, float value) {
    return {.kind = kind, .phase = phase, .type = ComponentType::kRms, .harmonic = 0, .re = value};
}

TEST(Components, LookupsTellMainPhasorHarmonicAndRmsValueApart) {
    ComponentList list;
    add_one_component(list, {.kind = kCurrent, .phase = kL1, .harmonic = 3, .re = 7});
    add_one_component(list, rms_value(kVoltage, kL1, 230));
    component_mask_update(list);
    EXPECT_EQ(list.mask, ChannelMask::kNone);
    EXPECT_FALSE(component_get_rms(list, kCurrent, kL1));
    EXPECT_FALSE(component_get_phasor(list, kVoltage, kL1, kRmsValue));

    add_one_component(list, {.kind = kCurrent, .phase = kL1, .re = 100});
    EXPECT_FLOAT_EQ(component_get_rms(list, kCurrent, kL1).value_or(0), 70.7106781F);
    add_one_component(list, rms_value(kCurrent, kL1, 75));
    EXPECT_EQ(component_get_rms(list, kCurrent, kL1), 75);
    EXPECT_EQ(component_get_phasor(list, kCurrent, kL1), Complex(100, 0));
    EXPECT_EQ(component_get_phasor(list, kCurrent, kL1, 3), Complex(7, 0));
    EXPECT_FALSE(component_get_phasors(list, kCurrent));
}

TEST(Components, AnInvalidatedMeasurementLeavesTheMaskButNotTheList) {
    ComponentList list;
    add_phasor(list, kVoltage, kL1, {1, 0});
    add_phasor(list, kCurrent, kL1, {1, 0});
    add_phasor(list, kCurrent, kNeutral, {1, 0});
    EXPECT_EQ(list.mask, loop_mask(FaultLoop::kL1E));
    component_mask_clear(list, ChannelMask::kEarth);
    EXPECT_EQ(channel_mask_text(list.mask), "VA IA ");
    EXPECT_TRUE(component_find(list, kCurrent, kResidual));
}

TEST(Components, OnlyAnElementsOwnMeasurementLeadsToItsChannel) {
    AnalogChannel channel;
    channel.scaled = true;
    channel.factor_f32 = 0.25F;
    channel.state_summaries = std::vector<ChannelStateSummary>{{}, {.stat_valid = true, .stat_max = 9}};
    ComponentList own;
    add_one_component(
        own,
        {.origin = ComponentOrigin::kPrivate, .channel = &channel, .record_state = 1, .kind = kVoltage, .phase = kL2});
    add_one_component(own, rms_value(kVoltage, kL2, 5));
    add_one_component(own, rms_value(kVoltage, kL3, 5));
    EXPECT_EQ(component_get_channel_limit(own, kVoltage, kL2), 0.25F);
    EXPECT_EQ(component_get_channel_record(own, kVoltage, kL2).value_or(SignalStatistics{}).maximum, 9);

    ComponentList heir;
    component_inherit(kL2, kVoltage, own, heir);
    ASSERT_EQ(heir.components.size(), 2U);
    EXPECT_EQ(heir.mask, ChannelMask::kVB);
    EXPECT_EQ(origin_flags_text(heir.components[0].origin), "PRIVATE,INHERITED");
    EXPECT_FALSE(component_get_channel_limit(heir, kVoltage, kL2));
    EXPECT_FALSE(component_get_channel_record(heir, kVoltage, kL2));
}

TEST(Texts, NameWhatIsSetAndNothingElse) {
    FaultType const type = fault_type_of(ChannelMask::kIA | ChannelMask::kIC, true);
    EXPECT_STREQ(fault_type_long_text(type), "L3-L1-Ground");
    EXPECT_EQ(phase_bits_text(conductors_of(type)), "L1L3G");
    EXPECT_STREQ(fault_type_short_text(fault_type_of(ChannelMask::kAllPhases, true)), "L1L2L3");
    EXPECT_STREQ(fault_type_short_text(FaultType{31}), "");
    EXPECT_EQ(channel_mask_text(ChannelMask::kVres), "");
    EXPECT_STREQ(event_class_text(EventClass{3}), "---");
    EXPECT_EQ(fault_kind_text(FaultKind::kOverload | FaultKind::kOvercurrent | FaultKind::kFaultLocation),
              "{|Overcurrent|}, {|Overload|}");
    EXPECT_EQ(state_flags_text(StateFlags::kAny), "{|Any|}");
    EXPECT_EQ(state_flags_text(StateFlags::kNotPlausible), "");
}

}  // namespace
}  // namespace qxeva::test
