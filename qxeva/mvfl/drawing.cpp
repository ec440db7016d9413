// Positions for a drawing of the feeder. Ends and junctions must have one in the description; the nodes between them
// are spread over the straight line that joins them.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "frame/messages.hpp"
#include "mvfl/feeder_tree.hpp"
#include "mvfl/mvfl.hpp"
#include "mvfl/status_codes.hpp"

namespace qxeva {
namespace {

// Zero in either coordinate counts as no position: a node at (0, 12) can be drawn, but it is
// treated as a gap here and may be given a new place.
bool is_positioned(DynamicNode const& node) { return node.located && node.x != 0.0F && node.y != 0.0F; }

/// A node on an axis can be drawn, though it is never trusted as the end of a chain.
bool can_be_drawn(DynamicNode const& node) { return node.located && (node.x != 0.0F || node.y != 0.0F); }

/// Walks each branch of a feeder once.
class FeederWalk {
public:
    // The map points into description.nodes, so that vector must not grow or move while the walk
    // is in use.
    explicit FeederWalk(DynamicFeederDescription& description) : branches_{description.branches} {
        for (DynamicNode& node : description.nodes) nodes_.emplace(node.id, &node);
    }

    DynamicNode* find_node(std::uint32_t id) const {
        auto const found = nodes_.find(id);
        return found == nodes_.end() ? nullptr : found->second;
    }

    // Gives null when the far node is not part of the description, which callers treat as an
    // error.
    DynamicNode* node_behind(DynamicBranch const& branch, DynamicNode const& from) const {
        return find_node(other_end(branch, from.id));
    }

    /// Takes the next branch at `node`, or null. An open switch into an undescribed part of the network is none.
    DynamicBranch const* take_branch(DynamicNode const& node) {
        for (DynamicBranch const* const branch : branches_.at(node.id)) {
            // Skipped without being marked. An open switch between two described nodes is walked
            // like any other branch.
            if (is_open_switch(*branch) && !node_behind(*branch, node)) continue;
            // A branch is marked whichever end it is taken from, so the walk cannot go back the
            // way it came, and it ends even in a network with loops.
            if (walked_.insert(branch).second) return branch;
        }
        return nullptr;
    }

