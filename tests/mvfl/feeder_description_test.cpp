/*
 * Builds small networks around a radial feeder and checks the description derived from them: the
 * order of nodes and branches, the counts of infeeds and loops, the error codes, and the positions
 * for the drawing. The description is a copy held in the feeder's state, so a test calls build()
 * again after it changes the network.
 */
#include <gmock/gmock.h>

#include "mvfl/mvfl.hpp"
#include "mvfl/status_codes.hpp"
#include "support/radial_feeder.hpp"

namespace qxeva {
namespace {

class FeederDescription : public ::testing::Test, protected test::RadialFeeder {
protected:
    Status build() { return eva_build_dynamic_feeder(context, feeder, state, feeding_count, loop_count); }
    DynamicFeederDescription& built() { return feeder.states[state].dynamic_feeder; }

    // Each name is followed by a blank, so expected texts end in one.
    static std::string names(auto const& records) {
        std::string text;
        for (auto const& record : records) text += record.name + ' ';
        return text;
    }

    void place(char const* name, float x, float y) {
        PsdNode& placed = node(name);
        std::tie(placed.located, placed.x, placed.y) = std::tuple{true, x, y};
    }

    StateIndex state = add_state();
};

TEST_F(FeederDescription, TheWalkGoesDepthFirstAndStopsAtOpenSwitchesAndTheStation) {
    PsdStation const station;
    add_switch("breaker", "BUSBAR", "ROOT", false);
    psd.branches.back().station = &station;
    add_section("a", "ROOT", "A", 1);
    add_section("b", "ROOT", "B", 1);
    add_switch("open", "A", "X", true);
    PsdLineSection const& cable = add_section("c", "C", "A", 1);
    psd.branches.back().branch_subtype = to_underlying(PsdLineTechnology::kThreePhaseCable);

    ASSERT_EQ(build(), kOk);
    // The open switch is listed as a branch, but X behind it is no node. Section c is entered from
    // its second end, and C comes before B, as the walk finishes A's side first.
    EXPECT_EQ(names(built().nodes), "ROOT A C B ");
    EXPECT_EQ(names(built().branches), "a open c b ");
    EXPECT_EQ(built().branches[0].l0, cable.l0);
    // Both sections have the same length; the cable's l0 is taken 20-fold, that of section a
    // unchanged.
    EXPECT_EQ(built().branches[2].l0, 20 * cable.l0);
    EXPECT_EQ(std::tie(feeding_count, loop_count), std::tuple(1, 0));

    add_section("ring", "B", "C", 1);
    add_section("tie", "B", "OTHER", 1);
    node("OTHER").node_kind = PsdNodeKind::kFeeder;
    ASSERT_EQ(build(), kOk);
    EXPECT_EQ(std::tie(feeding_count, loop_count), std::tuple(2, 1));
}

TEST_F(FeederDescription, FeedersThatCannotBeDescribedHaveTheirCodes) {
    add_switch("first", "ROOT", "0", true);
    EXPECT_EQ(build(), kMvflFeederTooSmall);
    // ROOT and the nodes 0 to 998 make 1000, which is still accepted once the switch is closed.
    // One section more is too large.
    for (int i = 0; i < 998; ++i) add_section("", std::to_string(i), std::to_string(i + 1), 1);
    EXPECT_EQ(build(), kMvflTooFewNodes);
    psd.switches[0].normally_open = false;
    EXPECT_EQ(build(), kOk);
    add_section("", "998", "999", 1);
    EXPECT_EQ(build(), kMvflFeederTooLarge);
    feeder.topo_nodes.pop_back();
    EXPECT_EQ(build(), kMvflNodeOutsideFeeder);
}

TEST_F(FeederDescription, NodesOfAChainArePlacedByLengthButEndsAreNotGuessed) {
    add_section("a", "ROOT", "A", 1);
    add_switch("closed", "A", "B", false);
    add_switch("open", "B", "X", true);
    add_section("b", "B", "C", 2);
    add_section("c", "C", "END", 1);
    place("ROOT", 10, 10);
    ASSERT_EQ(build(), kOk);
    EXPECT_EQ(mvfl_prepare_image(feeder, state), kMvflDrawingImpossible);

    place("END", 50, 90);
    ASSERT_EQ(build(), kOk);
    ASSERT_EQ(mvfl_prepare_image(feeder, state), kOk);
    std::vector<std::pair<float, float>> positions;
    for (DynamicNode const& placed : built().nodes) positions.emplace_back(placed.x, placed.y);
    // The path from ROOT to END is 1 + 0 + 2 + 1 = 4 long. A lies at a quarter of it, 10 + 40 / 4
    // = 20 and 10 + 80 / 4 = 30, B in the same place behind the closed switch, and C at three
    // quarters.
    EXPECT_EQ(positions, (decltype(positions){{10, 10}, {20, 30}, {20, 30}, {40, 70}, {50, 90}}));

    add_section("d", "C", "SIDE", 1);
    place("SIDE", 1, 1);
    ASSERT_EQ(build(), kOk);
    EXPECT_EQ(mvfl_prepare_image(feeder, state), kMvflDrawingImpossible) << "a junction without a position";
}

}  // namespace
}  // namespace qxeva
