#include "elements/connections.hpp"

#include <gtest/gtest.h>

#include "support/element_bench.hpp"

namespace qxeva::test {
namespace {

TEST(SimilarVoltages, AllowForIndependentSamplingOnlyBetweenAcquisitionUnits) {
    ElementBench bench;
    bench.add_state();
    PsdDevice device;
    device.transients_recorder_function = true;
    QueuedFile record;
    record.device = &device;
    record.times.sample_interval = 0.0005;  // 9 degrees
    std::array<AnalogChannel, 2> channels;
    std::array<ComponentList, 2> lists;
    auto const similar = [&](double degrees, char const* second_key) {
        for (std::size_t i = 0; i < 2; ++i) {
            channels[i].owner_record = &record;
            channels[i].key_type = PsdChannelKeyType::kKadelDauAndAnalogNumber;
            channels[i].key_id = i == 0 ? "1/1" : second_key;
            lists[i] = {};
            add_phasor(lists[i], ComponentKind::kVoltage, ComponentPhase::kL1, phasor(1000, i == 0 ? 0 : degrees));
            lists[i].components[0].channel = &channels[i];
        }
        return voltages_similar(bench.context, 0, lists[0], lists[1], ComponentKind::kVoltage, ComponentPhase::kL1);
    };
    EXPECT_TRUE(similar(0.5, "2/1"));
    EXPECT_FALSE(similar(8, "2/1"));
    device.model = "K207 rev. B";
    EXPECT_FALSE(similar(8, "1/2"));
    EXPECT_FALSE(similar(11, "2/1"));
    EXPECT_TRUE(similar(8, "2/1"));

    lists[1].components[0].origin |= ComponentOrigin::kInherited;
    EXPECT_FALSE(voltages_similar(bench.context, 0, lists[0], lists[1], ComponentKind::kVoltage, ComponentPhase::kL1));
}

/// A busbar and a feeder with one breaker.
class FindConnection : public testing::Test {
protected:
    static constexpr ElementHead kBusbar{PsdObjectType::kBusbar, 1};
    static constexpr ElementHead kFeeder{PsdObjectType::kFeeder, 2};

    FindConnection() {
        busbar.node_id = branch.node1_id = kBusbar.object_id;
        feeder.node_id = kFeeder.object_id;
        branch.branch_kind = PsdBranchKind::kSwitch;
        branch.branch_subtype = to_underlying(PsdSwitchType::kCircuitBreaker);
        breaker.branch = &branch;
        breaker.branch_id = 7;
        measured.head = {PsdObjectType::kSwitch, 7};
        substation.switchgear = {&measured};
        substation.groups = {{{&busbar}, {&feeder}, {&breaker}, {}}};
    }

    std::optional<std::pair<ConnectionStatus, int>> find(ElementHead first, ElementHead second) const {
        auto const found = eva_find_connection(substation, first, second);
        return found ? std::optional{std::pair{found->status, found->switchgear_index}} : std::nullopt;
    }

    PsdBusbar busbar;
    PsdFeeder feeder;
    PsdBranch branch;
    PsdSwitch breaker;
    EvaSwitchgear measured;
    EvaSubstation substation;
};

TEST_F(FindConnection, KnowsTheNormalPositionOfASingleBreaker) {
    EXPECT_EQ(find(kBusbar, kFeeder), std::pair(ConnectionStatus::kUnknown, 0));
    breaker.normally_closed = true;
    EXPECT_EQ(find(kFarEndNode, kFeeder), std::pair(ConnectionStatus::kClosed, 0));
    EXPECT_EQ(find(kFarEndNode, kBusbar), std::nullopt);
    EXPECT_EQ(find(kBusbar, {PsdObjectType::kBusbar, 2}), std::nullopt);
    breaker.normally_open = true;
    EXPECT_EQ(find(kFeeder, kBusbar), std::pair(ConnectionStatus::kOpen, 0));
    substation.groups[0].switches.push_back(&breaker);
    EXPECT_EQ(find(kBusbar, kFeeder), std::pair(ConnectionStatus::kUnknown, -1));
}

TEST_F(FindConnection, EarthIsReachedOnlyThroughAGroupWithoutFeeders) {
    PsdNode ground;
    ground.name = kPsdGroundNodeName;
    branch.node2 = &ground;
    EXPECT_FALSE(find(kBusbar, kGroundNode));
    substation.groups[0].feeders.clear();
    EXPECT_TRUE(find(kGroundNode, kBusbar));
}

}  // namespace
}  // namespace qxeva::test
