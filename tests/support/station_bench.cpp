/*
 * Builds a station description together with ready-made phasors and contacts, so that the analysis
 * can be run without any record files. The constructor fixes the number of system states; nodes,
 * branches and elements are then added by name, and measurements are attached to these names with
 * one value per state. `analyse` registers the elements and evaluates them, after which `feeder`
 * gives access to a registered feeder. Elements have to exist before they are measured, because a
 * channel looks up its object at once.
 */
#include "support/station_bench.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "eva/analysis_driver.hpp"
#include "eva/registration.hpp"
#include "psd/lookup.hpp"

namespace qxeva::test {
namespace {

constexpr float kFrequency = 50;
constexpr double kOmega = angular_frequency(kFrequency);

// The id is the element's position in the table, counted from 1. Name and label are the same.
template <typename Record>
Record& append_named(PsdTable<Record>& table, std::string const& name) {
    Record record;
    record.id = static_cast<std::uint32_t>(table.size() + 1);
    record.name = name;
    record.label = name;
    return table.append(std::move(record));
}

// Turns the node into one of the given kind and ties the new element to it by both id and address.
template <typename Element>
Element& append_on(PsdTable<Element>& table, PsdNode& node, PsdNodeKind kind) {
    node.node_kind = kind;
    Element element;
    element.node_id = node.id;
    element.node = &node;
    return table.append(element);
}

// The counterpart for elements on a branch, whose kind `add_branch` has already set.
template <typename Element>
Element& append_on(PsdTable<Element>& table, PsdBranch const& branch) {
    Element element;
    element.branch_id = branch.id;
    element.branch = &branch;
    return table.append(element);
}

}  // namespace

StationBench::StationBench(int states, float nominal_voltage, GroundingMode grounding) {
    PsdNetwork& network = append_named(psd.networks, "Grid");
    network.nominal_voltage = nominal_voltage;
    network.nominal_frequency = kFrequency;
    network.grounding_mode = grounding;
    PsdDevice& recorder = append_named(psd.devices, "Recorder");
    recorder.station = &append_named(psd.stations, "North");

    // The states follow each other without gaps, state k lasting from k to k + 1 times
    // `kStateDuration`.
    for (int state = 0; state < states; ++state) {
        preprocessed.system_states.push_back(
            {state * kStateDuration, (state + 1) * kStateDuration, kFrequency, kFrequency});
        // The record has the same states as the system, so the mapping is the identity.
        record.system_to_record_state.push_back(state);
    }
    record.device = &recorder;
    record.times.last_sample_time = states * kStateDuration;
    // Only the address is stored, so channels added to `record` later are seen by the analysis
    // too.
    preprocessed.usable_records.push_back(&record);
}

// Gives the known node or creates a plain one, so calling it again with the same name makes no
// duplicate. `edit` turns the lookup's read-only result into one that can be changed.
PsdNode& StationBench::node(std::string const& name) {
    if (PsdNode const* const known = PsdFindNodeByName(psd, name)) return psd.nodes.edit(*known);
    PsdNode& created = append_named(psd.nodes, name);
    created.node_kind = PsdNodeKind::kNode;
    created.network = &psd.networks[0];
    created.station = &psd.stations[0];
    return created;
}

// End nodes that are not known yet come into being here.
PsdBranch& StationBench::add_branch(std::string const& name, PsdBranchKind kind, std::string const& from,
                                    std::string const& to) {
    PsdBranch& branch = append_named(psd.branches, name);
    branch.branch_kind = kind;
    branch.network = &psd.networks[0];
    branch.node1 = &node(from);
    branch.node2 = &node(to);
    branch.node1_id = branch.node1->id;
    branch.node2_id = branch.node2->id;
    return branch;
}

void StationBench::add_busbar(std::string const& name) { append_on(psd.busbars, node(name), PsdNodeKind::kBusbar); }

// The node is made first if need be; the type is kept as its subtype, the kind as feeder.
PsdFeeder& StationBench::add_feeder(std::string const& name, PsdFeederType type) {
    node(name).node_subtype = to_underlying(type);
    PsdFeeder& added = append_on(psd.feeders, node(name), PsdNodeKind::kFeeder);
    added.nominal_current = 400;
    added.fault_location_range = 60;
    return added;
}

PsdSwitch& StationBench::add_switch(std::string const& name, std::string const& from, std::string const& to,
                                    PsdSwitchType type) {
    PsdBranch& branch = add_branch(name, PsdBranchKind::kSwitch, from, to);
    branch.branch_subtype = to_underlying(type);
    branch.station = &psd.stations[0];
    PsdSwitch& added = append_on(psd.switches, branch);
    added.nominal_current = 400;
    return added;
}

PsdLineSection& StationBench::add_section(std::string const& from, std::string const& to, float km) {
    // The branch is named after its ends, "A-B" for A and B, and that is the name under which it
    // can be found.
    PsdLineSection& section =
        append_on(psd.line_sections, add_branch(from + "-" + to, PsdBranchKind::kLineSection, from, to));
    section.length = km;
    section.r1 = section.r2 = 0.03F;
    // Inductances per km are derived from reactances at 50 Hz: 0.3 Ohm / 314.16 gives about 0.955
    // mH, so z1 is 0.03 + j0.3 and z0 is 0.3 + j1.0 Ohm/km.
    section.l1 = section.l2 = static_cast<float>(0.3 / kOmega);
    section.r0 = 0.3F;
    section.l0 = static_cast<float>(1.0 / kOmega);
    return section;
}

// Finds out what the channel measures from the name alone. Nodes are tried before branches, so a
// node wins if both bear the name; any node that is not a busbar counts as a feeder, any branch as
// a switch, and an unknown name falls back to the recorder itself.
void StationBench::attach(Channel& channel, std::string const& element) const {
    channel.label = element;
    channel.device_name = record.device->name;
    // The channel is already in the record when this runs, so the count includes it and the first
    // key is "1".
    channel.key_id = std::to_string(record.analog_channels.size() + record.binary_channels.size());
    if (PsdNode const* const measured = PsdFindNodeByName(psd, element)) {
        channel.measured_object_type =
            measured->node_kind == PsdNodeKind::kBusbar ? PsdObjectType::kBusbar : PsdObjectType::kFeeder;
        channel.measured_object_id = measured->id;
    } else if (PsdBranch const* const branch = PsdFindBranchByName(psd, element)) {
        channel.measured_object_type = PsdObjectType::kSwitch;
        channel.measured_object_id = branch->id;
    } else {
        channel.measured_object_type = PsdObjectType::kDevice;
        channel.measured_object_id = record.device->id;
    }
}

// Takes one RMS phasor per system state, in their order. The components hold peak values while the
// summary holds the RMS value: 100 becomes a peak of 141.4 with an error of 0.005 * 141.4 + 0.1,
// about 0.81.
AnalogChannel& StationBench::measure(std::string const& element, PsdQuantity quantity, PsdPhase phase,
                                     std::vector<Complex> const& rms) {
    std::vector<ChannelStateSummary> summaries;
    std::vector<std::vector<PhasorComponent>> terms;
    for (Complex const value : rms) {
        Complex const peak = kSqrt2 * value;
        summaries.push_back({.phasor_kind = PhasorKind::kPlain,
                             .rms_valid = true,
                             .rms = static_cast<float>(value.abs()),
                             .amplitude_error = static_cast<float>(0.005 * peak.abs() + 0.1)});
        terms.push_back({{.kind = SignalTerm::kSinusoid,
                          .harmonic = 1,
                          .omega = static_cast<float>(kOmega),
                          .re = static_cast<float>(peak.re),
                          .im = static_cast<float>(peak.im)}});
    }
    AnalogChannel& channel = record.analog_channels.emplace_back();
    attach(channel, element);
    channel.quantity = quantity;
    channel.phase = phase;
    channel.scaled = true;
    channel.factor_f32 = 0.1F;
    channel.state_summaries = std::move(summaries);
    channel.phasor_components = std::move(terms);
    return channel;
}

void StationBench::measure_phases(std::string const& element, PsdQuantity quantity, std::vector<CVec3> const& rms) {
    for (PsdPhase const phase : {PsdPhase::kL1, PsdPhase::kL2, PsdPhase::kL3}) {
        std::vector<Complex> values(rms.size());
        // Picks one phase out of each state's triple. This relies on the phases L1 to L3 being
        // numbered 1 to 3.
        std::ranges::transform(rms, values.begin(),
                               [&](CVec3 const& state) { return state[to_underlying(phase) - 1]; });
        measure(element, quantity, phase, values);
    }
}

void StationBench::measure_voltages(std::string const& element, std::vector<CVec3> const& rms) {
    measure_phases(element, PsdQuantity::kVoltage, rms);
}
void StationBench::measure_currents(std::string const& element, std::vector<CVec3> const& rms) {
    measure_phases(element, PsdQuantity::kCurrent, rms);
}

void StationBench::measure(std::string const& feeder, std::vector<Terminal> const& terminals) {
    // The same buffer serves the voltages and then the currents, which is possible because the
    // channels take copies of the values.
    std::vector<CVec3> values(terminals.size());
    std::ranges::transform(terminals, values.begin(), &Terminal::voltages);
    measure_voltages(feeder, values);
    std::ranges::transform(terminals, values.begin(), &Terminal::currents);
    measure_currents(feeder, values);
}

// Joins equal neighbouring values into one stretch: 0, 0, 1 gives a 0 lasting two states and a 1
// lasting one, which starts with the third state. There must not be more values than system
// states.
BinaryChannel& StationBench::add_contact(std::string const& element, PsdBinarySignal signal,
                                         std::vector<int> const& values) {
    std::vector<BinaryState> stretches;
    for (std::size_t state = 0; state < values.size(); ++state) {
        // The first state always opens a stretch, so `back` below has something to refer to.
        if (state == 0 || values[state] != values[state - 1]) {
            stretches.push_back({.start_time = static_cast<float>(preprocessed.system_states[state].t1),
                                 .value = static_cast<std::uint8_t>(values[state])});
        }
        stretches.back().duration += static_cast<float>(kStateDuration);
    }
    BinaryChannel& channel = record.binary_channels.emplace_back();
    attach(channel, element);
    channel.information_code = signal;
    channel.raw_changes = std::move(stretches);
    return channel;
}

Status StationBench::register_elements() { return register_usable_data(context, elements); }

// Registration fills the `elements` that the diagnostic works on; if it fails, its status is
// returned and nothing is evaluated.
Status StationBench::analyse() {
    if (Status const status = register_elements(); status != kOk) return status;
    return eva_run_diagnostic(context, queue, elements, results, monitor_events);
}

// Searches the registered elements, not the description, so it throws for a feeder that was added
// but not registered yet.
EvaFeeder& StationBench::feeder(std::string const& name) {
    auto const found = std::ranges::find(elements.feeders, name, &EvaFeeder::name);
    if (found == elements.feeders.end()) throw std::out_of_range{"no feeder " + name};
    return *found;
}

}  // namespace qxeva::test
