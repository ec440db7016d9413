/*
 * Builds the element model in four steps that depend on their order: elements are created from the
 * measured channels, sorted and given their states, filled with measurements, and finally linked
 * and supplied with inherited voltages state by state. A station and a network together form the
 * site by which elements are gathered into substations. The lists own the elements, while the
 * substations hold plain pointers into them, so these pointers are taken after the last append and
 * sort. A failure while a feeder is registered ends the process early.
 */
#include "eva/registration.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "eva/breaker_pairs.hpp"
#include "eva/connection_analysis.hpp"
#include "eva/connection_groups.hpp"
#include "eva/feeder_registration.hpp"
#include "eva/global_channels.hpp"
#include "eva/measurement_dispatch.hpp"
#include "eva/voltage_inheritance.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"

namespace qxeva {
namespace {

constexpr std::size_t kMaxContextNameLength = 40;

/// One voltage level of one station.
struct Site {
    PsdStation const* station = nullptr;
    PsdNetwork const* network = nullptr;

    // Compares addresses, so two stations or networks with equal labels remain different sites.
    bool operator==(Site const&) const = default;
    [[nodiscard]] bool is_substation() const { return station && network; }
};

Site site_of(PsdNodeElement const& element) { return {element.node->station, element.node->network}; }
Site site_of(PsdBranchElement const& element) { return {element.branch->station, element.branch->network}; }
Site site_of(EvaFeeder const& feeder) { return site_of(*feeder.psd_feeder); }
Site site_of(EvaBusbar const& busbar) { return site_of(*busbar.psd_busbar); }
Site site_of(EvaSwitchgear const& switchgear) { return site_of(*switchgear.psd_switch); }
Site site_of(EvaSubstation const& substation) { return {substation.station, substation.network}; }

// The first object that is set decides, in the order busbar, feeder, switch. A channel with none
// of them gives an empty site, which is_substation() turns down.
Site site_of(Channel const& channel) {
    if (channel.object_busbar) return site_of(*channel.object_busbar);
    if (channel.object_feeder) return site_of(*channel.object_feeder);
    return channel.object_switch ? site_of(*channel.object_switch) : Site{};
}

// The pointers lead into the range itself and break when it grows or is sorted, so call this for
// the model's own lists only once they have their final order.
template <typename Range>
auto all_at(Range& range, Site site) {
    std::vector<decltype(&*range.begin())> found;
    for (auto& element : range) {
        if (site_of(element) == site) found.push_back(&element);
    }
    return found;
}

template <typename Range>
bool any_at(Range const& range, Site site) {
    return std::ranges::any_of(range, [&](auto const& element) { return site_of(element) == site; });
}

void register_substations(Psd const& psd, EvaElements& elements) {
    for (auto const& channel : elements.global_channels) {
        Site const site = site_of(*channel);
        // The first channel at a site creates its substation and later ones find it: five channels
        // on two sites give two substations. Channels without a complete site are passed over.
        if (!site.is_substation() || any_at(elements.substations, site)) continue;
        EvaSubstation& substation = elements.substations.emplace_back();
        substation.station = site.station;
        substation.network = site.network;
        substation.name = site.station->label;
        substation.network_name = site.network->label;
        substation.nominal_voltage = site.network->nominal_voltage;
        substation.nominal_frequency = site.network->nominal_frequency;
        // These three lists come from the description and so include objects that have no
        // channels; the lists of registered elements follow in prepare_model().
        substation.psd_busbars = all_at(psd.busbars, site);
        substation.psd_feeders = all_at(psd.feeders, site);
        substation.psd_switches = all_at(psd.switches, site);
    }
    QX_TRACE(2, "%zu substations have been registered\n", elements.substations.size());
}

/// Appends an element that takes its identity from a node or a branch.
template <typename Element, typename NodeOrBranch>
Element& add_element(std::vector<Element>& list, PsdObjectType type, NodeOrBranch const& described) {
    // The reference holds until the next append to the same list, so the callers finish filling
    // the element before they add another.
    Element& element = list.emplace_back();
    element.head = {type, described.id};
    element.name = described.label;
    element.nominal_frequency = described.network->nominal_frequency;
    element.nominal_voltage = described.network->nominal_voltage;
    return element;
}

// The feeder is in the list before its details are registered, so it stays there, incomplete, if
// this returns an error.
Status add_feeder(AnalysisContext const& context, PsdFeeder const& described, EvaElements& elements) {
    EvaFeeder& feeder = add_element(elements.feeders, PsdObjectType::kFeeder, *described.node);
    feeder.psd_feeder = &described;
    QX_TRACE(3, "Registering feeder %s\n", feeder.name.c_str());
    return register_feeder(context, feeder);
}

void add_busbar(Psd const& psd, PsdBusbar const& described, char const* remark, EvaElements& elements) {
    EvaBusbar& busbar = add_element(elements.busbars, PsdObjectType::kBusbar, *described.node);
    busbar.psd_busbar = &described;
    busbar.grounding_mode = described.node->network->grounding_mode;
    // The first shunter that touches the busbar's node is taken, in the order of the description;
    // without one the field keeps its default.
    auto const shunt = std::find_if(psd.switches.begin(), psd.switches.end(), [&](PsdSwitch const& s) {
        return s.branch->switch_type() == PsdSwitchType::kShunter && touches(*s.branch, described.node_id);
    });
    if (shunt != psd.switches.end()) busbar.shunt_breaker = &*shunt;
    QX_TRACE(3, "Registering busbar %s%s\n", busbar.name.c_str(), remark);
}

void add_switchgear(PsdSwitch const& described, EvaElements& elements) {
    // Switches of other types get no element, even if channels are registered on them.
    PsdSwitchType const type = described.branch->switch_type();
    if (type != PsdSwitchType::kCircuitBreaker && type != PsdSwitchType::kShunter) return;
    EvaSwitchgear& switchgear = add_element(elements.switchgear, PsdObjectType::kSwitch, *described.branch);
    switchgear.psd_switch = &described;
    switchgear.nominal_current = described.nominal_current;
    switchgear.switch_type = type;
    switchgear.normally_open = described.normally_open;
    switchgear.normally_closed = described.normally_closed;
    QX_TRACE(3, "Registering switch %s\n", switchgear.name.c_str());
}

/// A busbar without channels still passes voltages from one feeder to the next.
void add_unmeasured_busbars(Psd const& psd, EvaElements& elements) {
    for (PsdBusbar const& described : psd.busbars) {
        Site const site = site_of(described);
        // The busbar is of use only where a feeder is registered, hence this must run after the
        // loop over the channels.
        if (!site.is_substation() || !any_at(elements.feeders, site)) continue;
        // Recognised by the address of its description, so a busbar that already came in through a
        // channel is not added twice.
        if (std::ranges::find(elements.busbars, &described, &EvaBusbar::psd_busbar) != elements.busbars.end()) continue;
        add_busbar(psd, described, " (no measurements)", elements);
    }
}

// The global channels have to be registered first, because the substations and the measured
// elements are both derived from that list.
Status register_elements(AnalysisContext const& context, EvaElements& elements) {
    register_global_channels(context, elements);
    trace_flush();

    MessageContext const step{"Elements", tracing(3)};
    register_substations(context.psd, elements);
    for (auto const& channel : elements.global_channels) {
        // Several channels may belong to one element; the one marked as first creates it, which
        // keeps the lists free of duplicates.
        if (!channel->first_of_element) continue;
        if (channel->object_feeder) {
            if (Status const status = add_feeder(context, *channel->object_feeder, elements); status != kOk)
                return status;
        }
        if (channel->object_busbar) add_busbar(context.psd, *channel->object_busbar, "", elements);
        if (channel->object_switch) add_switchgear(*channel->object_switch, elements);
    }
    add_unmeasured_busbars(context.psd, elements);
    QX_TRACE(2, "%zu eva feeders have been registered.\n", elements.feeders.size());
    QX_TRACE(2, "%zu eva busbars have been registered.\n", elements.busbars.size());
    QX_TRACE(2, "%zu eva switches have been registered.\n", elements.switchgear.size());
    return kOk;
}

// The sort is stable, so elements with equal names keep the order in which they were registered.
template <typename Element>
void sort_by_name(std::vector<Element>& list) {
    std::ranges::stable_sort(list, [](auto const& a, auto const& b) { return str_case_compare(a.name, b.name) < 0; });
}

template <typename Element>
void prepare_states(std::vector<Element>& list, char const* plural, std::size_t state_count) {
    sort_by_name(list);
    // Serves the trace alone: 10 elements of 2048 bytes each, states included, are shown as 20
    // kbytes, and fractions are dropped.
    std::size_t const bytes_each =
        sizeof(Element) + state_count * sizeof(typename decltype(Element::states)::value_type);
    QX_TRACE(3, "Preparing %zu %s (%zu kbytes)\n", list.size(), plural, list.size() * bytes_each / 1024);
    for (Element& element : list) element.states.resize(state_count);
}

/// From here on no element moves, so the substations may point at them.
void prepare_model(AnalysisContext const& context, EvaElements& elements) {
    MessageContext const step{"EvaElementAllocation", tracing(3)};
    std::size_t const state_count = context.preprocessed.system_states.size();
    prepare_states(elements.feeders, "feeders", state_count);
    prepare_states(elements.busbars, "busbars", state_count);
    prepare_states(elements.switchgear, "switches", state_count);
    sort_by_name(elements.substations);
    QX_TRACE(3, "Preparing %zu substations\n", elements.substations.size());

    for (std::size_t i = 0; i < elements.substations.size(); ++i) {
        EvaSubstation& substation = elements.substations[i];
        QX_TRACE(4, "Substation %zu (%s)\n", i + 1, substation.name.c_str());
        substation.groups = build_connection_groups(context.psd, substation);
        substation.states.resize(state_count);
        // The pointers follow the sorted lists. The position of a feeder or busbar here is also
        // its index in the link tables of the substation's states, so these lists must not be
        // reordered later.
        substation.feeders = all_at(elements.feeders, site_of(substation));
        substation.busbars = all_at(elements.busbars, site_of(substation));
        substation.switchgear = all_at(elements.switchgear, site_of(substation));
        QX_TRACE(4, "  %zu feeders\n  %zu busbars\n  %zu switches\n", substation.feeders.size(),
                 substation.busbars.size(), substation.switchgear.size());
    }
}

void transfer_measurements(AnalysisContext const& context, EvaElements& elements) {
    QX_TRACE(1, "Transfer measurements\n");
    trace_flush();
    ConnectionAnalysis connections{context};
    for (StateIndex state = 0; state < context.state_count(); ++state) {
        MessageContext const in_state{str_printf("State%d", state + 1)};
        SystemState const& times = context.system_state(state);
        // Merely reports a long state and changes no times. With a transition span of 0.1 s, a
        // state from 1.0 s to 1.25 s is traced because 1.1 is less than 1.25.
        if (times.t1 + context.options.eva.BinaryTransitionTimeSpan < times.t2) {
            QX_TRACE(2, "Time span has been increased to %g s on state #%d\n", times.duration(), state + 1);
        }
        for (std::size_t i = 0; i < elements.substations.size(); ++i) {
            EvaSubstation& substation = elements.substations[i];
            MessageContext const in_substation{
                cut(str_printf("S%zu-%s", i + 1, substation.name.c_str()), kMaxContextNameLength)};
            // Connections come first, so that the links of this state are in place when voltages
            // are passed from one element to another.
            connections.analyze_connections(substation, state);
            inherit_measurements(substation, state);
        }
    }
}

}  // namespace

Status register_usable_data(AnalysisContext const& context, EvaElements& elements) {
    msg_progress(transl_expand("{|Preparing data...|}"));
    // Starts from an empty model, since the steps below append and would otherwise add to the
    // elements of an earlier run.
    elements = {};
    if (Status const status = register_elements(context, elements); status != kOk) return status;
    prepare_model(context, elements);
    // Needs the states that prepare_model() has just created, as it fills the components of each
    // of them.
    dispatch_measurements(elements);
    transfer_measurements(context, elements);
    return kOk;
}

}  // namespace qxeva
