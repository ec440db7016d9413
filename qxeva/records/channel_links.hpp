// Ties the channels of a record file to those of the power-system description.
#pragma once

#include <cstddef>

#include "psd/psd.hpp"
#include "records/queued_file.hpp"

namespace qxeva {

/// The device's channel that has the key of `recorded`, or null. The outcome is traced; `position` counts from 0 among
/// the file's channels of that kind.
PsdAnalogChannel const* find_described_analog(Psd const& psd, PsdDevice const& device,
                                              ChannelDescription const& recorded, std::size_t position);
PsdBinaryChannel const* find_described_binary(Psd const& psd, PsdDevice const& device,
                                              ChannelDescription const& recorded, std::size_t position);

/// Says that the channel just found is of no use.
void trace_link_removed();

/// The channel with its place in the file, its identity and scale data, and the element that it monitors.
AnalogChannel linked_channel(ChannelDescription const& recorded, PsdAnalogChannel const& described);
BinaryChannel linked_channel(ChannelDescription const& recorded, PsdBinaryChannel const& described);

PsdObjectType NodeKindToObjectType(PsdNodeKind kind);
PsdObjectType BranchKindToObjectType(PsdBranchKind kind);

}  // namespace qxeva
