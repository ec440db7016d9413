/*
 * Reads, stores, deletes and lists binary channels, with the shared channel family doing the work
 * on one table and one buffer. Storing goes its own way: it reads the current row first and writes
 * only on a difference, and either way the buffer ends up with the table's state. The Bingroup
 * functions are further entry points to the same operations and add no storage of their own.
 */
#include "kd_dat/configuration/channel_family.hpp"
#include "kd_dat/frame/codecs.hpp"

using namespace kd_dat;

namespace {

using Channel = BinaryChannelRecord;

auto const kChannels =
    KD_TABLE(Channel, "binary_channel", channel_key<Row>(), KD_COLUMN(legend_grp), KD_COLUMN(text_grp),
             KD_COLUMN(legend_chn).coded(kSlices<16>), KD_COLUMN(text_chn).coded(kSlices<8>),
             KD_COLUMN(color_grp).coded(kShortDigits), KD_COLUMN(color_chn).coded(kByteDigits), KD_BYTE(auto_prn),
             KD_COLUMN(vdew_ftype), KD_COLUMN(vdew_infnr));

// Keeps the channels ordered by device, DAU and channel, as the family's range search requires.
TableBuffer<Channel> binaryChannelBuffer{
    {.id = Buffer::kBinaryChannels, .name = "BinaryChannel", .cache_file = "BnryChnl.kdc"},
    [](Where const& where) { return kChannels.select(where); },
    compareBinaryChannels};

ChannelFamily<Channel> const kFamily{kChannels, binaryChannelBuffer, "BinaryChannel",
                                     "Neuen Eintrag in Tabelle binaryChannel einf\374gen."};

}  // namespace

// Only the key fields of the record are used as input; the rest is overwritten. An unknown key
// ends in KD_NOT_FOUND.
KdStatus loadBinaryChannel(BinaryChannelRecord* channel, uint32_t /*unused*/) {
    return guarded({channel}, [&] {
        trace_channel("loadBinaryChannel", *channel);
        *channel = kFamily.select_by_key(*channel);
    });
}

KdStatus storeBinaryChannel(BinaryChannelRecord const* channel, uint32_t /*unused*/) {
    return guarded({channel}, [&] {
        trace_channel("storeBinaryChannel", *channel);
        // Checked before the table is touched, so a bad key neither reads nor writes.
        check_channel_key(*channel);
        // Compared with the row, not with the buffer, which does not know what other processes have written.
        Channel stored = *channel;
        // The copy supplies the key for the load and then receives the row. For a new channel the
        // load yields false, the comparison is skipped and the channel is inserted.
        if (kChannels.load(stored) && kChannels.are_equal(*channel, stored)) {
            // No write is needed, but the buffer may hold an older state than the row just read,
            // so it is brought up to date.
            binaryChannelBuffer.put(kChannels.as_stored(stored));
        } else {
            kFamily.write(*channel);
        }
    });
}

KdStatus deleteBinaryChannel(int16_t device_id, int16_t dau_id, int16_t chn_id) {
    return kFamily.remove(channel_with_key<Channel>(device_id, dau_id, chn_id));
}

KdStatus loadBinaryChannelDir(Dir* dir, uint32_t /*unused*/) { return kFamily.load_dir(dir); }

KdStatus filterBinaryChannelDir(Dir const* sorted_source, Dir* target) {
    return kFamily.filter_dir(sorted_source, target);
}

int16_t compareBinaryChannels(BinaryChannelRecord const* a, BinaryChannelRecord const* b) {
    return compare_channels(a, b);
}

// Device 3 with DAU -2 counts the whole device, with DAU 2 only that DAU; DAU 0 gives 0.
KdStatus countBingroup(int16_t device_id, int16_t dau_id) {
    return count_channels("countBingroup", kChannels, device_id, dau_id);
}

KdStatus getAllBingroup(BinaryChannelRecord* channels, int16_t capacity) {
    return kFamily.get_all("getAllBingroup", channels, capacity);
}

KdStatus getBingroup(BinaryChannelRecord* channel) { return loadBinaryChannel(channel, 0); }

// The loaded fields are thrown away; the status alone tells whether the channel exists.
KdStatus isBingroup(int16_t device_id, int16_t dau_id, int16_t chn_id) {
    auto channel = channel_with_key<Channel>(device_id, dau_id, chn_id);
    return loadBinaryChannel(&channel, 0);
}

KdStatus setBingroup(BinaryChannelRecord const* channel) { return storeBinaryChannel(channel, 0); }

KdStatus delBingroup(int16_t device_id, int16_t dau_id, int16_t chn_id) {
    return deleteBinaryChannel(device_id, dau_id, chn_id);
}
