/*
 * Stores a channel recording: its row in channel_recording, its values as parts, or both, as the
 * flags ask. The exported functions hand over to store_channel, which refuses a key held by the
 * other kind, works out the total length, writes the row through one of the store_row overloads
 * and then writes the values. For a binary channel the start and end are first derived from the
 * recording's trigger time, and start_time is part of the key under which everything is stored.
 */
#include <algorithm>

#include "kd_dat/frame/global_memory.hpp"
#include "kd_dat/recordings/measured_values.hpp"
#include "kd_dat/recordings/recording_times.hpp"
#include "platform/bytes.hpp"

using namespace kd_dat;

namespace {

constexpr char const* kInsertNote = "Neuen Eintrag in Tabelle channel_recording\teinf\374gen.";

// value_structure of binary rows
constexpr std::int16_t kMicrosecondEvents = 2;
constexpr std::int16_t kNanosecondEvents = 400;
// Four bytes of milliseconds and two of microseconds come first; the seventh byte is not read
// here.
constexpr std::size_t kMicrosecondEventBytes = 7;
// Four bytes of seconds and four of nanoseconds come first; the other four are not read here.
constexpr std::size_t kNanosecondEventBytes = 12;

constexpr std::int32_t kUnknownWriter = 4096;
constexpr std::int16_t kBinaryDauType = 2;
constexpr std::int32_t kBinaryResolution = 2;

/// `rest` holds the columns that a binary record has no field for.
struct BinaryRow {
    BinaryRecording channel;
    AnalogRecording rest;
};

// An update writes only what a binary record holds, plus mv_writer, so end_time and the other
// analog columns of an existing row stay as they are.
auto const kBinaryUpdates =
    KD_TABLE(BinaryRow, kChannelRecordingTable, kBinaryRecordingsInFull.columns().nested_at(offsetof(Row, channel)),
             KD_KEY(rest.value_type), KD_COLUMN(rest.mv_writer));
auto const kBinaryInserts = KD_TABLE(BinaryRow, kChannelRecordingTable, kBinaryUpdates.columns(),
                                     kAnalogOnlyColumns.nested_at(offsetof(Row, rest)));

// Takes the row by value, so that the defaults filled in here do not reach the caller's record.
void store_row(AnalogRecording row) {
    if (row.source_chn_id == 0) row.source_chn_id = row.chn_id;
    row.scale_factor = factor_or_one(row.scale_factor);
    if (kAnalogRecordings.update(row)) return;
    trace_note(kInsertNote);
    if (kAnalogRecordings.try_insert(row)) return;

    trace_line("channel_recording already exists. Delete it and try again");
    ChannelKey const key = key_of(row);
    // The update found no row with this exact key, so a refused insert is put down to a row with
    // nearly the same start. For a start of 100, rows of this channel and value_type from 99 to
    // 101 are removed, both ends included.
    kAnalogRecordings.remove(key.at_any_time().also("start_time BETWEEN :start_time - 1 AND :start_time + 1",
                                                    {{"start_time", key.start_time}}));
    kAnalogRecordings.insert(row);
}

void store_row(BinaryRecording const& channel, std::int32_t writer, double end_time) {
    BinaryRow row{.channel = channel, .rest = {}};
    // The sign of quantity is what tells the two kinds apart in the table; with 0 or more this row
    // would count as analog.
    if (channel.quantity >= 0) row.channel.quantity = -1;
    if (channel.value_structure != kNanosecondEvents) row.channel.value_structure = kMicrosecondEvents;
    row.rest.value_type = kBinaryValueType;
    row.rest.mv_writer = writer >= 1 ? writer : kUnknownWriter;
    if (kBinaryUpdates.update(row)) return;

    row.rest.end_time = end_time;
    row.rest.source_chn_id = row.rest.physical_chn_nr = channel.chn_id;
    row.rest.resolution = kBinaryResolution;
    row.rest.transformation_ratio = row.rest.max_value = row.rest.max_value_transformer = row.rest.amplification = 1;
    row.rest.dau_type = kBinaryDauType;
    trace_note(kInsertNote);
    kBinaryInserts.insert(row);
}

std::int32_t total_length(std::int32_t kept, std::int32_t added) {
    // Added in 64 bits so that an overflow is noticed: 2147483000 + 1000 is more than an int32_t
    // holds and fails instead of wrapping.
    std::int64_t const total = std::int64_t{kept} + added;
    if (!std::in_range<std::int32_t>(total)) fail(KD_WRONG_PARAMETER);
    return static_cast<std::int32_t>(total);
}

/// Both kinds share one table, so a store under a key that the other kind holds would replace that channel's values.
void refuse_key_of_other_kind(ChannelKey const& key, bool is_binary) {
    // Locked before counting, so that no other writer can add such a row between the check and the
    // store.
    take_write_lock();
    if (count_rows(kChannelRecordingTable, key.where().also(is_binary ? kIsAnalog : kIsBinary)) > 0)
        report_and_fail(KD_WRONG_KEY);
}

/// The steps that both kinds share. The row's values_len ends as the length of all the values that are stored.
template <class Channel, class StoreRow>
void store_channel(ChannelKind kind, Channel& channel, std::uint32_t flags, StoreRow const& store_its_row) {
    bool const with_row = (flags & KD_CHANNELS) != 0;
    // KD_VALUES without a block counts as no values. If the row is not wanted either, the call
    // succeeds without even checking the key.
    bool const with_values = (flags & KD_VALUES) != 0 && channel.hValues != 0;
    if (!with_row && !with_values) return;
    ChannelKey const key = key_of(channel);
    key.check_ranges();
    // An analog record with a negative quantity makes a row that counts as binary, so it is
    // checked as one.
    refuse_key_of_other_kind(key, kind == ChannelKind::kBinary || channel.quantity < 0);

    // Must be read before the row is stored, which overwrites the old length. Appending 500 bytes
    // to 1000 gives the row 1500; storing the row alone with KD_APPEND keeps 1000, whatever the
    // record says.
    std::int32_t const kept = kept_length(key, flags);
    Channel row = channel;
    if (kept > 0) row.values_len = total_length(kept, with_values ? channel.values_len : 0);
    if (with_row) store_its_row(row);
    if (!with_values) return;

    // Unpacking replaces the block and its length, so both are read only afterwards.
    if constexpr (std::is_same_v<Channel, AnalogRecording>) decompress_delivered(channel);
    write_values(kind, key, delivered_values(channel.hValues, channel.values_len), flags);
    std::int32_t const length = total_length(kept, channel.values_len);
    // If 300 delivered bytes unpack to 1000, the row was stored with 300 and is corrected here.
    // When only values are stored, the existing row still has its old length.
    if (!with_row || length != row.values_len)
        update_rows(kChannelRecordingTable, {{"values_len", length}}, key.where());
}

/// In seconds from the trigger. The index is clamped to the events that there are; without any the time is 0.
double getBinaryEventTime(BinaryRecording const& channel, std::size_t index) {
    bool const fine = channel.value_structure == kNanosecondEvents;
    std::size_t const event_bytes = fine ? kNanosecondEventBytes : kMicrosecondEventBytes;
    std::span<char> const values = leading_bytes(channel.hValues, channel.values_len).value_or(std::span<char>{});
    // An incomplete event at the end is ignored: 20 bytes hold two events of 7.
    std::size_t const count = values.size() / event_bytes;
    if (count == 0) return 0;
    platform::ByteReader event{{&values[std::min(index, count - 1) * event_bytes], event_bytes}};
    double const coarse = event.read<std::int32_t>();
    // In the coarser form, 1500 and 250 give 1.5 + 0.00025 = 1.50025 seconds; in the finer one, 2
    // and 500000000 give 2.5.
    return fine ? coarse + event.read<std::int32_t>() / 1e9 : coarse / 1e3 + event.read<std::int16_t>() / 1e6;
}

}  // namespace

