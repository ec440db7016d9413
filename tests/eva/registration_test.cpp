/*
 * Describes small stations on a bench, registers them, and checks which electrical elements come
 * out. Registration reads the finished description, so each test adds its nodes, sections,
 * switches and channels first and calls register_elements() once. The checks then follow the
 * results: derived phasors, line data and routes, signals shared between elements, bays, and the
 * voltages passed on through closed switches. A flawed or oversized description does not make
 * registration fail; it leaves messages in the log and falls back on assumptions.
 */
#include "eva/registration.hpp"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "eva/status_codes.hpp"
#include "support/message_log.hpp"
#include "support/station_bench.hpp"

namespace qxeva::test {
namespace {

constexpr ComponentKind kVoltage = ComponentKind::kVoltage;
constexpr ComponentKind kCurrent = ComponentKind::kCurrent;

// 11547 V is 20000 / sqrt(3), so the voltage between two phases is 20 kV.
CVec3 const kLiveBusbar = balanced(11547);
constexpr double kOmega = kTwoPi * 50;

// Phasors are stored as peak values and are converted here, so expectations can be written in RMS.
// A missing phasor counts as 1e9, far outside the tolerances used below.
double distance_to(Complex expected_rms, ComponentList const& list, ComponentKind kind, ComponentPhase phase) {
    return (component_get_phasor(list, kind, phase).value_or(Complex{1e9, 0}) * kPeakToRms - expected_rms).abs();
}

class Registration : public testing::Test {
protected:
    MessageLog log{4};
};

TEST_F(Registration, DerivesNeutralAndLineQuantities) {
    StationBench bench;
    bench.add_feeder("Phases");
    // With 100 A in L1 alone, the neutral current is minus the sum of the phases, -100 A, and the
    // balanced voltages give a neutral voltage of zero.
    bench.measure("Phases", {{kLiveBusbar, {Complex{100, 0}, {}, {}}}});
    bench.add_feeder("Sum");
    bench.measure("Sum", PsdQuantity::kCurrent, PsdPhase::kSum, {{100, 0}});
    bench.add_feeder("Two");
    bench.measure("Two", PsdQuantity::kVoltage, PsdPhase::kL1Ground, {kLiveBusbar[0]});
    // The third voltage is left out on purpose. L1-L2 can be formed from the two that exist, but
    // no neutral voltage can.
    bench.measure("Two", PsdQuantity::kVoltage, PsdPhase::kL2Neutral, {kLiveBusbar[1]});
    ASSERT_EQ(bench.register_elements(), kOk);

    ComponentList const& phases = bench.feeder("Phases").states[0].components;
    EXPECT_LT(distance_to({-100, 0}, phases, kCurrent, ComponentPhase::kNeutral), 0.01);
    EXPECT_LT(distance_to({}, phases, kVoltage, ComponentPhase::kNeutral), 0.01);
    // L1 minus L2 is sqrt(3) times as long as L1 and leads it by 30 degrees.
    EXPECT_LT(distance_to(phasor(20000, 30), phases, kVoltage, ComponentPhase::kL1L2), 0.1);
    ComponentList const& sum = bench.feeder("Sum").states[0].components;
    EXPECT_LT(distance_to({-100, 0}, sum, kCurrent, ComponentPhase::kNeutral), 0.01);
    // A measured sum gives the neutral current with its sign turned, and nothing about the single
    // phases.
    EXPECT_EQ(sum.mask, ChannelMask::kIN);
    EXPECT_EQ(bench.feeder("Two").states[0].components.mask, ChannelMask::kVA | ChannelMask::kVB | ChannelMask::kVAB);
}

TEST_F(Registration, KeepsTheBetterOfTwoChannelsForOneQuantity) {
    struct Fit {
        DetectorFlags flags;
        float residual;
    };
    struct Case {
        Fit first, second;
        double kept;
    };
    constexpr DetectorFlags kClean = DetectorFlags::kNone;
    constexpr DetectorFlags kClipped = DetectorFlags::kAdcSaturation;
    // A clean channel beats a clipped one whatever the residuals, even 9 against 1. Between two
    // clean channels the smaller residual wins, and on a tie the channel registered later replaces
    // the earlier.
    constexpr Case kCases[] = {{{kClean, 1}, {kClean, 2}, 100},
                               {{kClean, 2}, {kClean, 1}, 200},
                               {{kClean, 1}, {kClean, 1}, 200},
                               {{kClipped, 1}, {kClean, 9}, 200},
                               {{kClean, 9}, {kClipped, 1}, 100}};
    for (auto const& [first, second, kept] : kCases) {
        StationBench bench;
        bench.add_busbar("B");
        // The two channels differ in value, so the phasor that is left, 100 or 200, tells which of
        // them was kept.
        for (auto const& [fit, value] : {std::pair{first, 100.0}, {second, 200.0}}) {
            ChannelStateSummary& summary =
                bench.measure("B", PsdQuantity::kVoltage, PsdPhase::kL1, {{value, 0}}).state_summaries[0];
            summary.detector_flags = fit.flags;
            summary.residual_rms = fit.residual;
        }
        ASSERT_EQ(bench.register_elements(), kOk);
        ComponentList const& list = bench.elements.busbars.at(0).states[0].components;
        EXPECT_EQ(list.components.size(), 2U);  // the RMS value and the phasor
        EXPECT_LT(distance_to({kept, 0}, list, kVoltage, ComponentPhase::kL1), 0.01);
    }
}

TEST_F(Registration, TotalsALineWhateverItsSections) {
    // One section of 100 km and three of 20, 50 and 30 km describe the same line, so all totals
    // below must be equal for both.
    for (std::vector<float> const& lengths : {std::vector<float>{100}, {20, 50, 30}}) {
        StationBench bench{1, 110e3F};
        PsdFeeder& described = bench.add_feeder("N0", PsdFeederType::kTransmission);
        // A negative reach stands for one that is not given, and registration then sets it to 1.2
        // times the length, here 120 km.
        described.fault_location_range = -1;
        PsdFeeder const& far_end = bench.add_feeder("N" + std::to_string(lengths.size()), PsdFeederType::kTransmission);
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            PsdLineSection& section =
                bench.add_section("N" + std::to_string(i), "N" + std::to_string(i + 1), lengths[i]);
            // Inductance and capacitance are given per km: 2 pi 50 * 1e-3 * 100 gives 31.416 ohms,
            // and 2 pi 50 * 8e-9 * 100 gives 251.3e-6 siemens.
            section.l1 = 1e-3F;
            section.c0 = 8e-9F;
        }
        bench.measure_currents("N0", {balanced(100)});
        ASSERT_EQ(bench.register_elements(), kOk);

        EvaFeeder const& line = bench.feeder("N0");
        EXPECT_NEAR(line.r1, 3, 1e-4);
        EXPECT_NEAR(line.x1, 31.416, 1e-3);
        EXPECT_NEAR(line.y0, 251.3e-6, 1e-7);
        // This value is written back into the station's description. It is the zero-sequence
        // admittance times sqrt(3) times the nominal voltage: 251.3e-6 * 1.732 * 110000 = 47.88 A.
        EXPECT_NEAR(described.nominal_3i0, 47.88, 0.01);
        EXPECT_FLOAT_EQ(line.fault_location_range, 120);
        EXPECT_EQ(line.remote_feeder, &far_end);
    }
}

/// The names of the nodes and of the branches of a route, each followed by a blank.
std::pair<std::string, std::string> route_names(Psd const& psd, EvaFeeder const& feeder) {
    std::pair<std::string, std::string> names;
    // A path holds positions in the description's lists, not pointers, so names have to be looked
    // up there.
    for (std::uint32_t const position : feeder.path_nodes) names.first += psd.nodes[position].name + " ";
    for (std::uint32_t const position : feeder.path_branches) names.second += psd.branches[position].name + " ";
    return names;
}

TEST_F(Registration, RoutesTheLineFromTheFeederToItsRemoteEnd) {
    struct Case {
        char const* what;
        std::vector<std::string> far_ends;  // feeders besides A
        std::vector<std::pair<char const*, char const*>> sections;
        char const* from;
        char const* nodes;
        char const* branches;
        PathGap gap;
    };
    using enum PathGap;
    // With one far end, spurs, loops within a spur, self-loops and earthed nodes do not disturb
    // the route, as long as only one way leads to that end. Without a far end the sections must
    // form a single unbranched chain, and even a self-loop spoils it. Where no route is found both
    // name lists stay empty, and the gap gives the reason.
    Case const cases[] = {
        {"a plain line, out of order and turned round",
         {"B"},
         {{"T1", "T2"}, {"B", "T2"}, {"A", "T1"}},
         "A",
         "A T1 T2 B ",
         "A-T1 T1-T2 B-T2 ",
         kNone},
        {"a line teed to a load", {"B"}, {{"A", "T1"}, {"T1", "X"}, {"T1", "B"}}, "A", "A T1 B ", "A-T1 T1-B ", kNone},
        {"the same line from its other end",
         {"B"},
         {{"A", "T1"}, {"T1", "X"}, {"T1", "B"}},
         "B",
         "B T1 A ",
         "T1-B A-T1 ",
         kNone},
        {"a spur that forks and meets again",
         {"B"},
         {{"A", "T1"}, {"T1", "X"}, {"X", "Y"}, {"Y", "T1"}, {"Y", "Z"}, {"T1", "B"}},
         "A",
         "A T1 B ",
         "A-T1 T1-B ",
         kNone},
        {"a branch from a node of the line to itself",
         {"B"},
         {{"A", "T1"}, {"T1", "T1"}, {"T1", "B"}},
         "A",
         "A T1 B ",
         "A-T1 T1-B ",
         kNone},
        {"two nodes of the line earthed, which joins them through no route",
         {"B"},
         {{"A", "T1"}, {"T1", "GROUND"}, {"T1", "T2"}, {"T2", "GROUND"}, {"T2", "B"}},
         "A",
         "A T1 T2 B ",
         "A-T1 T1-T2 T2-B ",
         kNone},
        {"a spur to a third station",
         {"B", "C"},
         {{"A", "T1"}, {"T1", "C"}, {"T1", "B"}},
         "A",
         "",
         "",
         kSeveralRemoteFeeders},
        {"two routes to the far end",
         {"B"},
         {{"A", "T1"}, {"T1", "T2"}, {"T2", "T1"}, {"T2", "B"}},
         "A",
         "",
         "",
         kSeveralRoutes},
        {"two ways into the far end",
         {"B"},
         {{"A", "T1"}, {"T1", "T2"}, {"T2", "B"}, {"T1", "B"}},
         "A",
         "",
         "",
         kSeveralRoutes},
        {"a chain without a far end",
         {},
         {{"A", "T1"}, {"T2", "T1"}, {"T2", "E"}},
         "A",
         "A T1 T2 E ",
         "A-T1 T2-T1 T2-E ",
         kNone},
        {"a tree without a far end", {}, {{"A", "T1"}, {"T1", "X"}, {"T1", "Y"}}, "A", "", "", kNoChain},
        {"a chain that ends in a branch from a node to itself",
         {},
         {{"A", "T1"}, {"T1", "T2"}, {"T2", "T2"}},
         "A",
         "",
         "",
         kSelfLoop},
        {"a chain with a branch from a node to itself on the way",
         {},
         {{"A", "T1"}, {"T1", "T1"}, {"T1", "E"}},
         "A",
         "",
         "",
         kSelfLoop},
    };
    for (Case const& given : cases) {
        StationBench bench;
        bench.add_feeder("A", PsdFeederType::kTransmission);
        for (std::string const& name : given.far_ends) bench.add_feeder(name, PsdFeederType::kTransmission);
        // Each section is 10 km long and its branch is named after its two nodes in the order
        // given. A branch walked backwards therefore keeps its name, as in "T1-B A-T1".
        for (auto const& [from, to] : given.sections) bench.add_section(from, to, 10);
        // Only the feeder at which the route starts is measured.
        bench.measure_currents(given.from, {balanced(100)});
        ASSERT_EQ(bench.register_elements(), kOk);

        EvaFeeder const& feeder = bench.feeder(given.from);
        EXPECT_EQ(route_names(bench.psd, feeder), std::pair(std::string{given.nodes}, std::string{given.branches}))
            << given.what;
        EXPECT_EQ(feeder.path_gap, given.gap) << given.what;
        // A line between two ends is its route; without a route, or without a far end, it is all that is reached.
        std::size_t const sections =
            feeder.remote_feeder && feeder.path_gap == kNone ? feeder.path_branches.size() : given.sections.size();
        // The teed line has a route of two sections and is 20 km long, its spur left out. The line
        // with a spur to a third station has no route, so its three sections count as 30 km.
        EXPECT_FLOAT_EQ(feeder.length, 10.0F * static_cast<float>(sections)) << given.what;
    }
}

TEST_F(Registration, MeasuresATeedLineAlongTheRouteAndItsChargingOverAllItReaches) {
    // A 45 km to the tee, 65 km on to B, and a spur of 20 km; 8 nF/km in the zero sequence everywhere.
    struct Case {
        PsdFeederType type;
        bool far_end;
        float km;
    };
    // Only a transmission line with a known far end is measured along its route, 45 + 65 = 110 km.
    // In the other two cases the spur counts as well, which makes 130 km.
    constexpr Case kCases[] = {{PsdFeederType::kTransmission, true, 110},
                               {PsdFeederType::kTransmission, false, 130},
                               {PsdFeederType::kDistribution, true, 130}};
    for (Case const& given : kCases) {
        StationBench bench{1, 110e3F};
        PsdFeeder& described = bench.add_feeder("A", given.type);
        described.fault_location_range = -1;
        // Without this feeder B remains a plain node at the end of the section, and the line has
        // no far end.
        if (given.far_end) bench.add_feeder("B", given.type);
        for (auto const& [from, to, km] : {std::tuple{"A", "T1", 45.0F}, {"T1", "X", 20.0F}, {"T1", "B", 65.0F}})
            bench.add_section(from, to, km).c0 = 8e-9F;
        bench.measure_currents("A", {balanced(100)});
        ASSERT_EQ(bench.register_elements(), kOk);

        EvaFeeder const& line = bench.feeder("A");
        SCOPED_TRACE(given.km);
        EXPECT_FLOAT_EQ(line.length, given.km);
        EXPECT_NEAR(line.r1, 0.03 * given.km, 1e-4);
        EXPECT_NEAR(line.x0, 1.0 * given.km, 1e-3);
        // The reach follows the length chosen above: 132 km for 110 km, 156 km for 130 km.
        EXPECT_FLOAT_EQ(line.fault_location_range, 1.2F * given.km);
        // The charging takes in the spur in each case, as its capacitance is connected whichever
        // way the length is measured.
        EXPECT_NEAR(line.y0, kOmega * 8e-9 * 130, 1e-8);
        EXPECT_NEAR(described.nominal_3i0, kOmega * 8e-9 * 130 * kSqrt3 * 110e3, 0.01);
    }
}

TEST_F(Registration, AssumesALengthForAFeederWithoutSections) {
    StationBench bench;
    // No reach is given and there are no sections to derive a length from.
    bench.add_feeder("F").fault_location_range = -1;
    bench.measure_currents("F", {balanced(100)});
    ASSERT_EQ(bench.register_elements(), kOk);
    EXPECT_EQ(log.codes(), std::vector{kFeederLengthUnknown});
    EXPECT_FLOAT_EQ(bench.feeder("F").length, 50);
    // The factor of 1.2 is not applied to the assumed 50 km; the reach becomes 0.
    EXPECT_FLOAT_EQ(bench.feeder("F").fault_location_range, 0);
    EXPECT_NEAR(bench.feeder("F").x1, 0.28 * 50, 0.01);
}

TEST_F(Registration, TakesNoLengthFromHalfATopology) {
    StationBench bench;
    bench.add_feeder("F");
    bench.add_section("F", "N1", 5);
    // The second section loses its far node and keeps only an id that matches no node, as in a
    // description that was read incompletely. The sound first section of 5 km must not be taken
    // for the whole line.
    PsdBranch& broken = bench.psd.branches.edit(*bench.add_section("N1", "N2", 5).branch);
    broken.node2 = nullptr;
    broken.node2_id = 99;
    bench.measure_currents("F", {balanced(100)});
    ASSERT_EQ(bench.register_elements(), kOk);
    EXPECT_EQ(log.count(kFeederTopologyUnknown), 1);
    EXPECT_FLOAT_EQ(bench.feeder("F").length, 60);  // its described reach
}

TEST_F(Registration, KnowsASourceAdmittanceOnlyFromAGivenEarthingImpedance) {
    // Both parts of the impedance have to be given. A negative part leaves the admittance unknown,
    // and so does a reactance of 0 beside a resistance of 10 ohms.
    for (auto const& [r, x, known] : {std::tuple{10.0F, 10.0F, true}, {-1.0F, -1.0F, false}, {10.0F, 0.0F, false}}) {
        StationBench bench;
        PsdFeeder& supply = bench.add_feeder("Supply", PsdFeederType::kSupply);
        supply.grounding_r = r;
        supply.grounding_x = x;
        bench.measure_currents("Supply", {balanced(100)});
        ASSERT_EQ(bench.register_elements(), kOk);
        auto const& y0 = bench.feeder("Supply").source_y0;
        ASSERT_EQ(y0.has_value(), known) << r << " + j" << x;
        if (y0) {
            // The earthing impedance counts three times in the zero sequence: 1 / (30 + j30) =
            // 1/60 - j/60.
            EXPECT_LT((y0->value - Complex{1.0 / 60, -1.0 / 60}).abs(), 1e-7);
        }
    }
}

TEST_F(Registration, SharesSignalsBetweenARelayItsFeederAndTheOnlyBreaker) {
    StationBench bench{3};
    bench.add_busbar("B");
    // Device 0 is set to monitor the feeder's node, which is what lets signals of the relay count
    // for the feeder.
    bench.psd.devices[0].monitored_node = bench.add_feeder("F").node;
    bench.add_switch("Q0", "B", "F");
    bench.measure_currents("F", std::vector(3, balanced(100)));
    // The trip under "Recorder" changes in each of the three states, while the feeder's own trip
    // contact stays at 0 throughout. This makes it visible which of the two is kept.
    bench.add_contact("Recorder", PsdBinarySignal::kProtectionGeneralTrip, {0, 1, 0});
    bench.add_contact("F", PsdBinarySignal::kProtectionGeneralTrip, {0, 0, 0});
    bench.add_contact("Q0", PsdBinarySignal::kBreakerOpen, {0, 1, 2});
    ASSERT_EQ(bench.register_elements(), kOk);

    EvaSwitchgear const& breaker = bench.elements.switchgear.at(0);
    // The currents were measured at the feeder only; the breaker gets them because it is the only
    // one connecting it.
    EXPECT_TRUE(has_all(breaker.states[0].components.mask, ChannelMask::kPhaseCurrents));
    for (ChannelList const& list : {breaker.binary_channels, bench.feeder("F").binary_channels}) {
        // Breaker and feeder end up with the same two signals, the trip first and the breaker
        // contact second.
        ASSERT_EQ(list.size(), 2U);  // the second trip signal tells nothing new
        EXPECT_EQ(list[0]->changes.size(), 3U);
        EXPECT_EQ(list[1]->changes.size(), 2U);  // cut before the value 2
    }
}

TEST_F(Registration, GroupsSwitchesIntoBays) {
    StationBench bench;
    bench.add_busbar("B1");
    bench.add_busbar("B2");
    for (std::string const name : {"A", "B", "Alone"}) bench.add_feeder(name);
    // Q1, Q2 and QA meet at the junction and therefore form one bay with feeder A. Busbars and the
    // ground node must not join switches in this way, or Q1 and QB would merge over B1 and the two
    // shunts over the ground.
    bench.add_switch("Q1", "B1", "junction", PsdSwitchType::kSectionalizer);
    bench.add_switch("QB", "B1", "B");
    bench.add_switch("Q2", "B2", "junction", PsdSwitchType::kSectionalizer);
    bench.add_switch("QA", "junction", "A");
    bench.add_switch("Shunt1", "B1", "GROUND", PsdSwitchType::kShunter);
    bench.add_switch("Shunt2", "B2", "GROUND", PsdSwitchType::kShunter);
    bench.measure_voltages("B1", {kLiveBusbar});
    ASSERT_EQ(bench.register_elements(), kOk);

    std::vector<std::string> groups;
    for (ConnectionGroup const& group : bench.substation().groups) {
        // A group is written as its feeders, each with a colon, followed by its switches, each
        // after a blank. A group without a feeder thus begins with a blank.
        std::string& names = groups.emplace_back();
        for (PsdFeeder const* feeder : group.feeders) names += feeder->node->name + ":";
        for (PsdSwitch const* member : group.switches) names += " " + member->branch->name;
    }
    // The order of the groups and of the switches within them is part of the expectation. A feeder
    // without a switch still gets a group of its own.
    EXPECT_EQ(groups, (std::vector<std::string>{" Shunt2", " Shunt1", "B: QB", "Alone:", "A: Q1 Q2 QA"}));
}

TEST_F(Registration, StopsAtTheChannelLimitAndSaysSo) {
    StationBench bench;
    bench.add_busbar("B");
    // All channels measure the same quantity at one node, so it is their number alone that meets
    // the limit. The two beyond it are dropped with a message each, and registration still
    // succeeds.
    for (std::size_t i = 0; i < kMaxGlobalChannels + 2; ++i)
        bench.measure("B", PsdQuantity::kVoltage, PsdPhase::kL1, {{1, 0}});
    ASSERT_EQ(bench.register_elements(), kOk);
    EXPECT_EQ(bench.elements.global_channels.size(), kMaxGlobalChannels);
    EXPECT_EQ(log.count(kTooManyGlobalChannels), 2);
}

TEST_F(Registration, WeighsTheEvidenceOnABusbarCoupler) {
    using enum ConnectionStatus;
    struct Case {
        double second_voltage;  ///< as a share of the first; 0: not measured
        bool normally_closed;
        int open_contact;  ///< -1: not recorded
        ConnectionStatus expected;
    };
    // Equal voltages on both sides speak for closed, unequal ones for open. Without a second
    // voltage the recorded contact decides, or else the normal position, and without either the
    // status is unknown. In the last case the open contact overrules both equal voltages and the
    // normal position.
    constexpr Case kCases[] = {{1, false, -1, kClosed}, {0.5, false, -1, kOpen}, {0, false, -1, kUnknown},
                               {0, false, 0, kClosed},  {0, true, -1, kClosed},  {1, true, 1, kOpen}};
    for (Case const& given : kCases) {
        StationBench bench;
        bench.add_busbar("B1");
        bench.add_busbar("B2");
        bench.add_feeder("F");
        bench.add_switch("Coupler", "B1", "B2").normally_closed = given.normally_closed;
        bench.measure_currents("F", {balanced(100)});
        bench.measure_voltages("B1", {kLiveBusbar});
        if (given.second_voltage > 0) bench.measure_voltages("B2", {given.second_voltage * kLiveBusbar});
        // The test is for >= 0 because a contact value of 0, not open, is evidence too.
        if (given.open_contact >= 0) bench.add_contact("Coupler", PsdBinarySignal::kBreakerOpen, {given.open_contact});
        ASSERT_EQ(bench.register_elements(), kOk);
        // The link is looked up from the second busbar to the first. The pointer difference prints
        // the number of the case that failed.
        EXPECT_EQ(bench.substation().states[0].busbar_links[1][0].status, given.expected) << &given - kCases;
    }
}

TEST_F(Registration, PassesVoltagesAlongClosedConnectionsOnly) {
    StationBench bench{2};
    for (std::string const name : {"B1", "B2"}) bench.add_busbar(name);
    for (std::string const name : {"Source", "Taker", "Cut off"}) bench.add_feeder(name);
    // The voltage has to travel from the source over Q1 to B2, over the coupler to B1 and over Q2
    // to the taker. No contacts are recorded, so the normal positions decide.
    bench.add_switch("Q1", "B2", "Source").normally_closed = true;
    bench.add_switch("Coupler", "B1", "B2").normally_closed = true;
    bench.add_switch("Q2", "B1", "Taker").normally_closed = true;
    // Cut off is tied to the same junction as both busbars, but its own switch is normally open,
    // so nothing may reach it.
    bench.add_switch("Q3", "junction", "Cut off").normally_open = true;
    for (std::string const name : {"B1", "B2"})
        bench.add_switch("To " + name, name, "junction", PsdSwitchType::kSectionalizer);
    // The source keeps its voltage in both states but carries current only in state 0, which alone
    // decides whether the taker may have its voltages.
    bench.measure("Source", {{kLiveBusbar, balanced(100)}, {kLiveBusbar, {}}});
    bench.measure_currents("Taker", std::vector(2, balanced(100)));
    bench.measure_currents("Cut off", std::vector(2, CVec3{}));
    ASSERT_EQ(bench.register_elements(), kOk);

    auto const has_voltages = [&](char const* name, StateIndex state) {
        // All three phase voltages must be there; a part of them does not count.
        return has_all(bench.feeder(name).states[state].components.mask, ChannelMask::kPhaseVoltages);
    };
    EXPECT_TRUE(has_voltages("Taker", 0));
    EXPECT_EQ(bench.feeder("Taker").states[0].busbar_association, 3);
    EXPECT_FALSE(has_voltages("Taker", 1));  // without current, the source's voltage may be that of its line alone
    EXPECT_FALSE(has_voltages("Cut off", 0));
}

}  // namespace
}  // namespace qxeva::test
