/*
 * Splits the measured prefault load among the branches of a feeder in two steps. First the rated
 * powers are gathered by node, totalled over the tree and added to the branches as fractions of
 * that total. Then the fractions are multiplied by the measured power and turned into admittances,
 * so the steps must run in this order.
 */
#include "mvfl/load_distribution.hpp"

#include <unordered_map>
#include <vector>

namespace qxeva {
namespace {

/// The status of a load that takes part in no computation.
constexpr int kLoadLeftOut = 2;

struct RatedPower {
    double active = 0.0;
    double reactive = 0.0;

    void add(double more_active, double more_reactive) {
        active += more_active;
        reactive += more_reactive;
    }
};

using PowerByNode = std::unordered_map<std::uint32_t, RatedPower>;

PowerByNode rated_power_by_node(std::vector<DynamicLoad> const& loads) {
    PowerByNode power;
    for (DynamicLoad const& load : loads) {
        if (load.load_type == kLoadLeftOut) continue;
        power[load.node1].add(load.active_power, load.reactive_power);
        // A load between two nodes is entered in full at both.
        if (load.node2 != load.node1) power[load.node2].add(load.active_power, load.reactive_power);
    }
    return power;
}

// Only nodes of the tree count, so loads that are cut off from the root do not shrink the shares
// of the others.
RatedPower mvfl_sum_loads(FeederTree const& tree, PowerByNode const& power) {
    RatedPower total;
    for (std::uint32_t const node : tree.nodes()) {
        if (auto const here = power.find(node); here != power.end()) {
            total.add(here->second.active, here->second.reactive);
        }
    }
    return total;
}

/// Hangs the load of `node` on `carrier`, and goes on behind it.
void mvfl_distribute_loads(FeederTree const& tree, PowerByNode const& power, RatedPower const& total,
                           std::uint32_t node, DynamicBranch& carrier) {
    if (auto const here = power.find(node); here != power.end()) {
        carrier.flags |= SectionFlags::kLoaded;
        // Both totals are divisors below. Rated active powers of 30 and 10 give shares of 0.75 and
        // 0.25, which add up where several nodes have the same carrier.
        if (total.active != 0.0 && total.reactive != 0.0) {
            carrier.load_active_power += here->second.active / total.active;
            carrier.load_reactive_power += here->second.reactive / total.reactive;
        }
    }
    for (DynamicBranch* const child : tree.children(node)) {
        // Across a switch the carrier stays the same, so a load right behind it goes to the branch
        // before the switch.
        mvfl_distribute_loads(tree, power, total, other_end(*child, node), is_switch(*child) ? carrier : *child);
    }
}

}  // namespace

void mvfl_connect_loads_to_sections(DynamicFeederDescription& feeder, FeederTree const& tree, DynamicBranch& head) {
    PowerByNode const power = rated_power_by_node(feeder.loads);
    mvfl_distribute_loads(tree, power, mvfl_sum_loads(tree, power), head.start_node, head);
}

bool mvfl_compute_load_admittances(DynamicFeederDescription& feeder, DynamicBranch& head, LinePoint const& prefault) {
    LinePoint const components = to_sequence(prefault);
    Complex const v1 = components.voltages[kPositiveSequence];
    Complex const power = v1 * components.currents[kPositiveSequence].conj();
    bool const usable = v1.abs() > kNegligibleModulus;

    auto const complete = [&](DynamicBranch& branch) {
        branch.reference_voltage = v1;
        if (!usable) return;
        Complex const share{power.re * branch.load_active_power, power.im * branch.load_reactive_power};
        // From S = V conj(Y V) follows Y = conj(S) / |V|²: a share of 200 + j100 at 100 V gives
        // 0.02 - j0.01.
        branch.load_admittance = share.conj() / v1.norm();
    };
    complete(head);
    for (DynamicBranch& branch : feeder.branches) complete(branch);
    return usable;
}

}  // namespace qxeva
