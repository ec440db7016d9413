// The analog channels, and what they say of the place of their device, group or DAU in the network.
#pragma once

#include <cstdint>
#include <optional>

#include "kd_dat/configuration/channel_family.hpp"

namespace kd_dat {

extern ChannelFamily<AnalogChannelRecord> const kAnalogFamily;

/// The channels of a DAU (from 1), else of a group (from 1), else of the whole device.
struct ChannelScope {
    std::int16_t device_id;
    std::int16_t group_id = -1;
    std::int16_t dau_id = -1;
};

struct Assignment {
    std::int32_t substation_id;
    std::int32_t element_id;
};

template <class Record>
Assignment assignment_of(Record const& record) {
    return {record.substation_id, record.element_id};
}

template <class Record>
void assign(Record& record, Assignment assignment) {
    record.substation_id = assignment.substation_id;
    record.element_id = assignment.element_id;
}

/// What the channels agree on; where they differ it is 0. Nothing when there is no channel.
std::optional<Assignment> loadAssignment(ChannelScope scope);

/// Gives the record that assignment, or leaves it as it is when there is none or it cannot be read.
template <class Record>
void take_assignment(Record& record, ChannelScope scope) {
    guarded({}, [&] { assign(record, loadAssignment(scope).value_or(assignment_of(record))); });
}

/// A negative element keeps the channels' elements; a negative substation changes nothing.
void storeAssignment(ChannelScope scope, Assignment assignment);

}  // namespace kd_dat
