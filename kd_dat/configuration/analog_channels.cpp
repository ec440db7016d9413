/*
 * Reads, stores, deletes and lists analog channels through one table description and one buffer,
 * which kAnalogFamily ties together and also offers to the assignment code. A store first
 * completes the caller's record from the stored channel, group by group, then compares the two and
 * writes only if they differ. An assignment that the caller sets explicitly is afterwards handed
 * to storeAnalogChannelAssignment, which carries it on to dependent channels.
 */
#include "kd_dat/configuration/analog_channels.hpp"

namespace kd_dat {
namespace {

using Channel = AnalogChannelRecord;

/// The fields that one flag of storeAnalogChannel stands for.
struct FieldGroup {
    std::uint32_t flag;
    Columns columns;
};

// The order matters, because kChannels picks these groups by index. A further group must be added
// there too, or its columns would be merged by storeAnalogChannel but never reach the table.
FieldGroup const kFieldGroups[] = {
    {KD_CHANNEL_SCALING,
     KD_COLUMNS(Channel, KD_COLUMN(chn_leg), KD_COLUMN(chn_short), KD_COLUMN(skew), KD_COLUMN(unit),
                KD_COLUMN(max_value), KD_COLUMN(min_value), KD_COLUMN(scale_factor), KD_COLUMN(physical_chn_nr),
                KD_COLUMN(channel_group_nr), KD_COLUMN(is_source_channel))},
    {KD_CHANNEL_DISPLAY,
     KD_COLUMNS(Channel, KD_COLUMN(unit_input), KD_COLUMN(max_value_input), KD_COLUMN(min_value_input),
                KD_COLUMN(max_value_transformer), KD_COLUMN(min_value_transformer), KD_COLUMN(position_time_axis),
                KD_COLUMN(amplification), KD_COLUMN(color_nr), KD_BYTE(auto_prn))},
    {KD_ASSIGNMENT, KD_COLUMNS(Channel, KD_COLUMN(substation_id).null_if(Column::Null::kWhenZero),
                               KD_COLUMN(element_id).null_if(Column::Null::kWhenZero))},
    {KD_CHANNEL_QUANTITY, KD_COLUMNS(Channel, KD_COLUMN(phase), KD_COLUMN(quantity), KD_COLUMN(sigfreq))},
};

auto const kChannels = KD_TABLE(Channel, "analog_channel", channel_key<Row>(), kFieldGroups[0].columns,
                                kFieldGroups[1].columns, kFieldGroups[2].columns, kFieldGroups[3].columns);

// The comparison gives the order device, DAU, channel, on which the range search in ChannelFamily
// relies.
TableBuffer<Channel> analogChannelBuffer{
    {.id = Buffer::kAnalogChannels, .name = "AnalogChannel", .cache_file = "AnlgChnl.kdc"},
    [](Where const& where) { return kChannels.select(where); },
    compareAnalogChannels};

// Serves callers that know what is measured but not which channel does it. Substation and element
// are compared only in the lambda, not in the conditions.
Channel select_by_measurement(Channel const& wanted) {
    trace_line("Funktion selectFromAnalogChannelDir.");
    trace_line("substation_id : %d, element_id : %d, quantity : %d, phase : %d", wanted.substation_id,
               wanted.element_id, wanted.quantity, wanted.phase);
    return analogChannelBuffer.find_first(
        {{"quantity", wanted.quantity}, {"phase", wanted.phase}}, [&](Channel const& channel) {
            return channel.substation_id == wanted.substation_id && channel.element_id == wanted.element_id &&
                   channel.quantity == wanted.quantity && channel.phase == wanted.phase;
        });
}

/// A new channel goes where its DAU's other channels are, or else where its device is.
Assignment assignment_for_new(Channel const& channel) {
    // An assignment of 0 and 0 also counts as found, so the device is asked only when there is no
    // channel at all.
    if (auto const common = loadAssignment({.device_id = channel.device_id, .dau_id = channel.dau_id})) return *common;
    DeviceRecord device{};
    device.device_id = channel.device_id;
    loadDevice(&device, KD_DEVICE | KD_ASSIGNMENT);  // The device may be stored later.
    return assignment_of(device);
}

}  // namespace

ChannelFamily<Channel> const kAnalogFamily{kChannels, analogChannelBuffer, "AnalogChannel",
                                           "Neuen Eintrag in Tabelle analogChannel einf\374gen."};

}  // namespace kd_dat

using namespace kd_dat;

// A device_id from 1 selects by key; below that, the substation, element, quantity and phase in
// the record are the search terms. Either way the whole record is replaced.
KdStatus loadAnalogChannel(AnalogChannelRecord* channel, uint32_t /*unused*/) {
    return guarded({channel}, [&] {
        trace_line("Funktion loadAnalogChannel.");
        *channel = channel->device_id >= 1 ? kAnalogFamily.select_by_key(*channel) : select_by_measurement(*channel);
    });
}

KdStatus storeAnalogChannel(AnalogChannelRecord* channel, uint32_t flags) {
    return guarded({channel}, [&] {
        trace_channel("storeAnalogChannel", *channel);
        // If no such channel exists, this stays a bare key with zeroed fields, and the comparison
        // below uses it as such.
        auto stored = channel_with_key<Channel>(channel->device_id, channel->dau_id, channel->chn_id);
        if (is_found([&] { stored = kAnalogFamily.select_by_key(*channel); })) {
            for (FieldGroup const& group : kFieldGroups) {
                // A clear flag means that the caller did not set that group. With
                // KD_CHANNEL_SCALING alone, scaling comes from the caller, while display,
                // assignment and quantity are taken from the stored channel.
                if ((flags & group.flag) == 0) group.columns.copy_fields(&stored, channel);
            }
        } else if ((flags & KD_ASSIGNMENT) == 0) {
            assign(*channel, assignment_for_new(*channel));
        }
        if (kChannels.are_equal(*channel, stored)) return;

        check_channel_key(*channel);
        // Must precede the assignment, which reads the channel back by its key and only updates an
        // existing row.
        kAnalogFamily.write(*channel);
        if ((flags & KD_ASSIGNMENT) != 0) check(storeAnalogChannelAssignment(channel));
    });
}

KdStatus deleteAnalogChannel(int16_t device_id, int16_t dau_id, int16_t chn_id) {
    return kAnalogFamily.remove(channel_with_key<Channel>(device_id, dau_id, chn_id));
}

KdStatus loadAnalogChannelDir(Dir* dir, uint32_t /*unused*/) { return kAnalogFamily.load_dir(dir); }

// The source must already be in the order of compareAnalogChannels, since the matching range is
// found by searching, not by scanning.
KdStatus filterAnalogChannelDir(Dir const* sorted_source, Dir* target) {
    return kAnalogFamily.filter_dir(sorted_source, target);
}

int16_t compareAnalogChannels(AnalogChannelRecord const* a, AnalogChannelRecord const* b) {
    return compare_channels(a, b);
}

KdStatus getKanal(AnalogChannelRecord* channel) { return loadAnalogChannel(channel, 0); }

KdStatus delKanal(int16_t device_id, int16_t dau_id, int16_t chn_id) {
    return deleteAnalogChannel(device_id, dau_id, chn_id);
}

KdStatus countKanal(int16_t device_id, int16_t dau_id) {
    return count_channels("countKanal", kChannels, device_id, dau_id);
}

// The first record is input as well as output: its device_id and dau_id choose the channels before
// the array is overwritten.
KdStatus getAllKanal(AnalogChannelRecord* channels, int16_t capacity) {
    return kAnalogFamily.get_all("getAllKanal", channels, capacity);
}
