/*
 * Turns a flat array of branches into a tree seen from a root node, then totals the admittances
 * that hang behind each node. The constructor indexes the branches by node, grows the tree from
 * that index and drops it. The totals are a separate pass, which must run before they are read.
 * The tree points into the caller's array, whose elements must not move while it is in use.
 */
#include "mvfl/feeder_tree.hpp"

namespace qxeva {

std::optional<std::uint32_t> mvfl_sections_common_node(DynamicBranch const& a, DynamicBranch const& b) {
    for (std::uint32_t const node : {a.start_node, a.end_node}) {
        if (node == b.start_node || node == b.end_node) return node;
    }
    return std::nullopt;
}

BranchesByNode::BranchesByNode(std::vector<DynamicBranch>& branches) {
    for (DynamicBranch& branch : branches) {
        branches_[branch.start_node].push_back(&branch);
        // A branch with both ends on one node is listed there once.
        if (branch.end_node != branch.start_node) branches_[branch.end_node].push_back(&branch);
    }
}

std::span<DynamicBranch* const> BranchesByNode::at(std::uint32_t node) const {
    auto const found = branches_.find(node);
    if (found == branches_.end()) return {};
    return found->second;
}

FeederTree::FeederTree(std::vector<DynamicBranch>& branches, std::uint32_t root) {
    grow(BranchesByNode{branches}, root);
}

void FeederTree::grow(BranchesByNode const& branches, std::uint32_t node) {
    nodes_.push_back(node);
    // Entering the node before its branches are followed makes `contains` refuse the way back to
    // the parent and a branch that closes a ring. The reference survives the insertions of the
    // recursion, as an unordered_map does not move its elements.
    Junction& junction = junctions_[node];
    for (DynamicBranch* const branch : branches.at(node)) {
        std::uint32_t const far_node = other_end(*branch, node);
        if (is_open_switch(*branch) || junctions_.contains(far_node)) continue;
        junction.children.push_back(branch);
        grow(branches, far_node);
    }
}

void FeederTree::mvfl_sum_downstream_admittances(double frequency) {
    // Backwards, every node comes after all nodes behind it.
    for (auto node = nodes_.rbegin(); node != nodes_.rend(); ++node) {
        Junction& junction = junctions_.at(*node);
        // Starting afresh lets the pass be repeated after the load admittances have changed.
        junction.through_child.clear();
        junction.behind = {};
        for (DynamicBranch const* const child : junction.children) {
            double const susceptance =
                is_line_section(*child) ? angular_frequency(frequency) * child->c0 * child->length : 0.0;
            LumpedLoad const own{child->load_admittance, {0.0, susceptance}};
            // Runs parallel to `children`, so that `beside` can match a branch to its total by
            // index.
            junction.through_child.push_back(own + behind(other_end(*child, *node)));
            junction.behind = junction.behind + junction.through_child.back();
        }
    }
}

LumpedLoad FeederTree::beside(std::uint32_t node, DynamicBranch const& child) const {
    Junction const& junction = junctions_.at(node);
    LumpedLoad sum;
    for (std::size_t i = 0; i < junction.children.size(); ++i) {
        if (junction.children[i] != &child) sum = sum + junction.through_child[i];
    }
    return sum;
}

}  // namespace qxeva
