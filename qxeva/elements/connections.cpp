/*
 * Gathers two kinds of evidence that elements are connected. One compares phasors measured in the
 * same state, with a tolerance built from their uncertainties and from the time by which their
 * samples may be apart. The other searches the substation's connection groups, takes the first
 * that links the two objects, and reads the normal position of its single breaker. The two paths
 * are independent, and neither changes its inputs.
 */
#include "elements/connections.hpp"

#include <algorithm>
#include <cmath>

#include "frame/messages.hpp"

namespace qxeva {
namespace {

/// The acquisition units of this recorder model sample independently, up to one interval apart.
bool has_independent_units(QueuedFile const* record) {
    return record && record->device && record->device->transients_recorder_function &&
           record->device->model.find("K207") != std::string::npos;
}

/// The key of such a channel starts with the number of its acquisition unit.
bool same_acquisition_unit(Channel const& a, Channel const& b) {
    constexpr auto kUnitAndNumber = PsdChannelKeyType::kKadelDauAndAnalogNumber;
    return a.owner_record == b.owner_record && a.key_type == kUnitAndNumber && b.key_type == kUnitAndNumber &&
           a.key_id.substr(0, 1) == b.key_id.substr(0, 1);
}

/// By how many seconds the samples of two channels may be apart; nothing when that is not known.
std::optional<double> sampling_offset(Channel const& a, Channel const& b) {
    bool const a_independent = has_independent_units(a.owner_record);
    bool const b_independent = has_independent_units(b.owner_record);
    // Two recorders without independent units count as simultaneous, even if they are different
    // ones, and so do two channels of one acquisition unit.
    if (a_independent == b_independent && (!a_independent || same_acquisition_unit(a, b))) return 0.0;
    if (!a.owner_record || !(a.owner_record->times.sample_interval > 0)) return std::nullopt;

    double const a_offset = a_independent ? a.owner_record->times.sample_interval : 0.0;
    double const b_offset = b_independent ? b.owner_record->times.sample_interval : 0.0;
    // With intervals of 1 ms, two units of one record are at most 1 ms apart, but units of two
    // such records may add up to 2 ms.
    double const offset = a.owner_record == b.owner_record ? std::max(a_offset, b_offset) : a_offset + b_offset;
    return std::isfinite(offset) ? std::optional{offset} : std::nullopt;
}

bool lists(ConnectionGroup const& group, ElementHead object) {
    auto const has_the_id = [&](PsdNodeElement const* element) { return element->node_id == object.object_id; };
    if (object.object_type == PsdObjectType::kBusbar) return std::ranges::any_of(group.busbars, has_the_id);
    return object.object_type == PsdObjectType::kFeeder && std::ranges::any_of(group.feeders, has_the_id);
}

bool earths(PsdBranch const& branch, std::uint32_t busbar_id) {
    auto const is_ground = [](PsdNode const* node) { return node && node->name == kPsdGroundNodeName; };
    return (branch.node1_id == busbar_id && is_ground(branch.node2)) ||
           (branch.node2_id == busbar_id && is_ground(branch.node1));
}

/// True when the group lists `element` and leads from it to `other`.
bool leads_to(ConnectionGroup const& group, ElementHead element, ElementHead other) {
    // `lists` knows busbars and feeders, so `kGroundNode` and `kFarEndNode` fail here as
    // `element`. The caller therefore tries both orders.
    if (!lists(group, element)) return false;
    if (other == kFarEndNode) return element.object_type == PsdObjectType::kFeeder;
    if (other != kGroundNode) return lists(group, other);
    // A group with feeders does not count as an earth connection, even if one of its switches
    // earths the busbar.
    return element.object_type == PsdObjectType::kBusbar && group.feeders.empty() &&
           std::ranges::any_of(group.switches,
                               [&](PsdSwitch const* s) { return earths(*s->branch, element.object_id); });
}

/// The group's circuit breaker or shunt breaker, if it has exactly one.
PsdSwitch const* only_breaker(ConnectionGroup const& group) {
    PsdSwitch const* found = nullptr;
    for (PsdSwitch const* candidate : group.switches) {
        PsdBranch const& branch = *candidate->branch;
        if (branch.branch_kind != PsdBranchKind::kSwitch) continue;
        if (branch.switch_type() != PsdSwitchType::kCircuitBreaker && branch.switch_type() != PsdSwitchType::kShunter) {
            continue;
        }
        // A second breaker makes the choice ambiguous and gives the same null as having none.
        if (found) return nullptr;
        found = candidate;
    }
    return found;
}

Connection connection_through(EvaSubstation const& substation, ConnectionGroup const& group) {
    PsdSwitch const* breaker = only_breaker(group);
    if (!breaker) return {};
    QX_TRACE(3, "One %s circuit breaker found\n",
             breaker->branch->switch_type() == PsdSwitchType::kShunter ? "shunt" : "series");
    Connection connection;
    connection.switchgear_index = substation_switchgear_index(substation, {PsdObjectType::kSwitch, breaker->branch_id});
    // A normally open breaker settles the status whatever else the group holds. A normally closed
    // one does so only as the sole switch: with a disconnector beside it the size is 2, and the
    // status stays unknown.
    if (breaker->normally_open) {
        connection.status = ConnectionStatus::kOpen;
    } else if (breaker->normally_closed && group.switches.size() == 1) {
        connection.status = ConnectionStatus::kClosed;
    }
    return connection;
}

std::string trace_name(ElementHead object) {
    return '(' + std::to_string(to_underlying(object.object_type)) + ',' +
           std::to_string(static_cast<std::int32_t>(object.object_id)) + ')';
}

}  // namespace

Component const* own_measurement(ComponentList const& list, ComponentKind kind, ComponentPhase phase) {
    // Passes over inherited copies to reach a later own entry, where `component_find` would stop
    // at the first match. A residual phase is not mapped to the neutral here.
    auto const found = std::ranges::find_if(list.components, [&](Component const& component) {
        return component.kind == kind && component.phase == phase && component.is_main_phasor() &&
               component.is_own_measurement();
    });
    return found == list.components.end() ? nullptr : &*found;
}

bool phasors_similar(AnalysisContext const& context, StateIndex state, Component const& first,
                     Component const& second) {
    // Without a channel on both sides there is no timing to compare, and the uncertainties alone
    // decide.
    auto const offset = first.channel && second.channel ? sampling_offset(*first.channel, *second.channel) : 0.0;
    if (!offset) return false;
    double const angle = angular_frequency(context.system_state(state).mean_frequency()) * *offset;
    // A time shift turns a phasor by `angle`, which moves its tip by at most the angle times its
    // length. At 50 Hz and 1 ms the angle is 0.314, so amplitudes of 100 with uncertainties of 1
    // each give a band of 33.4.
    double const band =
        first.uncertainty + second.uncertainty + angle * std::max(first.phasor().abs(), second.phasor().abs());
    return (first.phasor() - second.phasor()).abs() <= band;
}

bool voltages_similar(AnalysisContext const& context, StateIndex state, ComponentList const& first,
                      ComponentList const& second, ComponentKind kind, ComponentPhase phase) {
    Component const* a = own_measurement(first, kind, phase);
    Component const* b = own_measurement(second, kind, phase);
    // The null tests come first, so a missing measurement is traced as different.
    bool const similar = a && b && phasors_similar(context, state, *a, *b);
    QX_TRACE(2, " Voltages on phase L%u are %s\n", to_underlying(phase), similar ? "similar" : "different");
    return similar;
}

std::optional<Connection> eva_find_connection(EvaSubstation const& substation, ElementHead first, ElementHead second) {
    QX_TRACE(3, "eva_find_connection() between %s and %s\n", trace_name(first).c_str(), trace_name(second).c_str());
    for (ConnectionGroup const& group : substation.groups) {
        // The first match ends the search even if its status is unknown. An unknown status thus
        // means a group without a clear answer, and an empty optional means no group at all.
        if (leads_to(group, first, second) || leads_to(group, second, first)) {
            return connection_through(substation, group);
        }
    }
    QX_TRACE(3, "no connection group includes both %s and %s\n", trace_name(first).c_str(), trace_name(second).c_str());
    return std::nullopt;
}

int substation_switchgear_index(EvaSubstation const& substation, ElementHead head) {
    // The result is a position in the vector, so it holds only while the entries keep their order.
    auto const found = std::ranges::find(substation.switchgear, head, &EvaSwitchgear::head);
    return found == substation.switchgear.end() ? -1 : static_cast<int>(found - substation.switchgear.begin());
}

}  // namespace qxeva
