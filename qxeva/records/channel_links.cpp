/*
 * Matches recorded channels with the description and builds the linked channel from such a match.
 * The `find_described_` functions search and trace the outcome; the caller passes what they found
 * to `linked_channel`, which must not be given a null result. Both overloads of `linked_channel`
 * fill the common part through `fill_identity` and then add what is particular to analog or binary
 * channels.
 */
#include "records/channel_links.hpp"

#include "frame/flag_set.hpp"
#include "frame/messages.hpp"
#include "psd/lookup.hpp"

namespace qxeva {
namespace {

void trace_lookup(char const* kind, PsdDevice const& device, ChannelDescription const& recorded, std::size_t position,
                  bool found) {
    if (found) {
        QX_TRACE(4, "  %s channel %zu (%s): PSD channel found by key_type and key_id\n", kind, position + 1,
                 recorded.label.c_str());
    } else {
        QX_TRACE(2, "  %s channel %zu (%s): can't find PSD channel by key_type and key_id (\"%s\",%d,\"%s\")\n", kind,
                 position + 1, recorded.label.c_str(), device.name.c_str(), to_underlying(recorded.key_type),
                 recorded.key_id.c_str());
    }
}

// The kind is a bare number from one of several enumerations, so it has a meaning only together
// with the type.
void set_measured_object(Channel& channel, PsdObjectHead const& object, PsdObjectType type, std::uint16_t kind) {
    channel.measured_object_id = object.id;
    channel.measured_object_name = object.name;
    channel.measured_object_type = type;
    channel.measured_object_kind = kind;
}

// Only the channel number comes from the recording; label and key are those of the description,
// whose channel must have its device set. Without a node or branch the measured object keeps its
// defaults, `kNoObject` among them.
void fill_identity(Channel& channel, ChannelDescription const& recorded, PsdChannel const& described) {
    channel.channel_number = static_cast<int>(recorded.index);
    channel.device_name = described.device->name;
    channel.key_type = described.key_type;
    channel.key_id = described.key_id;
    channel.label = described.label;
    if (auto const* node = described.monitored_node) {
        set_measured_object(channel, *node, NodeKindToObjectType(node->node_kind), to_underlying(node->node_kind));
    } else if (auto const* branch = described.monitored_branch) {
        set_measured_object(channel, *branch, BranchKindToObjectType(branch->branch_kind),
                            to_underlying(branch->branch_kind));
    }
}

}  // namespace

PsdAnalogChannel const* find_described_analog(Psd const& psd, PsdDevice const& device,
                                              ChannelDescription const& recorded, std::size_t position) {
    // The search goes by device name and key. The recorded label plays no part in it and appears
    // only in the trace.
    auto const* const described =
        PsdFindAnalogChannelByDeviceNameAndKey(psd, device.name, recorded.key_type, recorded.key_id);
    trace_lookup("Analog", device, recorded, position, described != nullptr);
    return described;
}

PsdBinaryChannel const* find_described_binary(Psd const& psd, PsdDevice const& device,
                                              ChannelDescription const& recorded, std::size_t position) {
    auto const* const described =
        PsdFindBinaryChannelByDeviceNameAndKey(psd, device.name, recorded.key_type, recorded.key_id);
    trace_lookup("Binary", device, recorded, position, described != nullptr);
    return described;
}

void trace_link_removed() { QX_TRACE(4, "    PSD channel not useful for diagnostic: link is removed.\n"); }

AnalogChannel linked_channel(ChannelDescription const& recorded, PsdAnalogChannel const& described) {
    AnalogChannel channel;
    fill_identity(channel, recorded, described);
    // The link is a plain pointer into the description, which must outlive the channel and keep
    // the entry in place.
    channel.psd_channel = &described;
    channel.phase = described.phase;
    channel.quantity = described.quantity;
    channel.base_frequency = described.base_frequency;
    channel.harmonic = described.harmonic;
    // The assignment runs from right to left through the float, so both members hold the same
    // single-precision value.
    channel.time_skew = channel.time_skew_f32 = described.time_skew;
    // Until the samples are read, `factor` holds the scale factor and `scaled` stays false.
    channel.factor = channel.scale_factor = described.scale_factor;
    return channel;
}

BinaryChannel linked_channel(ChannelDescription const& recorded, PsdBinaryChannel const& described) {
    BinaryChannel channel;
    fill_identity(channel, recorded, described);
    channel.psd_channel = &described;
    channel.phase = described.phase;
    channel.information_code = described.binary_signal;
    // A watched device replaces any node or branch that `fill_identity` has set. The id stays that
    // of the watched device, but the name is then overwritten with the recorder's, so this must
    // come after `set_measured_object`.
    if (auto const* device = described.monitored_device) {
        set_measured_object(channel, *device, PsdObjectType::kDevice, to_underlying(PsdObjectType::kDevice));
        channel.measured_object_name = channel.device_name;
    }
    return channel;
}

// Any other kind becomes `kUnspecified`, so a new node kind needs a case here to be told apart.
PsdObjectType NodeKindToObjectType(PsdNodeKind kind) {
    switch (kind) {
        case PsdNodeKind::kNode: return PsdObjectType::kNode;
        case PsdNodeKind::kBusbar: return PsdObjectType::kBusbar;
        case PsdNodeKind::kFeeder: return PsdObjectType::kFeeder;
        default: return PsdObjectType::kUnspecified;
    }
}

PsdObjectType BranchKindToObjectType(PsdBranchKind kind) {
    switch (kind) {
        case PsdBranchKind::kSwitch: return PsdObjectType::kSwitch;
        case PsdBranchKind::kLineSection: return PsdObjectType::kLineSection;
        case PsdBranchKind::kLoad: return PsdObjectType::kLoad;
        default: return PsdObjectType::kUnspecified;
    }
}

}  // namespace qxeva
