/*
 * Builds the description of a feeder for one state from the static network data. The positions
 * found by the topology scan are first indexed by node id, giving each node its branches and
 * loads. A depth-first walk from the root then copies what it reaches, follows closed branches,
 * and counts loops and further feeding points on the way. Open switches are recorded but not
 * crossed. The conversion functions at the end turn single network records into description
 * entries and work without the walk.
 */
#include "mvfl/dynamic_feeder_builder.hpp"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "frame/messages.hpp"
#include "mvfl/feeder_tree.hpp"
#include "mvfl/mvfl.hpp"
#include "mvfl/status_codes.hpp"
#include "psd/lookup.hpp"

namespace qxeva {
namespace {

void copy_switch(PsdSwitch const& source, SwitchPositions positions, DynamicBranch& branch) {
    branch.switch_type = source.branch->switch_type();
    // Inversion swaps the normal position: a normally open switch is open unless positions are
    // inverted, and a normally closed one is open only if they are.
    branch.open = source.normally_open != (positions == SwitchPositions::kInverted);
    branch.telecontrol = source.telecontrol;
}

void copy_line_section(PsdLineSection const& source, float cable_l0_factor, DynamicBranch& branch) {
    branch.technology = source.branch->line_technology();
    // Only the l0 of cables is scaled; the other line constants are taken over as they are.
    bool const cable = branch.technology == PsdLineTechnology::kThreePhaseCable ||
                       branch.technology == PsdLineTechnology::kSinglePhaseCable;
    branch.length = source.length;
    branch.r1 = source.r1;
    branch.l1 = source.l1;
    branch.g1 = source.g1;
    branch.c1 = source.c1;
    branch.r0 = source.r0;
    branch.l0 = cable ? source.l0 * cable_l0_factor : source.l0;
    branch.g0 = source.g0;
    branch.c0 = source.c0;
    branch.max_load_current = source.maximum_load_current;
    // Written as a negation so that NaN falls back to the nominal current as well as zero and
    // negative values.
    if (!(branch.max_load_current > 0.0F)) {
        branch.max_load_current = source.nominal_current;
        QX_TRACE(3, "Maximum load current is set to the nominal current (%g A)\n", branch.max_load_current);
    }
    branch.backup_overload_factor = source.backup_overload_factor;
    branch.permanent_fault_rate = source.permanent_fault_rate;
    branch.transient_fault_rate = source.transient_fault_rate;
}

/// The depth-first walk over what the topology scan found for a feeder.
class FeederBuilder {
public:
    FeederBuilder(Psd const& psd, EvaFeeder const& feeder, float cable_l0_factor, DynamicFeederDescription& description)
        : psd_{psd}, cable_l0_factor_{cable_l0_factor}, description_{description} {
        for (std::size_t const position : feeder.topo_nodes) {
            // The subscript creates the entry, and the later loops add branches and loads to the
            // same one.
            places_[psd.nodes[position].id].node = &psd.nodes[position];
        }
        for (std::size_t const position : feeder.topo_branches) {
            PsdBranch const& branch = psd.branches[position];
            // A branch is listed at both ends so that it can be found from either. An end that is
            // not among the feeder's nodes gets an entry whose node stays null, which the walk
            // recognises.
            for (std::uint32_t const end : {branch.node1_id, branch.node2_id}) places_[end].branches.push_back(&branch);
        }
        for (std::size_t const position : feeder.topo_loads) {
            PsdLoad const& load = psd.loads[position];
            // A load is listed at both ends too, and recorded_loads_ keeps it from being copied
            // twice.
            for (std::uint32_t const end : {load.branch->node1_id, load.branch->node2_id}) {
                places_[end].loads.push_back(&load);
            }
        }
    }

