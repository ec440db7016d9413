#pragma once

#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "elements/dynamic_feeder.hpp"
#include "mvfl/load_model.hpp"

namespace qxeva {

inline bool is_switch(DynamicBranch const& branch) { return branch.kind == PsdBranchKind::kSwitch; }
inline bool is_open_switch(DynamicBranch const& branch) { return is_switch(branch) && branch.open; }
inline bool is_line_section(DynamicBranch const& branch) { return branch.kind == PsdBranchKind::kLineSection; }

inline std::uint32_t other_end(DynamicBranch const& branch, std::uint32_t node) {
    return branch.start_node == node ? branch.end_node : branch.start_node;
}

/// The node that two branches share; `a.start_node` when they share both.
std::optional<std::uint32_t> mvfl_sections_common_node(DynamicBranch const& a, DynamicBranch const& b);

/// The branches that touch each node, in the order of their array.
class BranchesByNode {
public:
    explicit BranchesByNode(std::vector<DynamicBranch>& branches);

    [[nodiscard]] std::span<DynamicBranch* const> at(std::uint32_t node) const;

private:
    std::unordered_map<std::uint32_t, std::vector<DynamicBranch*>> branches_;
};

/// The energised part of a feeder, hanging from its root. It ends at open switches, and leaves out a branch that
/// would close a ring. It points into the branches that it was made of.
class FeederTree {
public:
    FeederTree(std::vector<DynamicBranch>& branches, std::uint32_t root);

    /// The branches that lead away from the root at `node`, in the order of their array.
    [[nodiscard]] std::span<DynamicBranch* const> children(std::uint32_t node) const {
        return junctions_.at(node).children;
    }

    /// The nodes, depth first from the root.
    [[nodiscard]] std::span<std::uint32_t const> nodes() const { return nodes_; }

    /// Totals, for every node at once, the load admittances and line capacitances of the branches behind it.
    void mvfl_sum_downstream_admittances(double frequency);

    /// All that hangs behind `node`.
    [[nodiscard]] LumpedLoad behind(std::uint32_t node) const { return junctions_.at(node).behind; }

    /// All that hangs behind `node` on the children other than `child`.
    [[nodiscard]] LumpedLoad beside(std::uint32_t node, DynamicBranch const& child) const;

private:
    struct Junction {
        std::vector<DynamicBranch*> children;
        std::vector<LumpedLoad> through_child;  // the child itself and all behind it
        LumpedLoad behind;
    };

    void grow(BranchesByNode const& branches, std::uint32_t node);

    std::unordered_map<std::uint32_t, Junction> junctions_;
    std::vector<std::uint32_t> nodes_;
};

}  // namespace qxeva
