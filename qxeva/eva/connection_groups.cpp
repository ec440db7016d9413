/*
 * Treats the switches as edges of a graph and walks it from one switch at a time. Each walk takes
 * a connected set out of a shared worklist, so repeating it until the list is empty puts each
 * entry into one group. Busbars and earth end a walk, while feeders and junctions let it pass.
 * Feeders that no switch touches then get groups of their own, and sorting comes last.
 */
#include "eva/connection_groups.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "eva/breaker_pairs.hpp"
#include "psd/lookup.hpp"

namespace qxeva {
namespace {

template <typename Member>
void add_once(std::vector<Member>& members, Member member) {
    if (member != Member{} && std::ranges::find(members, member) == members.end()) members.push_back(member);
}

/// Enters the node into the group. True when the group goes on behind it.
bool add_node(Psd const& psd, PsdNode const* node, ConnectionGroup& group) {
    if (!node) return false;
    switch (node->node_kind) {
        // The busbar is listed but not passed, so two bays on one busbar stay separate groups that
        // both name it.
        case PsdNodeKind::kBusbar: add_once(group.busbars, PsdFindBusbarById(psd, node->id)); return false;
        case PsdNodeKind::kFeeder: add_once(group.feeders, PsdFindFeederById(psd, node->id)); return true;
        case PsdNodeKind::kNode:
            if (node->name == kPsdGroundNodeName) return false;
            add_once(group.junctions, node->id);
            return true;
        default: return false;
    }
}

/// Collects, depth first, all that hangs together with the first of `unvisited`, and takes it from there. The walk
/// keeps its own stack, since a description may chain thousands of switches.
ConnectionGroup collect_group(Psd const& psd, std::vector<PsdSwitch const*>& unvisited) {
    struct End {
        PsdNode const* node;
        bool entered = false;
    };
    ConnectionGroup group;
    std::vector<End> ends;
    // Erasing invalidates `position`, so the switch is stored first; `branch` refers to the
    // description and outlives the erasure. The push may move `ends`, so references into it end
    // here too. The end at `node1`, pushed last, is followed first.
    auto const visit = [&](auto position) {
        PsdBranch const& branch = *(*position)->branch;
        group.switches.push_back(*position);
        unvisited.erase(position);
        ends.push_back({branch.node2});
        ends.push_back({branch.node1});
    };

    visit(unvisited.begin());
    while (!ends.empty()) {
        End& end = ends.back();
        end.entered = end.entered || add_node(psd, end.node, group);
        // For an end that is closed or has no node, `entered` stays false; nothing matches then,
        // and `end.node` is not dereferenced.
        auto const next = std::ranges::find_if(
            unvisited, [&](PsdSwitch const* s) { return end.entered && touches(*s->branch, end.node->id); });
        if (next == unvisited.end()) {
            ends.pop_back();
        } else {
            visit(next);
        }
    }
    return group;
}

bool comes_before(ConnectionGroup const& a, ConnectionGroup const& b) {
    if (a.feeders.empty() != b.feeders.empty()) return a.feeders.empty();
    if (!a.feeders.empty()) return a.feeders.front()->node->label > b.feeders.front()->node->label;
    auto const key = [](ConnectionGroup const& group) {
        // Two busbars with three switches give 5 and precede one busbar with two switches, which
        // gives 3; equal sums fall back to the descending label.
        return std::pair{group.busbars.size() + group.switches.size(),
                         group.busbars.empty() ? std::string{} : group.busbars.front()->node->label};
    };
    return key(a) > key(b);
}

}  // namespace

std::vector<ConnectionGroup> build_connection_groups(Psd const& psd, EvaSubstation const& substation) {
    std::vector<ConnectionGroup> groups;
    // A copy, because the walk empties it and the feeder check below needs the full list.
    std::vector<PsdSwitch const*> unvisited = substation.psd_switches;
    while (!unvisited.empty()) groups.push_back(collect_group(psd, unvisited));

    for (PsdFeeder const* feeder : substation.psd_feeders) {
        auto const at_feeder = [&](PsdSwitch const* s) { return touches(*s->branch, feeder->node_id); };
        if (std::ranges::none_of(substation.psd_switches, at_feeder)) groups.emplace_back().feeders.push_back(feeder);
    }
    std::ranges::stable_sort(groups, comes_before);
    return groups;
}

}  // namespace qxeva
