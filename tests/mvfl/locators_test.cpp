/*
 * Runs the section-by-section locator, the load-model locator, the ranking of candidate branches
 * and the load-current estimate on a small simulated feeder. Where a fault is simulated, a test
 * describes the network, lets measure() store what the head of the feeder sees as a new state, and
 * passes that state's index to a locator, which writes its location and solutions back into the
 * state. Several tests change the description between measuring and locating, so the order of
 * these steps matters. Distances are in km from ROOT.
 */
#include <gmock/gmock.h>

#include "mvfl/mvfl.hpp"
#include "support/message_log.hpp"
#include "support/radial_feeder.hpp"

namespace qxeva {
namespace {

using enum FaultType;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// kL1L2L3 must not come first: the load-current test reuses one state for all types, and its
// expected zero proves that older values are overwritten only if a nonzero estimate went before.
constexpr FaultType kAllTypes[] = {kL1G, kL2G, kL3G, kL1L2, kL2L3, kL3L1, kL1L2G, kL2L3G, kL3L1G, kL1L2L3};

// Google Test builds a new fixture for each test, so the network, the states and the log start
// afresh and state indices never carry over.
class Locators : public ::testing::Test, protected test::RadialFeeder {
protected:
    /// 3 + 3 + 4 km, with a closed switch behind the first section and the second described backwards.
    void add_trunk() {
        add_section("S1", "ROOT", "N1", 3);
        add_switch("closed", "N1", "N2", false);
        add_section("S2", "N3", "N2", 3);
        add_section("S3", "N3", "N4", 4);
    }

    // Looks the state up by index at each call, so tests keep the index rather than a reference
    // while further states are added.
    FlResult const& location(StateIndex state) { return feeder.states[state].result.fl; }

    // Keeps the stored order, because the ranking is part of what the tests check.
    std::vector<std::string> solution_names(StateIndex state) {
        std::vector<std::string> names;
        for (auto const& solution : feeder.states[state].dynamic_feeder.solutions) names.push_back(solution.name);
        return names;
    }