    // Needed between two walks with the same object; otherwise take_branch finds every branch used
    // and the second walk does nothing.
    void restart() { walked_.clear(); }

private:
    BranchesByNode branches_;
    std::unordered_map<std::uint32_t, DynamicNode*> nodes_;
    std::unordered_set<DynamicBranch const*> walked_;
};

/// Counts of the nodes without a position.
struct PositionGaps {
    int impossible = 0;  ///< Ends and junctions.
    int missing = 0;     ///< Nodes inside a plain chain.
};

void trace_missing_extremity(DynamicBranch const& branch) {
    trace_printf(true, "impossible to find the extremity of the section %s \n", branch.name.c_str());
}

/// `degree` counts the branch by which the walk came.
bool mvfl_check_node_positions(FeederWalk& walk, char const* feeder_name, DynamicNode const& node, int degree,
                               PositionGaps& gaps) {
    QX_TRACE(3, "Check whether the data available for feeder %s are sufficient for the graphical output of the MVFL\n",
             feeder_name);
    // Each branch is followed to its very end before the next is taken, so the node itself is
    // judged only when all its branches are counted. The far node starts with 1 for the branch
    // that leads to it, whereas the root is started with 0.
    while (DynamicBranch const* const branch = walk.take_branch(node)) {
        ++degree;
        DynamicNode const* const next = walk.node_behind(*branch, node);
        if (!next) trace_missing_extremity(*branch);
        // Only a missing far node stops the check. Nodes without a position are merely counted, so
        // that one run traces them all.
        if (!next || !mvfl_check_node_positions(walk, feeder_name, *next, 1, gaps)) return false;
    }

    if (is_positioned(node)) return true;
    // One branch in and one out make an inner node, which can be placed between its neighbours. A
    // degree of 1 is an end and 3 or more a junction, and for these there is no line to place them
    // on.
    if (degree == 2) {
        ++gaps.missing;
    } else {
        trace_printf(true, " Node %s has not the required geographical parameters (%s node)\n", node.name.c_str(),
                     degree < 2 ? "ending" : "star");
        ++gaps.impossible;
    }
    return true;
}

/// `sections_to_locate[i]` leads from `nodes_to_locate[i]` to the next node.
struct Chain {
    std::vector<DynamicNode*> nodes_to_locate;
    std::vector<DynamicBranch const*> sections_to_locate;
};

/// Goes on until the chain ends at a positioned node.
bool mvfl_extend_chain(FeederWalk& walk, Chain& chain) {
    while (!is_positioned(*chain.nodes_to_locate.back())) {
        // Refers to the node and not to the vector element, so it stays valid when push_back below
        // moves the vector.
        DynamicNode const& last = *chain.nodes_to_locate.back();
        DynamicBranch const* const branch = walk.take_branch(last);
        // The chain ran into a dead end, so there is no second fixed point to interpolate towards.
        if (!branch) return false;
        DynamicNode* const next = walk.node_behind(*branch, last);
        if (!next) {
            trace_missing_extremity(*branch);
            return false;
        }
        chain.nodes_to_locate.push_back(next);
        chain.sections_to_locate.push_back(branch);
    }
    return true;
}

/// Places the inner nodes by their distance along the line sections. False when these have no length.
bool place_inner_nodes(Chain const& chain) {
    // Switches and other branches without line data count as length 0, so both their ends fall on
    // the same point.
    auto const length_of = [](DynamicBranch const* branch) { return is_line_section(*branch) ? branch->length : 0.0F; };
    double total = 0.0;
    for (DynamicBranch const* const branch : chain.sections_to_locate) total += length_of(branch);

    DynamicNode& first = *chain.nodes_to_locate.front();
    DynamicNode const& last = *chain.nodes_to_locate.back();
    double travelled = 0.0;
    // The two ends of the chain are left out, as they fix the line. With sections of 300, a switch
    // and 100 between x = 1000 and x = 1400, the share is 0.75 at both inner nodes and x is 1300.
    for (std::size_t i = 1; i + 1 < chain.nodes_to_locate.size(); ++i) {
        DynamicBranch const* const branch = chain.sections_to_locate[i - 1];
        // A line section without length leaves nothing to divide by. A chain of switches alone is
        // accepted, and its inner nodes land on the first node.
        if (total == 0.0 && is_line_section(*branch)) return false;
        travelled += length_of(branch);
        double const share = total == 0.0 ? 0.0 : travelled / total;
        DynamicNode& node = *chain.nodes_to_locate[i];
        node.x = static_cast<float>(first.x + share * (last.x - first.x));
        node.y = static_cast<float>(first.y + share * (last.y - first.y));
        node.located = true;
    }
    first.located = true;
    return true;
}

bool mvfl_fill_node_positions(FeederWalk& walk, DynamicNode& node) {
    while (DynamicBranch const* const branch = walk.take_branch(node)) {
        DynamicNode* next = walk.node_behind(*branch, node);
        if (!next) {
            trace_printf(true, "impossible to find an extremity of the section %s \n", branch->name.c_str());
            return false;
        }
        if (!is_positioned(*next)) {
            // The chain begins with this node and the unpositioned one behind the branch;
            // mvfl_extend_chain adds nodes until one has a position.
            Chain chain{{&node, next}, {branch}};
            if (!mvfl_extend_chain(walk, chain)) {
                trace_printf(true, " Impossible to determine what nodes must be located\n");
                return false;
            }
            if (!place_inner_nodes(chain)) return false;
            // The inner nodes have just one way on, which the chain has used up, so the walk
            // resumes at its far end.
            next = chain.nodes_to_locate.back();
        }
        if (!mvfl_fill_node_positions(walk, *next)) return false;
    }
    return true;
}

Status mvfl_check_geographic_data(EvaFeeder& feeder, StateIndex state) {
    QX_TRACE(3, "Check if the required data are available to represent the topology of feeder %s\n",
             feeder.name.c_str());
    auto const root_id = mvfl_find_feeder_root(feeder, state);
    if (!root_id) {
        trace_printf(
            true,
            "Cannot find the EVA_PSD root for this feeder -> unnecessary to check if the drawing of the faulted zone "
            "is possible \n");
        return kMvflRootNotFound;
    }
    QX_TRACE(3, "First step ok: root found \n");
    // Works on the description of this state itself, so positions that are filled in stay there
    // for the drawing.
    FeederWalk walk{feeder.states[state].dynamic_feeder};
    DynamicNode& root = *walk.find_node(*root_id);

    QX_TRACE(3, "Check what geographic data are available\n");
    PositionGaps gaps;
    if (!mvfl_check_node_positions(walk, feeder.name.c_str(), root, 0, gaps)) {
        trace_printf(true, "impossible to check which geographic parameters are available\n");
        return kMvflPositionCheckFailed;
    }
    // Must be settled before anything is filled in, since the filling relies on every chain ending
    // at a positioned node.
    if (gaps.impossible > 0) {
        trace_printf(true, "=> geographic representation impossible\n");
        return kMvflDrawingImpossible;
    }
    QX_TRACE(3, "Ok representation possible\n");
    if (gaps.missing == 0) {
        QX_TRACE(3, "All nodes are clearly located\n");
        return kOk;
    }

    QX_TRACE(3, "it is necessary to add the position of some nodes\n");
    // The check has used up every branch that the filling must walk again.
    walk.restart();
    if (!mvfl_fill_node_positions(walk, root)) {
        trace_printf(true, "problem in the computation of the position of some nodes\n");
        return kMvflPositionFillFailed;
    }
    return kOk;
}

}  // namespace

Status mvfl_prepare_image(EvaFeeder& feeder, StateIndex state) {
    // Has to come first, because it also fills in the positions that are tested below.
    if (Status const status = mvfl_check_geographic_data(feeder, state); status != kOk) {
        trace_printf(true, "Problem to prepare the dynamic representation of feeder %s, during state %i \n",
                     feeder.name.c_str(), state + 1);
        return status;
    }

    Status status = kOk;
    auto const& nodes = feeder.states[state].dynamic_feeder.nodes;
    // Covers every node of the description, including any that the walk from the root did not
    // reach. The loop goes on after a failure so that each such node is traced.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (can_be_drawn(nodes[i])) continue;
        QX_TRACE(4, "XY position is unknown for node %zu of %zu\n", i + 1, nodes.size());
        status = kMvflPositionsUnknown;
    }
    trace_flush();
    return status;
}

}  // namespace qxeva
