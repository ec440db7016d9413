#include <algorithm>
#include <type_traits>

#include "frame/messages.hpp"
#include "preproc/record_scan.hpp"
#include "psd/lookup.hpp"

namespace qxeva {
namespace {

bool measures_element(PsdChannel const& described) {
    return described.monitored_node != nullptr || described.monitored_branch != nullptr;
}

bool serves_analysis(PsdAnalogChannel const& described) {
    return measures_element(described) && described.quantity != PsdQuantity::kUndefined &&
           described.phase != PsdPhase::kUndefined;
}

bool serves_analysis(PsdBinaryChannel const& described) {
    return measures_element(described) || described.monitored_device != nullptr;
}

void set_measured_object(Channel& channel, PsdObjectHead const& object, PsdObjectType type, std::uint16_t kind) {
    channel.measured_object_id = object.id;
    channel.measured_object_name = object.name;
    channel.measured_object_type = type;
    channel.measured_object_kind = kind;
}

void fill_identity(Channel& channel, PsdChannel const& described) {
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

AnalogChannel channel_for(PsdAnalogChannel const& described) {
    AnalogChannel channel;
    fill_identity(channel, described);
    channel.psd_channel = &described;
    channel.phase = described.phase;
    channel.quantity = described.quantity;
    channel.base_frequency = described.base_frequency;
    channel.harmonic = described.harmonic;
    channel.time_skew = channel.time_skew_f32 = described.time_skew;
    channel.factor = channel.scale_factor = described.scale_factor;
    return channel;
}

BinaryChannel channel_for(PsdBinaryChannel const& described) {
    BinaryChannel channel;
    fill_identity(channel, described);
    channel.psd_channel = &described;
    channel.phase = described.phase;
    channel.information_code = described.binary_signal;
    if (auto const* device = described.monitored_device) {
        set_measured_object(channel, *device, PsdObjectType::kDevice, to_underlying(PsdObjectType::kDevice));
        channel.measured_object_name = channel.device_name;
    }
    return channel;
}

/// `find` gives the description's channel for a channel of the file, or null.
template <typename RecordChannel, typename Find>
void link_channels(std::vector<ChannelDescription> const& in_file, PsdDevice const& device,
                   std::span<ProgrammableMessage const> messages, Find find, std::vector<RecordChannel>& channels) {
    constexpr bool kAnalog = std::is_same_v<RecordChannel, AnalogChannel>;
    char const* const kind = kAnalog ? "Analog" : "Binary";
    int number = 0;
    for (auto const& recorded : in_file) {
        ++number;
        auto const* described = find(device.name, recorded.key_type, recorded.key_id);
        if (described == nullptr) {
            QX_TRACE(2, "  %s channel %d (%s): can't find PSD channel by key_type and key_id (\"%s\",%d,\"%s\")\n",
                     kind, number, recorded.label.c_str(), device.name.c_str(), to_underlying(recorded.key_type),
                     recorded.key_id.c_str());
            continue;
        }
        QX_TRACE(4, "  %s channel %d (%s): PSD channel found by key_type and key_id\n", kind, number,
                 recorded.label.c_str());
        auto const names_it = [&](ProgrammableMessage const& message) {
            return message.analog == kAnalog &&
                   message.names(described->device->name, described->key_type, described->key_id);
        };
        if (serves_analysis(*described) || std::ranges::any_of(messages, names_it)) {
            channels.push_back(channel_for(*described));
            channels.back().channel_number = static_cast<int>(recorded.index);
        } else {
            QX_TRACE(4, "    PSD channel not useful for diagnostic: link is removed.\n");
        }
    }
}

void trace_verdict(QueuedFile const& record, bool usable) {
    QX_TRACE(2, "  Record #%d is %s:\n", record.id, usable ? "usable" : "UNUSABLE");
    QX_TRACE(2, "  analog channels: total=%u, useful=%u\n", record.analog_count(), record.analog_channel_count());
    QX_TRACE(2, "  binary channels: total=%u, useful=%u\n", record.binary_count(), record.binary_channel_count());
    if (!usable) QX_TRACE(2, "  no useful channels of device %u have been found.\n", record.device_id);
}

}  // namespace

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

bool MatchRecordChannels(Psd const& psd, std::span<ProgrammableMessage const> messages, QueuedFile& record) {
    record.analog_channels.clear();
    record.binary_channels.clear();
    QX_TRACE(2, "Record #%d channels:\n", record.id);
    if (auto const* device = PsdFindDeviceById(psd, record.device_id)) {
        auto const find_analog = [&](auto const&... key) {
            return PsdFindAnalogChannelByDeviceNameAndKey(psd, key...);
        };
        auto const find_binary = [&](auto const&... key) {
            return PsdFindBinaryChannelByDeviceNameAndKey(psd, key...);
        };
        link_channels(record.analog_descriptions, *device, messages, find_analog, record.analog_channels);
        link_channels(record.binary_descriptions, *device, messages, find_binary, record.binary_channels);
    }
    bool const usable = !record.analog_channels.empty() || !record.binary_channels.empty();
    trace_verdict(record, usable);
    return usable;
}

}  // namespace qxeva