    test::MessageLog log;
};

TEST_F(Locators, BothFindDistanceResistanceAndCurrentOfAnUnloadedLine) {
    add_trunk();
    // The last two columns differ for kL1L2L3 only: there the section locator reports twice the
    // resistance that was put in, the load model the plain value.
    struct {
        FaultType type;
        double resistance, amperes, by_sections, by_load_model;
    } const cases[] = {{kL1G, 5, 1488, 5, 5}, {kL2L3, 2, 2485, 2, 2}, {kL1L2L3, 1, 2869, 2, 1}};
    for (auto const& [type, resistance, amperes, by_sections, by_load_model] : cases) {
        for (bool const detailed : {true, false}) {
            SCOPED_TRACE(fault_type_short_text(type) + std::string{detailed ? " by sections" : " by load model"});
            // Each locator gets a newly measured state, so neither can profit from results the
            // other left behind.
            StateIndex const state = measure({type, "S2", 2, resistance});
            ASSERT_TRUE(detailed ? locate_by_sections(state) : mvfl_locate_with_load_model(feeder, state));
            // S2 is described from N3 to N2, so 2 km along it is 1 km past N2: 3 + 1 = 4 km, or 40
            // percent of the 10 km trunk.
            EXPECT_NEAR(location(state).distance, 4, 0.002);
            EXPECT_NEAR(location(state).percent, 40, 0.02);
            EXPECT_NEAR(location(state).fault_current, amperes, 2);
            EXPECT_NEAR(location(state).fault_resistance, detailed ? by_sections : by_load_model, 0.01);
            // Only the section locator knows a node; it names the described start of S2, which is
            // the end farther from ROOT.
            EXPECT_EQ(location(state).node_from, detailed ? "N3" : "");
        }
    }
}

TEST_F(Locators, EveryFaultTypeIsFoundOnALoadedFeederWhateverThePhaseReference) {
    // The open switches at both ends add branches that carry no load and must not turn up as
    // solutions.
    add_switch("open at the root", "ROOT", "X", true);
    add_trunk();
    add_switch("open at the end", "N4", "Y", true);
    for (char const* const at : {"ROOT", "N1", "N2", "N3", "N4"}) add_load(at, 600);

    for (FaultType const type : kAllTypes) {
        SCOPED_TRACE(fault_type_short_text(type));
        // 1.5 km into S3 lies at 3 + 3 + 1.5 = 7.5 km.
        StateIndex const state = measure({type, "S3", 1.5, 2});
        ASSERT_TRUE(mvfl_locate_with_load_model(feeder, state));
        EXPECT_NEAR(location(state).distance, 7.5, 0.4) << "this model has all load behind the fault";
        ASSERT_TRUE(locate_by_sections(state));
        EXPECT_NEAR(location(state).distance, 7.5, 0.1) << "these loads are impedances, the model's are not";
        EXPECT_THAT(solution_names(state), ElementsAre("S3"));

        // Some of these turns put a current close to 180 degrees, where compensation moves it across.
        for (int degrees = 3; degrees < 120; degrees += 3) {
            StateIndex const turned = measure({type, "S3", 1.5, 2}, degrees);
            ASSERT_TRUE(locate_by_sections(turned)) << degrees;
            // Compared with the unturned result rather than with 7.5, so the model error cancels
            // and the tolerance can be a thousand times tighter.
            EXPECT_NEAR(location(turned).distance, location(state).distance, 1e-4) << degrees;
        }
    }
}

TEST_F(Locators, TheLoadsOfAllSectionsDrawThePrefaultCurrent) {
    add_trunk();
    add_switch("open", "N4", "Y", true);
    for (char const* const at : {"N1", "N2", "N4", "N4", "Y"}) add_load(at, 500);
    // Status 2 takes this load out: if it counted, the shares expected below would change.
    add_load("N3", 100).status = 2;
    StateIndex const state = measure({kL1G, "S1", 1, 1});
    ASSERT_TRUE(locate_by_sections(state));

    // The admittances spread over the branches must add up to what the head sees without a fault,
    // current over voltage in the first phase. The load at Y is behind the open switch and
    // contributes nothing.
    Complex total;
    std::vector<double> shares;
    for (DynamicBranch const& branch : feeder.states[state].dynamic_feeder.branches) {
        total += branch.load_admittance;
        shares.push_back(branch.load_active_power);
    }
    EXPECT_THAT(shares, ElementsAre(0.5, 0, 0, 0.5, 0));
    test::Terminal const prefault = solve(nullptr);
    EXPECT_LT((total - prefault.currents[0] / prefault.voltages[0]).abs(), 1e-8);
}

TEST_F(Locators, ADistanceThatFitsTwoBranchesGivesBothAndTheWeakerBranchFirst) {
    add_trunk();
    // The lateral leaves from N3 like S3, so a fault 1 km into S3 fits 1 km into the lateral
    // equally well, both at 7 km.
    PsdLineSection& lateral = add_section("lateral", "N3", "N5", 2);
    StateIndex const state = measure({kL2G, "S3", 1, 3});
    for (float const rate : {0.1F, 0.3F}) {
        // Index 2 is S3, as switches are not in this list. A permanent rate of 0.2 competes with a
        // transient one of 0.1 and then 0.3, and the branch with the higher figure must lead.
        psd.line_sections[2].permanent_fault_rate = 0.2F;
        lateral.transient_fault_rate = rate;
        ASSERT_TRUE(locate_by_sections(state));
        EXPECT_THAT(solution_names(state), rate > 0.2F ? ElementsAre("lateral", "S3") : ElementsAre("S3", "lateral"));
        EXPECT_NEAR(location(state).distance, 7, 0.002);
    }
}

TEST_F(Locators, AFaultJustBeyondTheDescribedEndIsStillReported) {
    add_trunk();
    add_section("undescribed", "N4", "N5", 2);
    // Removes the last section from what the locators walk through, while the simulated network
    // still has it. The described feeder thus ends at 10 km and the fault lies at 10.2 km.
    feeder.topo_branches.pop_back();
    for (auto const& [type, between_phases] : {std::pair{kL2L3, 2.0}, {kL3G, 2.0}, {kL1L2L3, 4.0}}) {
        StateIndex const state = measure({type, "undescribed", 0.2, 2});
        ASSERT_TRUE(locate_by_sections(state));
        EXPECT_NEAR(location(state).distance, 10.2, 0.002);
        EXPECT_NEAR(location(state).fault_resistance, between_phases, 0.01);
        EXPECT_NEAR(feeder.states[state].dynamic_feeder.solutions[0].weight, 0.12, 0.001);
    }
    // At 0.6 km past the end the fault is out of reach and nothing is reported.
    EXPECT_FALSE(locate_by_sections(measure({kL2L3, "undescribed", 0.6, 2})));
}

TEST_F(Locators, ASectionThatOnlyTheTestAcceptsIsKeptWithItsEstimate) {
    add_trunk();
    StateIndex const state = measure({kL2L3, "S3", 3, 2});
    // Changed after measuring, so the measurement still comes from a line with capacitance.
    psd.line_sections[2].c1 = 0;  // the model of a fault between phases then has no usable position
    ASSERT_TRUE(locate_by_sections(state));
    EXPECT_EQ(feeder.states[state].dynamic_feeder.solutions[0].weight, 0.4);
    EXPECT_NEAR(location(state).distance, 9, 0.01);

    feeder.y1 = 0;
    EXPECT_FALSE(mvfl_locate_with_load_model(feeder, state)) << "the far end must not win by default";
}

TEST_F(Locators, UnusableMeasurementsGiveAReasonAndNoLocation) {
    add_trunk();
    test::FeederFault const fault{kL2L3, "S1", 2, 1};
    test::Terminal const before = solve(nullptr);
    test::Terminal const during = solve(&fault);
    // Each row spoils one input: no prefault values, an unknown type, currents of reversed sign,
    // which place the fault behind the head, and no values during the fault.
    struct {
        FaultType type;
        test::Terminal before, during;
        char const* by_sections;
        char const* by_load_model;
    } const cases[] = {
        {kL2L3, {}, during, "problem to compute Yload", "Vprefault to small"},
        {FaultType{3}, before, during, "fault type not recognised on section S1", "fault type not recognised"},
        {kL2L3, before, {during.voltages, -during.currents}, "found before section (1) S1", "no convergence"},
        {kL2L3, before, {}, "Problem in fault current estimation", "no convergence"},
    };
    for (auto const& [type, prefault, measured, by_sections, by_load_model] : cases) {
        StateIndex const state = add_fault_state(type, prefault, measured);
        // Cleared for each row, so the two expected messages must come from this state.
        log.clear();
        EXPECT_FALSE(locate_by_sections(state));
        EXPECT_FALSE(mvfl_locate_with_load_model(feeder, state));
        EXPECT_THAT(log.trace, ::testing::AllOf(HasSubstr(by_sections), HasSubstr(by_load_model)));
        EXPECT_FALSE(feeder.states[state].result.fl_valid);
    }

    // Here the faulted values also serve as the prefault state, and their lack of balance is the
    // reason for refusal.
    EXPECT_FALSE(mvfl_locate_with_load_model(feeder, add_fault_state(kL2L3, during, during)));
    EXPECT_THAT(log.trace, HasSubstr("prefault not equilibrated"));
    // The currents are those of a three-phase fault, but the stored type is overwritten with
    // kL1L2, so measurement and type contradict each other.
    StateIndex const mistaken = measure({kL1L2L3, "S2", 1, 1});
    feeder.states[mistaken].result.ps_fault_type = kL1L2;
    EXPECT_FALSE(mvfl_locate_with_load_model(feeder, mistaken));
    EXPECT_THAT(log.trace, HasSubstr("does not match the fault type (L1-L2)"));
}

TEST_F(Locators, CandidatesInsideASectionComeBeforeThoseBeyondAnEnd) {
    StateIndex const state = add_state();
    auto& branches = feeder.states[state].dynamic_feeder.branches;
    // The returned pointer is meant for use within the same statement, since a later emplace_back
    // may move the branches.
    auto const add = [&](char const* name, SectionFlags flags, double beyond_km, double healthy_current) {
        DynamicBranch& branch = branches.emplace_back();
        branch.name = name;
        branch.flags = flags;
        branch.fault_distance = beyond_km;
        branch.healthy_phase_current = healthy_current;
        return &branch;
    };
    add("much farther", SectionFlags::kFaultBeyondEnd, 1.5, 0);
    add("farther", SectionFlags::kFaultBeyondEnd, 1.1, 0);
    add("near", SectionFlags::kFaultBeyondEnd, 0.2, 0)->permanent_fault_rate = 1;
    add("at the reach", SectionFlags::kFaultBeyondEnd, 2, 0);
    add("poor fit", SectionFlags::kFaulted, 0, 150);
    add("fair fit", SectionFlags::kFaulted, 0, 50);
    add("good fit", SectionFlags::kFaulted, 0, 0);
    add("switch", SectionFlags::kSelected, 0, 0)->kind = PsdBranchKind::kSwitch;
    // Of eight candidates five remain. Less current in the healthy phases ranks higher, but being
    // inside a section does not win outright: "near", 0.2 km beyond an end and with a fault rate
    // of 1, passes "poor fit" with its 150.
    mvfl_select_solutions(feeder, state, 20e3F, 2);
    EXPECT_THAT(solution_names(state), ElementsAre("good fit", "fair fit", "near", "poor fit", "farther"));
}

TEST_F(Locators, WithoutAPrefaultStateTheHealthyPhasesTellTheLoad) {
    CVec3 const load = test::balanced(100, -20);
    StateIndex const cleared = add_state();
    for (FaultType const type : kAllTypes) {
        CVec3 currents = load;
        for (ComponentPhase const phase : kPhases) {
            // Faulted phases get a current unlike the load, so an estimate that used them would be
            // far off. A two-phase fault leaves one healthy phase from which the whole balanced
            // set must be rebuilt.
            if (has_any(phases_of(type), current_bit(phase))) currents[phase_index(phase)] = {900, 0};
        }
        StateIndex const state = add_fault_state(type, {}, {{}, currents});
        // The state that receives the estimate must be a cleared one; with kNoFault the estimate
        // is refused.
        feeder.states[cleared].state_code = FeederStateCode::kNoFault;
        EXPECT_FALSE(mvfl_estimate_load_current(feeder, state));
        feeder.states[cleared].state_code = FeederStateCode::kClearedSound;
        ASSERT_TRUE(mvfl_estimate_load_current(feeder, state));

        EXPECT_EQ(feeder.states[state].result.prefault_state, cleared);
        CVec3 const estimate =
            component_get_phasors(feeder.states[cleared].components, ComponentKind::kCurrent).value();
        // The estimate reads back larger by the square root of 2, so 100 becomes 141.4. With all
        // three phases faulted no healthy one is left, and zero is expected.
        EXPECT_LT(CVec3MaxModulus(estimate - (type == kL1L2L3 ? 0 : kSqrt2) * load), 1e-3)
            << fault_type_short_text(type);
    }
}

}  // namespace
}  // namespace qxeva
