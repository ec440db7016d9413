/*
 * Walks the network from a feeder's node and lists what it reaches. A map from node id to junction
 * is built once from the tables; then a path of node ids grows or shrinks by one, and its last
 * entry is where the walk stands. Each junction remembers which of its branches were tried, so a
 * return to it resumes there. The listings keep repeats out of the result, which also ends the
 * walk in a meshed network.
 */
#include "psd/topology.hpp"

#include <unordered_map>

#include "frame/messages.hpp"

namespace qxeva {
namespace {

/// Every step counts, whether it goes forward, stays or goes back.
constexpr int kMostSteps = 30000;

/// What meets at one node, as table positions in table order, and how far the scan has come there.
struct Junction {
    std::vector<std::uint32_t> loads;
    std::vector<std::uint32_t> branches;
    std::size_t branches_tried = 0;
};

using Junctions = std::unordered_map<std::uint32_t, Junction>;  ///< by node id

// A branch is entered at both of its ends, so that the walk can take it from either side. Branches
// of kind `kLoad` are passed over because loads come in through their own table; each load must
// have its branch link set.
Junctions collect_junctions(Psd const& psd) {
    Junctions junctions;
    for (std::uint32_t position = 0; position < psd.loads.size(); ++position) {
        auto const& branch = *psd.loads[position].branch;
        for (auto const id : {branch.node1_id, branch.node2_id}) junctions[id].loads.push_back(position);
    }
    for (std::uint32_t position = 0; position < psd.branches.size(); ++position) {
        auto const& branch = psd.branches[position];
        if (branch.station || branch.branch_kind == PsdBranchKind::kLoad) continue;
        for (auto const id : {branch.node1_id, branch.node2_id}) junctions[id].branches.push_back(position);
    }
    return junctions;
}

/// Fills one list of the result without repeats.
class Listing {
public:
    Listing(std::vector<std::uint32_t>& list, std::size_t table_size) : list_{list}, listed_(table_size) {}

    /// False when the position is listed already.
    bool add(std::size_t position) {
        if (listed_[position]) return false;
        listed_[position] = true;
        list_.push_back(static_cast<std::uint32_t>(position));
        return true;
    }

private:
    std::vector<std::uint32_t>& list_;
    std::vector<bool> listed_;
};

/// Lists the junction's loads and the first of its branches that is not listed yet, and gives that branch.
PsdBranch const* leave(Junction& junction, Psd const& psd, Listing& loads, Listing& branches) {
    for (auto const load : junction.loads) loads.add(load);
    // Loads are listed on the first visit; emptying the list spares later returns the same work.
    junction.loads.clear();
    while (junction.branches_tried < junction.branches.size()) {
        auto const position = junction.branches[junction.branches_tried++];
        if (branches.add(position)) return &psd.branches[position];
    }
    return nullptr;
}

}  // namespace

bool PsdNodeEndsFeeder(PsdNode const& node) {
    return node.name == kPsdGroundNodeName || node.node_kind == PsdNodeKind::kBusbar ||
           node.node_kind == PsdNodeKind::kFeeder;
}

Status PsdScanFeederTopology(Psd const& psd, PsdFeeder const& feeder, PsdFeederTopology& topology) {
    topology = {};
    Listing nodes{topology.nodes, psd.nodes.size()};
    Listing branches{topology.branches, psd.branches.size()};
    Listing loads{topology.loads, psd.loads.size()};
    Junctions junctions = collect_junctions(psd);

    auto const start = psd.nodes.position_of_id(feeder.node->id);
    if (!start) return kPsdTopologyScanFailed;
    nodes.add(*start);
    // The start goes on the path without the test of `PsdNodeEndsFeeder`, which would hold back a
    // node of the feeder kind.
    std::vector<std::uint32_t> path{feeder.node->id};

    // One step takes a branch or drops a node from the path. For nodes 1-2-3 in a row with 3 a
    // busbar, two steps take the branches and two drop nodes 2 and 1, so the scan completes in the
    // fourth.
    for (int step = 0; step < kMostSteps; ++step) {
        std::uint32_t const here = path.back();
        auto const* branch = leave(junctions[here], psd, loads, branches);
        if (!branch) {
            path.pop_back();
            if (!path.empty()) continue;
            QX_TRACE(3, "  scan completed: %zu nodes, %zu branches and %zu loads found\n", topology.nodes.size(),
                     topology.branches.size(), topology.loads.size());
            return kOk;
        }
        std::uint32_t const there = branch->node1_id == here ? branch->node2_id : branch->node1_id;
        // An end with id 0 leads nowhere: the branch stays listed, and the walk goes on from the
        // same node.
        if (there == 0) continue;
        auto const position = psd.nodes.position_of_id(there);
        if (!position) {
            QX_TRACE(
                1, "Cannot find the node extremity (node id=%d) of the branch %s in the description of the feeder %s\n",
                static_cast<int>(there), branch->name.c_str(), feeder.node->label.c_str());
            return kPsdTopologyScanFailed;
        }
        // `add` has to come first, so that a node that ends the feeder is still listed. A node
        // reached a second time is not walked again.
        if (nodes.add(*position) && !PsdNodeEndsFeeder(psd.nodes[*position])) path.push_back(there);
    }
    QX_TRACE(1, "Too many iterations to rebuild feeder %s \n", feeder.node->label.c_str());
    return kPsdTopologyScanFailed;
}

}  // namespace qxeva