KdStatus storeAnalogChannelRecording(AnalogChannelRecordingRecord* channel, uint32_t flags) {
    return guarded({channel}, [&] {
        Moment const start = truncated_moment(channel->start_time);
        Moment const end = truncated_moment(channel->end_time);
        trace_line(
            "Funktion storeAnalogChannelRecording. record_id : %d, device_id : %d, dau_id : %d, chn_id : %d, "
            "lValuesLen : %d, StartTime: %d,%03d, EndTime: %d,%03d",
            channel->record_id, channel->device_id, channel->dau_id, channel->chn_id, channel->values_len,
            start.seconds, start.milliseconds, end.seconds, end.milliseconds);
        store_channel(ChannelKind::kAnalog, *channel, flags, [](AnalogRecording const& row) { store_row(row); });
    });
}

KdStatus storeBinaryChannelRecording(RecordingRecord const* recording, BinaryChannelRecordingRecord* channel,
                                     uint32_t flags) {
    return guarded({recording, channel}, [&] {
        trace_line(
            "Funktion storeBinaryChannelRecording. record_id : %d, device_id : %d, dau_id : %d, chn_id : %d, "
            "lValuesLen : %d",
            channel->record_id, channel->device_id, channel->dau_id, channel->chn_id, channel->values_len);
        double const trigger = trigger_time(*recording);
        // Without a scanning frequency the recording starts at its first event. Otherwise it
        // starts its history before the trigger: 200 samples at 1000000 millihertz are 0.2
        // seconds.
        channel->start_time = channel->scanning_frequency <= kNegligible
                                  ? trigger + getBinaryEventTime(*channel, 0)
                                  : trigger - channel->history * kMillihertzPerHertz / channel->scanning_frequency;
        // The index is beyond any event, so it is clamped to the last one.
        double const end_time = trigger + getBinaryEventTime(*channel, kMaxLongId);
        store_channel(ChannelKind::kBinary, *channel, flags,
                      [&](BinaryRecording const& row) { store_row(row, recording->mv_writer, end_time); });
    });
}