    // Keeps its own path instead of recursing: a node is entered by adding it to the path and left
    // by removing it. For a line of three nodes that makes two steps in and three out. Both counts
    // are only added to, so the caller sets their starting values.
    Status walk(std::uint32_t root, int& feeding_count, int& loop_count) {
        // A node takes two steps, one in and one out. The limit also bounds the depth of every later recursion.
        constexpr int kMaxSteps = 2000;

        describe(places_[root]);
        enter(places_[root]);
        for (int step = 0; step < kMaxSteps; ++step) {
            // Stays valid although the lookup of the far node may insert an entry, because an
            // unordered_map does not move its elements.
            Place& current = *path_.back();
            DynamicBranch const* const branch = record_branches_until_closed_one(current);
            if (!branch) {
                // The node is finished. Its predecessor continues at its own next_branch, and an
                // empty path means that the root is finished too.
                path_.pop_back();
                if (path_.empty()) return kOk;
                continue;
            }

            std::uint32_t const far_id = other_end(*branch, current.node->id);
            Place& far = places_[far_id];
            if (!far.node) {
                trace_printf(true, "Impossible to find one of the nodes (node_id=%u) of the branch %s \n", far_id,
                             branch->name.c_str());
                return kMvflNodeOutsideFeeder;
            }
            // The branch is recorded but not followed again. In a triangle R, A, B the branch from
            // B back to R counts one loop; R later finds it recorded, so it is not counted twice.
            if (far.described) {
                ++loop_count;
                continue;
            }
            describe(far);
            // Another busbar or feeder node is a second source. It is described but not entered,
            // which keeps the walk from running on into what lies behind it. A second branch to
            // the same node counts as a loop.
            if (far.node->node_kind == PsdNodeKind::kBusbar || far.node->node_kind == PsdNodeKind::kFeeder) {
                ++feeding_count;
            } else {
                enter(far);
            }
        }
        return kMvflFeederTooLarge;
    }

private:
    /// A node and what touches it.
    struct Place {
        PsdNode const* node = nullptr;  // null outside the feeder
        std::vector<PsdBranch const*> branches;
        std::vector<PsdLoad const*> loads;
        std::size_t next_branch = 0;
        bool described = false;
    };

    void describe(Place& place) {
        place.described = true;
        description_.nodes.push_back(dynamic_node_from_psd(*place.node));
    }

    // Loads are taken only from nodes that are entered, so those at a feeding point appear only if
    // their other end is entered.
    void enter(Place& place) {
        path_.push_back(&place);
        for (PsdLoad const* const load : place.loads) {
            if (recorded_loads_.insert(load).second) description_.loads.push_back(dynamic_load_from_psd(*load));
        }
    }

    /// Gives the branch to follow, or null when the node has no more.
    DynamicBranch const* record_branches_until_closed_one(Place& place) {
        // The path has length 1 only at the root, since a described node is never entered again.
        bool const at_root = path_.size() == 1;
        while (place.next_branch < place.branches.size()) {
            // The index moves on before the branch is examined and is kept in the place, so a
            // return to the node goes on with the branch after it.
            PsdBranch const& branch = *place.branches[place.next_branch++];
            bool const into_the_station = at_root && branch.station;
            // The station test comes first, so a branch skipped for that reason is not marked as
            // recorded.
            if (into_the_station || !recorded_branches_.insert(&branch).second) continue;
            description_.branches.push_back(dynamic_branch_from_section(psd_, branch, cable_l0_factor_));
            // An open switch stays in the description, but the loop goes on to the next branch.
            // What lies beyond is reached only by another way.
            if (!is_open_switch(description_.branches.back())) return &description_.branches.back();
        }
        return nullptr;
    }

