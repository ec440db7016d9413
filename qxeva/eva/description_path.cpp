#include "eva/description_path.hpp"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "eva/feeder_registration.hpp"
#include "eva_algorithms/path_sections.hpp"
#include "frame/messages.hpp"
#include "psd/topology.hpp"

namespace qxeva {
namespace {

/// The index of no node: the far end of a branch that leads nowhere.
constexpr std::uint32_t kNoNode = std::numeric_limits<std::uint32_t>::max();
/// The position of no branch: what the feeder's own node was found by.
constexpr std::uint32_t kNoBranch = std::numeric_limits<std::uint32_t>::max();

/// One way out of a node: a branch, as its position, and the index of the node at its other end.
struct Hop {
    std::uint32_t branch = kNoBranch;
    std::uint32_t node = kNoNode;
};

/// What the topology scan reached, as a graph: its nodes by index in the scan's order, the feeder's own node first,
/// each with every branch that meets it (a branch from a node to itself once), in the scan's order. As in the scan, a
/// route runs through no earth, busbar or other feeder: those nodes do not pass.
struct Reached {
    std::vector<std::uint32_t> positions;  ///< in the description's node table
    std::vector<bool> passes;
    std::vector<std::uint32_t> first_way;  ///< of each node in `all_ways`, and one past the last node's
    std::vector<Hop> all_ways;

