#include "eva/description_path.hpp"

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "eva/feeder_registration.hpp"
#include "frame/messages.hpp"
#include "psd/topology.hpp"

namespace qxeva {
namespace {

/// One way out of a node: a branch, as its position, and the id of the node at its other end (0 for none).
struct Hop {
    std::uint32_t branch = 0;
    std::uint32_t node = 0;
};

/// The ways out of each node, by node id. As in the topology scan, a route runs through no earth, busbar or other
/// feeder: those nodes have no ways out.
using Hops = std::unordered_map<std::uint32_t, std::vector<Hop>>;

/// Node ids and branch positions, in order from the first node.
struct Route {
    std::vector<std::uint32_t> nodes;
    std::vector<std::uint32_t> branches;
};

Hops hops_of(Psd const& psd, EvaFeeder const& feeder) {
    std::uint32_t const start = feeder.psd_feeder->node->id;
    auto const passes = [&](std::uint32_t id) {
        PsdNode const* const node = id != 0 ? psd.nodes.with_id(id) : nullptr;
        return id == start || (node != nullptr && !PsdNodeEndsFeeder(*node));
    };
    Hops hops;
    for (std::uint32_t const position : feeder.topo_branches) {
        PsdBranch const& branch = psd.branches[position];
        if (passes(branch.node1_id)) hops[branch.node1_id].push_back({position, branch.node2_id});
        if (passes(branch.node2_id) && branch.node2_id != branch.node1_id)
            hops[branch.node2_id].push_back({position, branch.node1_id});
    }
    return hops;
}

/// The route of the fewest branches between two nodes that does not take the avoided branch.
std::optional<Route> route_between(Hops const& hops, std::uint32_t from, std::uint32_t to,
                                   std::optional<std::uint32_t> avoided = std::nullopt) {
    std::unordered_map<std::uint32_t, Hop> came_by{{from, {}}};  // the branch and the node that it came from
    std::deque<std::uint32_t> waiting{from};
    while (!waiting.empty() && !came_by.contains(to)) {
        std::uint32_t const here = waiting.front();
        waiting.pop_front();
        auto const out = hops.find(here);
        if (out == hops.end()) continue;
        for (Hop const& hop : out->second) {
            if (hop.branch == avoided || hop.node == 0 || came_by.contains(hop.node)) continue;
            came_by[hop.node] = {hop.branch, here};
            waiting.push_back(hop.node);
        }
    }
    if (!came_by.contains(to)) return std::nullopt;
    Route route{{to}, {}};
    for (std::uint32_t node = to; node != from; node = came_by[node].node) {
        route.branches.push_back(came_by[node].branch);
        route.nodes.push_back(came_by[node].node);
    }
    std::ranges::reverse(route.nodes);
    std::ranges::reverse(route.branches);
    return route;
}

/// A second route exists exactly when the ends stay joined without one of the first route's branches.
bool is_the_only_route(Hops const& hops, Route const& route) {
    return std::ranges::none_of(route.branches, [&](std::uint32_t branch) {
        return route_between(hops, route.nodes.front(), route.nodes.back(), branch).has_value();
    });
}

/// All the reached branches in order from the feeder, when no node joins three of them and the feeder's own node
/// joins one.
std::optional<Route> chain_from(Hops const& hops, std::uint32_t start, std::size_t branch_count) {
    Route chain{{start}, {}};
    std::optional<std::uint32_t> previous;
    for (std::uint32_t here = start; here != 0;) {
        auto const out = hops.find(here);
        if (out == hops.end()) break;
        std::vector<Hop> const& ways = out->second;
        if (ways.size() > (here == start ? 1U : 2U)) return std::nullopt;
        auto const next = std::ranges::find_if(ways, [&](Hop const& hop) { return hop.branch != previous; });
        if (next == ways.end()) break;
        chain.branches.push_back(next->branch);
        if (chain.branches.size() > branch_count) return std::nullopt;  // round a ring
        previous = next->branch;
        here = next->node;
        if (here != 0) chain.nodes.push_back(here);
    }
    if (chain.branches.size() != branch_count) return std::nullopt;
    return chain;
}

/// The feeder's route, or why it has none.
std::optional<Route> route_of(Psd const& psd, EvaFeeder const& feeder, PathGap& gap) {
    if (feeder.topo_nodes.empty()) {
        gap = PathGap::kNoTopology;
        return std::nullopt;
    }
    Hops const hops = hops_of(psd, feeder);
    std::uint32_t const start = feeder.psd_feeder->node->id;
    if (feeder.remote_feeder != nullptr) {
        // The scan reached the remote feeder through these branches, so some route leads there.
        auto route = route_between(hops, start, feeder.remote_feeder->node->id);
        if (route && is_the_only_route(hops, *route)) return route;
        gap = PathGap::kSeveralRoutes;
        return std::nullopt;
    }
    if (far_end_feeder_ids(psd, feeder).size() > 1) {
        gap = PathGap::kSeveralRemoteFeeders;
        return std::nullopt;
    }
    auto chain = chain_from(hops, start, feeder.topo_branches.size());
    gap = chain ? PathGap::kNone : PathGap::kNoChain;
    return chain;
}

}  // namespace

void find_description_path(Psd const& psd, EvaFeeder& feeder) {
    feeder.path_nodes.clear();
    feeder.path_branches.clear();
    feeder.path_gap = PathGap::kNone;
    std::optional<Route> const route = route_of(psd, feeder, feeder.path_gap);
    if (!route) {
        QX_TRACE(3, "  No description path: %s\n", path_gap_text(feeder.path_gap));
        return;
    }
    // The scan found every node of the route in the description; one that were missing would leave the path a node
    // short, which the line locators refuse.
    for (std::uint32_t const id : route->nodes) {
        if (auto const position = psd.nodes.position_of_id(id))
            feeder.path_nodes.push_back(static_cast<std::uint32_t>(*position));
    }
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
    }
    return "";
}

}  // namespace qxeva
