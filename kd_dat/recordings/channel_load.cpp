/*
 * Loads the values of one channel recording into its record, allocates and frees such value
 * blocks, and deletes analog rows. The caller fills in the key and the expected values_len and
 * leaves hValues at 0; after a load, values_len is the number of bytes actually read. The block
 * then belongs to the record until deleteChannelRecordingContents frees it.
 */
#include "kd_dat/frame/global_memory.hpp"
#include "kd_dat/recordings/measured_values.hpp"

using namespace kd_dat;

namespace {

constexpr int kHighestBinaryDau = 31;

// A record that already has a block is refused, since the load would overwrite the handle and lose
// the block. Without KD_VALUES the load ends successfully and changes nothing.
template <class Channel>
bool asks_for_values(char const* export_name, Channel const& channel, std::uint32_t flags) {
    trace_line("Funktion %s. record_id : %d, device_id : %d, dau_id : %d, chn_id : %d, lValuesLen : %d", export_name,
               channel.record_id, channel.device_id, channel.dau_id, channel.chn_id, channel.values_len);
    if ((flags & KD_CHANNELS) != 0 || channel.hValues != 0) fail(KD_WRONG_PARAMETER);
    return (flags & KD_VALUES) != 0;
}

// With a values_len of 1000000 but two stored parts, the block gets 65536 bytes. The old
// values_len is needed for that size, so it is replaced only by the read.
template <class Channel>
void load_values(ChannelKind kind, Channel& channel) {
    // A damaged length in a stored row, which hosts pass on, claims no memory that the parts could never fill.
    channel.hValues = allocate(readable_length(kind, key_of(channel), channel.values_len));
    channel.values_len = read_values(kind, key_of(channel), bytes_of(channel.hValues));
}

// A length of 0 or less is entered in the record, but no block is allocated.
template <class Channel>
void give_values(Channel& channel, std::int32_t length) {
    if (channel.hValues != 0) fail(KD_WRONG_PARAMETER);
    channel.values_len = length;
    if (length >= 1) channel.hValues = allocate(length);
}

template <class Channel>
void free_values(Channel* channel) {
    if (channel == nullptr) return;
    GlobalFree(channel->hValues);
    // Cleared so that a later load or newData accepts the record again.
    channel->hValues = 0;
}

}  // namespace

KdStatus loadAnalogChannelRecording(AnalogChannelRecordingRecord* channel, uint32_t flags) {
    return guarded({channel}, [&] {
        if (!asks_for_values("loadAnalogChannelRecording", *channel, flags)) return;
        if (channel->comp_mode == kCompressed) fail(KD_WRONG_PARAMETER);
        key_of(*channel).check_ranges();
        load_values(ChannelKind::kAnalog, *channel);
        // read_values unpacks compressed parts, so the block holds plain values however they were
        // stored.
        channel->comp_mode = 0;
    });
}

KdStatus loadBinaryChannelRecording(BinaryChannelRecordingRecord* channel, uint32_t flags) {
    return guarded({channel}, [&] {
        if (!asks_for_values("loadBinaryChannelRecording", *channel, flags)) return;
        key_of(*channel).check_ranges(kHighestBinaryDau);
        load_values(ChannelKind::kBinary, *channel);
    });
}

KdStatus newData(AnalogChannelRecordingRecord* analog, BinaryChannelRecordingRecord* binary, int32_t lValuesLenAnalog,
                 int32_t lValuesLenBinary) {
    return guarded({}, [&] {
        trace_line("Funktion newData. lValuesLenAnalog : %d, lValuesLenBinary : %d", lValuesLenAnalog,
                   lValuesLenBinary);
        // When both records are given, only the analog one gets a block.
        if (analog != nullptr) return give_values(*analog, lValuesLenAnalog);
        if (binary != nullptr) return give_values(*binary, lValuesLenBinary);
        fail(KD_WRONG_PARAMETER);
    });
}

KdStatus deleteChannelRecordingContents(AnalogChannelRecordingRecord* analog, BinaryChannelRecordingRecord* binary) {
    free_values(analog);
    free_values(binary);
    return KD_OK;
}

KdStatus deleteAnalogChannelRecording(int32_t record_id, int16_t device_id, int16_t dau_id, int16_t chn_id,
                                      double start_time, int16_t value_type) {
    return guarded({}, [&] {
        trace_line("Funktion deleteAnalogChannelRecording. record_id : %d, device_id : %d, dau_id : %d, chn_id : %d",
                   record_id, device_id, dau_id, chn_id);
        // Here start_time must match exactly, whereas a load of analog values also accepts parts
        // that start less than a second apart.
        kAnalogRecordings.remove(ChannelKey{record_id, device_id, dau_id, chn_id, start_time, value_type}.where());
    });
}