    Psd const& psd_;
    float cable_l0_factor_;
    DynamicFeederDescription& description_;
    std::unordered_map<std::uint32_t, Place> places_;
    std::unordered_set<PsdBranch const*> recorded_branches_;
    std::unordered_set<PsdLoad const*> recorded_loads_;
    std::vector<Place*> path_;
};

// Multiplier for the zero-sequence inductance of cables, 20 by default. At the lower limit of 1
// the network data are used unchanged.
float cable_l0_factor(Configuration const& configuration) {
    constexpr float kDefault = 20.0F, kLeast = 1.0F, kMost = 100.0F;
    constexpr LookedUpKey kFactor{"MVFL", "FacteurRovet"};
    return configuration.GetIniFloatInRange(kFactor, kDefault, kLeast, kMost);
}

}  // namespace

DynamicNode dynamic_node_from_psd(PsdNode const& node) {
    // The values are given by position, so their order must match that of DynamicNode.
    return {node.id, node.name, node.label, node.node_kind, node.located, node.x, node.y};
}

DynamicLoad dynamic_load_from_psd(PsdLoad const& load) {
    constexpr std::size_t kMaxLoadTextLength = 33;

    PsdBranch const& branch = *load.branch;
    // Identity and end nodes come from the branch that carries the load, the electrical values
    // from the load record.
    return {.id = load.branch_id,
            .name = branch.name,
            .label = branch.label,
            .node1 = branch.node1_id,
            .node2 = branch.node2_id,
            .kind = branch.branch_kind,
            .load_type = load.status,
            .load_quantity = load.nominal_voltage,
            .active_power = load.active_power,
            .reactive_power = load.reactive_power,
            .load_number = load.load_code,
            .load_text = load.load_category.substr(0, kMaxLoadTextLength)};
}

DynamicBranch dynamic_branch_from_section(Psd const& psd, PsdBranch const& branch, float cable_l0_factor,
                                          SwitchPositions positions) {
    DynamicBranch result;
    result.id = branch.id;
    result.name = branch.name;
    result.label = branch.label;
    // Must be set before the tests below, which are asked about the result and not about the
    // source branch.
    result.kind = branch.branch_kind;
    result.start_node = branch.node1_id;
    result.end_node = branch.node2_id;

    // A lookup is made only in the table that fits the kind, so at most one of the two pointers is
    // set.
    auto const* const switch_data = is_switch(result) ? PsdFindSwitchById(psd, branch.id) : nullptr;
    auto const* const line_data = is_line_section(result) ? PsdFindLineSectionById(psd, branch.id) : nullptr;
    if (switch_data) {
        copy_switch(*switch_data, positions, result);
    } else if (line_data) {
        copy_line_section(*line_data, cable_l0_factor, result);
    } else if (is_switch(result) || is_line_section(result)) {
        // The branch is returned all the same, with its technical values left at their defaults.
        // The topology stays complete even where the data have gaps.
        trace_printf(true, "technological section associated to branch %s not found \n", branch.name.c_str());
    } else {
        trace_printf(true, "Section type not recognised (%d) for branch %s \n", to_underlying(result.kind),
                     branch.name.c_str());
    }
    return result;
}

Status eva_build_dynamic_feeder(AnalysisContext const& context, EvaFeeder& feeder, StateIndex state, int& feeding_count,
                                int& loop_count) {
    char const* const name = feeder.name.c_str();
    DynamicFeederDescription& description = feeder.states[state].dynamic_feeder;
    // Empties what an earlier build left, since the walk only appends.
    description = {};
    QX_TRACE(3,
             "Building dynamic description of feeder %s fron a static description with %zu nodes, %zu branches and %zu "
             "loads\n",
             name, feeder.topo_nodes.size(), feeder.topo_branches.size(), feeder.topo_loads.size());
    if (feeder.topo_nodes.size() < 3 || feeder.topo_branches.size() < 2) {
        trace_printf(true, "impossible to extract the dynamic description of feeder %s \n", name);
        return kMvflFeederTooSmall;
    }

    // Each branch is recorded at most once, so this capacity suffices and the pointers that the
    // walk gets into the vector stay valid.
    description.branches.reserve(feeder.topo_branches.size());
    FeederBuilder builder{context.psd, feeder, cable_l0_factor(context.configuration), description};
    // The first topology node is taken as the root, so the order of topo_nodes matters.
    Status const status = builder.walk(context.psd.nodes[feeder.topo_nodes.front()].id, feeding_count, loop_count);
    if (status == kMvflFeederTooLarge) {
        trace_printf(true, "Too many iterations to build the dynamic description of the feeder %s \n", name);
    }
    // The description keeps what was collected up to the failure, so callers must go by the
    // status.
    if (status != kOk) return status;

    // Only the root is left when none of its branches could be followed, for instance because all
    // are open switches or lead into the station.
    if (description.nodes.size() < 2) {
        trace_printf(true, "The dynamic description of the feeder %s contains less than 2 nodes\n", name);
        return kMvflTooFewNodes;
    }
    if (description.branches.empty()) {
        trace_printf(true, "The dynamic description of the feeder %s contains less than 1 branch\n", name);
        return kMvflNoBranch;
    }
    QX_TRACE(3, "Dynamic description of feeder %s has %zu nodes, %zu branches and %zu loads\n", name,
             description.nodes.size(), description.branches.size(), description.loads.size());
    return kOk;
}

}  // namespace qxeva
