// The fields of each record of the binary description file, in their order. Reader and writer both follow these
// lists, so they cannot disagree.
//
// A `file` is called with numbers, flags, enumerations and links. Each takes its own size, a link the 4 bytes of an
// id, and starts at a multiple of that size; a record ends at a multiple of 4. Texts state their width.
#pragma once

#include <concepts>
#include <cstddef>
#include <type_traits>

#include "psd/records.hpp"

namespace qxeva::binary_layout {

inline constexpr std::size_t kName = kPsdNameLength + 1;
inline constexpr std::size_t kLabel = kPsdLabelLength + 1;
inline constexpr std::size_t kPath = kPsdPathLength + 1;

/// The reader's record, or the writer's constant one.
template <typename Given, typename Record>
concept Is = std::same_as<std::remove_const_t<Given>, Record>;

void head(auto& file, auto& record) {
    file(record.id);
    file.text(record.name, kName);
    file.text(record.label, kLabel);
}

/// The comment, those of the marks that this kind of record has, and the versions.
void bookkeeping(auto& file, auto& record, auto&... marks) {
    file.text(record.comment, kLabel);
    file(marks..., record.creation_version, record.update_version);
}

void bookkeeping_with_flags(auto& file, auto& r) { bookkeeping(file, r, r.conf_in_progress, r.flags); }
void full_bookkeeping(auto& file, auto& r) { bookkeeping(file, r, r.conf_in_progress, r.obsolete, r.flags); }

void channel_head(auto& file, auto& r) {
    file(r.id, r.key_type);
    file.text(r.key_id, kLabel);
    file.required(r.device);
    file.text(r.label, kLabel);
    file.text(r.original_label, kLabel);
    file(r.monitored_node, r.monitored_branch);
}

// Organisation

void fields(auto& file, Is<PsdConfigurationVersion> auto& r) {
    file(r.id);
    file.text(r.source_type, kName);
    file.text(r.source_label, kName);
    file.text(r.contents, kName);
    file.text(r.path_name, kPath);
    file(r.date_and_time);
    file.text(r.comment, kLabel);
}

void fields(auto& file, Is<PsdRegion> auto& r) { head(file, r); }

void fields(auto& file, Is<PsdSpot> auto& r) {
    head(file, r);
    file(r.region);
    for (auto& word : r.reserved) file(word);
}

void fields(auto& file, Is<PsdFamily> auto& r) {
    head(file, r);
    file(r.family_type);
    full_bookkeeping(file, r);
}

void fields(auto& file, Is<PsdRelationship> auto& r) {
    file(r.id);
    for (auto* reference : {&r.object1, &r.object2}) {
        file(reference->object_type, reference->resolved);
        file.target(*reference);
        file(reference->scope);
        file.align(4);
    }
    file(r.relationship_type, r.operation);
    full_bookkeeping(file, r);
}

void fields(auto& file, Is<PsdStation> auto& r) {
    head(file, r);
    file(r.region, r.spot, r.station_type);
    full_bookkeeping(file, r);
}

void fields(auto& file, Is<PsdBay> auto& r) {
    head(file, r);
    file(r.station, r.bay_type);
    full_bookkeeping(file, r);
}

void fields(auto& file, Is<PsdCubicle> auto& r) {
    head(file, r);
    file(r.station);
    bookkeeping(file, r, r.flags);
}

void fields(auto& file, Is<PsdLine> auto& r) {
    head(file, r);
    file(r.region);
    full_bookkeeping(file, r);
}

void fields(auto& file, Is<PsdNetwork> auto& r) {
    head(file, r);
    file(r.region, r.network_type, r.nominal_voltage);
    file.text(r.voltage_level, kName);
    file(r.operating_voltage, r.nominal_frequency, r.angle_reference, r.grounding_mode, r.load_connection_type,
         r.telecontrol_frequency);
    bookkeeping_with_flags(file, r);
}

// Topology

void fields(auto& file, Is<PsdNode> auto& r) {
    head(file, r);
    file(r.node_kind, r.node_subtype);
    file.required(r.network);
    file(r.station, r.bay, r.line, r.located, r.x, r.y);
    bookkeeping_with_flags(file, r);
}

void fields(auto& file, Is<PsdBranch> auto& r) {
    head(file, r);
    file(r.branch_kind, r.branch_subtype);
    file.id_and_link(r.node1_id, r.node1);
    file.id_and_link(r.node2_id, r.node2);
    file.required(r.network);
    file(r.station, r.bay, r.line);
    bookkeeping_with_flags(file, r);
}

void fields(auto& file, Is<PsdBusbar> auto& r) { file.own(r.node_id, r.node); }

void fields(auto& file, Is<PsdFeeder> auto& r) {
    file.own(r.node_id, r.node);
    file(r.nominal_current, r.maximum_load_current, r.strong_overcurrent_threshold, r.fault_location_range,
         r.nominal_3i0, r.grounding_r, r.grounding_x, r.auto_reclosing);
}

void fields(auto& file, Is<PsdSwitch> auto& r) {
    file.own(r.branch_id, r.branch);
    file(r.nominal_current);
    file.text(r.technology, kName);
    file.text(r.manufacturer, kName);
    file.text(r.model, kName);
    file(r.normally_open, r.normally_closed, r.telecontrol, r.three_poles_coupled, r.can_operate_single_pole);
    file(r.maximum_make_time, r.minimum_aux_closing_time, r.maximum_aux_closing_time, r.maximum_break_time,
         r.minimum_aux_opening_time, r.maximum_aux_opening_time, r.maximum_pole_discrepancy);
    file(r.maximum_breaking_current, r.maximum_making_current);
}

void fields(auto& file, Is<PsdLoad> auto& r) {
    file.own(r.branch_id, r.branch);
    file(r.status, r.nominal_voltage, r.active_power, r.reactive_power, r.load_code);
    file.text(r.load_category, kName);
}

void fields(auto& file, Is<PsdLineSection> auto& r) {
    file.own(r.branch_id, r.branch);
    file.text(r.technology_text, kName);
    file.text(r.geometry, kName);
    file(r.length, r.modal_transformation);
    file(r.r0, r.l0, r.g0, r.c0, r.r1, r.l1, r.g1, r.c1, r.r2, r.l2, r.g2, r.c2);
    file(r.nominal_current, r.maximum_load_current, r.backup_overload_factor, r.permanent_fault_rate,
         r.transient_fault_rate);
}

void fields(auto& file, Is<PsdSectionCoupling> auto& r) {
    head(file, r);
    file(r.branch1, r.branch2, r.reverse, r.r0m, r.l0m);
    bookkeeping_with_flags(file, r);
}

// Equipment

void fields(auto& file, Is<PsdDevice> auto& r) {
    head(file, r);
    file(r.key_type);
    file.text(r.key_id, kPath);
    file(r.station, r.bay, r.cubicle);
    file.text(r.profile, kLabel);
    file(r.device_type);
    file.text(r.main_function, kName);
    file.text(r.manufacturer, kName);
    file.text(r.model, kName);
    file(r.digital, r.transients_recorder_function, r.power_meter_function);
    file.text(r.comm_network_address, kLabel);
    file(r.sync_rate);
    file.text(r.sync_source, kName);
    file(r.sync_accuracy, r.monitored_node);
    bookkeeping_with_flags(file, r);
}

void fields(auto& file, Is<PsdAnalogChannel> auto& r) {
    channel_head(file, r);
    file(r.nominal_data_period, r.value_type, r.quantity, r.phase, r.base_frequency, r.harmonic, r.time_skew,
         r.scale_factor, r.discard, r.hide_to_normal_user, r.for_record_synchronisation);
    file.text(r.unit, kName);
    file(r.decimal_steps);
    bookkeeping(file, r, r.conf_in_progress);
}

void fields(auto& file, Is<PsdBinaryChannel> auto& r) {
    channel_head(file, r);
    file(r.monitored_device, r.value_type, r.binary_signal, r.phase, r.discard, r.invert, r.hide_to_normal_user);
    bookkeeping(file, r, r.conf_in_progress);
}

void record(auto& file, auto& r) {
    fields(file, r);
    file.align(4);
}

}  // namespace qxeva::binary_layout