    [[nodiscard]] std::uint32_t size() const { return static_cast<std::uint32_t>(positions.size()); }
    [[nodiscard]] std::span<Hop const> ways(std::uint32_t node) const {
        return std::span{all_ways}.subspan(first_way[node], first_way[node + 1] - first_way[node]);
    }
};

/// Node indexes and branch positions, in order from the first node.
struct Route {
    std::vector<std::uint32_t> nodes;
    std::vector<std::uint32_t> branches;
};

constexpr std::uint32_t kStart = 0;

Reached reached_of(Psd const& psd, EvaFeeder const& feeder) {
    Reached reached;
    reached.positions = feeder.topo_nodes;
    std::unordered_map<std::uint32_t, std::uint32_t> index_of;
    index_of.reserve(reached.size());
    for (std::uint32_t node = 0; node < reached.size(); ++node) {
        PsdNode const& described = psd.nodes[reached.positions[node]];
        index_of.emplace(described.id, node);
        reached.passes.push_back(node == kStart || !PsdNodeEndsFeeder(described));
    }
    // The scan listed the far end of every branch that it took; an end that it did not list leads nowhere.
    auto const index = [&](std::uint32_t id) {
        auto const known = index_of.find(id);
        return known != index_of.end() ? known->second : kNoNode;
    };
    struct Ends {
        std::uint32_t one, other;
    };
    std::vector<Ends> ends;
    ends.reserve(feeder.topo_branches.size());
    std::vector<std::uint32_t> count(reached.size() + 1);
    for (std::uint32_t const position : feeder.topo_branches) {
        PsdBranch const& branch = psd.branches[position];
        Ends const& branch_ends = ends.emplace_back(index(branch.node1_id), index(branch.node2_id));
        if (branch_ends.one != kNoNode) ++count[branch_ends.one + 1];
        if (branch_ends.other != kNoNode && branch_ends.other != branch_ends.one) ++count[branch_ends.other + 1];
    }
    std::partial_sum(count.begin(), count.end(), count.begin());
    reached.first_way = count;
    reached.all_ways.resize(count.back());
    for (std::size_t i = 0; i < ends.size(); ++i) {
        auto const [one, other] = ends[i];
        std::uint32_t const position = feeder.topo_branches[i];
        if (one != kNoNode) reached.all_ways[count[one]++] = {position, other};
        if (other != kNoNode && other != one) reached.all_ways[count[other]++] = {position, one};
    }
    return reached;
}

/// The route between the feeder and the node `to`, when there is exactly one. A route enters no node that does not
/// pass, except `to`, and takes no branch twice; so the search takes the nodes that pass and `to` as one undirected
/// graph, in which a route is a simple path that ends at `to`.
///
/// One depth-first pass from the feeder finds, for every node, the lowest discovery time that its subtree reaches by
/// a branch other than the one it was found by (Tarjan's bridges). The path of the search tree to `to` is a route;
/// it is the only one exactly when each of its branches is a bridge, that is when no subtree below one of them
/// reaches above it: a branch whose removal leaves the two ends joined lies on a cycle, which gives a second route.
std::optional<Route> only_route(Reached const& reached, std::uint32_t to, PathGap& gap) {
    struct Found {
        std::uint32_t discovered = 0;  ///< 0: not yet
        std::uint32_t low = 0;
        Hop came_by;  ///< the branch from the node that found it
    };
    std::vector<Found> found(reached.size());
    auto const enters = [&](std::uint32_t node) { return node != kNoNode && (reached.passes[node] || node == to); };

    struct Visit {
        std::uint32_t node;
        std::size_t next_way = 0;
    };
    std::vector<Visit> pending{{kStart}};
    std::uint32_t time = 0;
    found[kStart].discovered = found[kStart].low = ++time;
    while (!pending.empty()) {
        Visit& visit = pending.back();
        std::uint32_t const here = visit.node;
        std::span<Hop const> const ways = reached.ways(here);
        if (visit.next_way == ways.size()) {
            pending.pop_back();
            if (Hop const& parent = found[here].came_by; parent.node != kNoNode)
                found[parent.node].low = std::min(found[parent.node].low, found[here].low);
            continue;
        }
        Hop const hop = ways[visit.next_way++];
        if (!enters(hop.node) || hop.node == here || hop.branch == found[here].came_by.branch) continue;
        if (found[hop.node].discovered != 0) {
            found[here].low = std::min(found[here].low, found[hop.node].discovered);
            continue;
        }
        ++time;
        found[hop.node] = {time, time, {hop.branch, here}};
        pending.push_back({hop.node});
    }

    gap = PathGap::kSeveralRoutes;
    if (to == kNoNode || found[to].discovered == 0) return std::nullopt;
    Route route{{to}, {}};
    for (std::uint32_t node = to; node != kStart; node = found[node].came_by.node) {
        Hop const& parent = found[node].came_by;
        if (found[node].low <= found[parent.node].discovered) return std::nullopt;
        route.branches.push_back(parent.branch);
        route.nodes.push_back(parent.node);
    }
    std::ranges::reverse(route.nodes);
    std::ranges::reverse(route.branches);
    gap = PathGap::kNone;
    return route;
}

/// All the reached branches in order from the feeder, when no node joins three of them, the feeder's own node joins
/// one and none leads from a node back to itself.
std::optional<Route> chain_from(Reached const& reached, std::size_t branch_count, PathGap& gap) {
    Route chain{{kStart}, {}};
    std::optional<std::uint32_t> previous;
    gap = PathGap::kNoChain;
    for (std::uint32_t here = kStart; here != kNoNode && reached.passes[here];) {
        std::span<Hop const> const ways = reached.ways(here);
        if (std::ranges::any_of(ways, [&](Hop const& hop) { return hop.node == here; })) {
            gap = PathGap::kSelfLoop;
            return std::nullopt;
        }
        if (ways.size() > (here == kStart ? 1U : 2U)) return std::nullopt;
        auto const next = std::ranges::find_if(ways, [&](Hop const& hop) { return hop.branch != previous; });
        if (next == ways.end()) break;
        chain.branches.push_back(next->branch);
        if (chain.branches.size() > branch_count) return std::nullopt;  // round a ring
        previous = next->branch;
        here = next->node;
        if (here != kNoNode) chain.nodes.push_back(here);
    }
    if (chain.branches.size() != branch_count) return std::nullopt;
    gap = PathGap::kNone;
    return chain;
}

/// The feeder's route as node indexes, or why it has none.
std::optional<Route> route_of(Psd const& psd, EvaFeeder const& feeder, Reached const& reached, PathGap& gap) {
    if (feeder.remote_feeder != nullptr) {
        std::uint32_t to = kNoNode;
        for (std::uint32_t node = 0; node < reached.size(); ++node) {
            if (psd.nodes[reached.positions[node]].id == feeder.remote_feeder->node->id) to = node;
        }
        return only_route(reached, to, gap);
    }
    if (far_end_feeder_ids(psd, feeder).size() > 1) {
        gap = PathGap::kSeveralRemoteFeeders;
        return std::nullopt;
    }
    return chain_from(reached, feeder.topo_branches.size(), gap);
}

}  // namespace

void find_description_path(Psd const& psd, EvaFeeder& feeder) {
    feeder.path_nodes.clear();
    feeder.path_branches.clear();
    feeder.path_gap = PathGap::kNoTopology;
    std::optional<Route> route;
    Reached reached;
    if (!feeder.topo_nodes.empty()) {
        reached = reached_of(psd, feeder);
        route = route_of(psd, feeder, reached, feeder.path_gap);
    }
    if (!route) {
        QX_TRACE(3, "  No description path: %s\n", path_gap_text(feeder.path_gap));
        return;
    }
    for (std::uint32_t const node : route->nodes) feeder.path_nodes.push_back(reached.positions[node]);
    feeder.path_branches = route->branches;
    QX_TRACE(3, "  Description path: %zu nodes, %zu branches\n", feeder.path_nodes.size(), feeder.path_branches.size());
}

char const* path_gap_text(PathGap gap) {
    switch (gap) {
        case PathGap::kNone: return "none";
        case PathGap::kNoTopology: return "what the feeder reaches is unknown";
        case PathGap::kSeveralRemoteFeeders: return "the line leads to more than one remote feeder";
        case PathGap::kSeveralRoutes: return "more than one route leads to the remote feeder";
        case PathGap::kNoChain: return "the branches fork and no remote feeder shows the route";
        case PathGap::kSelfLoop:
            return "a branch leads from a node back to itself and no remote feeder shows the route";
    }
    return "";
}

PsdLineSection const* section_without_length(Psd const& psd, std::span<std::uint32_t const> branches) {
    for (PathSection const& path_section : path_sections(psd, branches)) {
        if (!has_length(*path_section.section)) return path_section.section;
    }
    return nullptr;
}

}  // namespace qxeva
