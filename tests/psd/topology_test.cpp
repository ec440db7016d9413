/*
 * Checks the walk from a feeder through the network: the order in which it lists nodes, branches
 * and loads, where it stops and how it fails. scan() turns the found indexes into one string of
 * names.
 */
#include "psd/topology.hpp"

#include "psd/description_fixture.hpp"

namespace qxeva::test {
namespace {

class Topology : public Description {
protected:
    /// The names of the nodes and then of the branches that were reached from the feeder F.
    std::string scan(Status expected = kOk) {
        EXPECT_EQ(PsdScanFeederTopology(psd, feeder, found), expected);
        std::string names;
        for (auto const node : found.nodes) names += psd.nodes[node].name + ' ';
        names += '|';
        for (auto const branch : found.branches) names += ' ' + psd.branches[branch].name;
        return names;
    }

    // Held while a test adds feeder G, which relies on the table not moving its records.
    PsdFeeder const& feeder = add_feeder("A", "F");
    PsdFeederTopology found;
};

TEST_F(Topology, IsWalkedDepthFirstAndListsEverythingOnce) {
    add_section("s1", "F", "P");
    add_section("s2", "Q", "P");
    add_section("s3", "P", "R");
    add_section("open", "P", "");
    add_section("ring", "Q", "F");
    for (char const* node : {"R", "P"}) {
        created(PsdCreateLoad(psd, {.name = std::string{"load"} + node, .network_name = "N", .node_name = node}));
    }
    // From P the walk follows s2 to Q, where ring leads back to F, before it takes s3 to R; open
    // has no far node.
    EXPECT_EQ(scan(), "F P Q R | s1 s2 ring s3 open");
    // The load at R was created first, but P is reached first.
    EXPECT_THAT(found.loads, testing::ElementsAre(1, 0));
}

TEST_F(Topology, StopsAtEarthAndAtOtherFeedersAndStaysOutOfStations) {
    add_feeder("B", "G");
    for (std::string const end : {"GROUND", "G", "P"}) {
        add_section("to" + end, "F", end);
        add_section("from" + end, end, "behind" + end);
    }
    created(PsdCreateSwitch(
        psd, {.name = "Q0", .label = "Q0", .network_name = "N", .node1_name = "F", .station_name = "A"}));
    // GROUND, G and their branches are listed, but nothing behind them; Q0 is left out.
    EXPECT_EQ(scan(), "F GROUND G P behindP | toGROUND toG toP fromP");
}

TEST_F(Topology, ABranchToAnUnknownNodeFailsTheScan) {
    add_section("s1", "F", "P");
    psd.branches[0].node2_id = 99;
    // What was found before the failure stays, including the branch itself.
    EXPECT_EQ(scan(kPsdTopologyScanFailed), "F | s1");
}

}  // namespace
}  // namespace qxeva::test
