#include <algorithm>
#include <array>
#include <limits>

#include "kd_dat/events_topology/event_summary.hpp"
#include "kd_dat/frame/dir.hpp"
#include "kd_dat/frame/new_ids.hpp"
#include "kd_dat/frame/settings.hpp"
#include "kd_dat/recordings/measured_values.hpp"
#include "kd_dat/recordings/recording_table.hpp"
#include "kd_dat/recordings/recording_times.hpp"
#include "platform/clock.hpp"

using namespace kd_dat;

namespace {

/// The value_structure of evenly spaced 16-bit samples.
constexpr std::int16_t kSamples = 1;
constexpr int kBytesPerSample = 2;
/// This writer gives its channels their times itself.
constexpr std::int32_t kSelfTimedWriter = 4;
constexpr int kHighestMillisecond = 999;

/// The settings remember the last id, so that the id of a deleted recording is not given out again.
std::int32_t getNewRecordId() {
    std::int32_t const from_table = new_id(KD_ID_RECORDING);  // First: its write lock also guards the setting.
    std::int32_t const last = int_setting("LastRecordId", 0);
    if (last == kMaxLongId) fail(KD_SQL_ERROR);
    trace_line("Function getNewRecordId: New ID from KADEL.INI: %d, New ID from database: %d", last + 1, from_table);
    std::int32_t const id = std::max(last + 1, from_table);
    write_setting("LastRecordId", id);
    return id;
}

void normalise_time(RecordingRecord& recording) {
    require_time_text("time", field_text(recording.time), true);
    Moment const time = trigger_moment(recording);
    recording.time_sec = time.seconds;
    recording.time_msec = static_cast<std::int16_t>(time.milliseconds);
    write_time_text(recording);
}

void update_row(RecordingRecord const& recording, Parameters values) {
    if (!update_rows(kRecordings.name(), std::move(values), {{"record_id", recording.record_id}}))
        report_and_fail(KD_NOT_FOUND);
}

void store_new_row(RecordingRecord& recording) {
    recording.storage_time_sec = static_cast<std::int32_t>(platform::now());
    trace_line("Funktion storeRecording, store Recording. time : %s, device_id : %d", recording.time,
               recording.device_id);
    take_write_lock();  // Two processes must not both find the identity free.
    // 1000 ms do not fit into the text, which would then name another recording.
    bool const has_identity = recording.time_msec >= 0 && recording.time_msec <= kHighestMillisecond;
    if (auto const stored = find_by_identity(recording); stored && has_identity)
        delete_recording(*stored, row_of(recording));

    recording.record_id = getNewRecordId();
    recording.event_id = 0;
    trace_line("Funktion storeRecording, store Recording. Estimated record_id : %d", recording.record_id);
    checkRange(recording.time_sec, 0, kMaxLongId, "time_sec");
    checkRange(recording.time_msec, 0, kHighestMillisecond, "time_msec");
    check_id(recording.device_id, "device_id");
    RecordingRow row = row_of(recording);
    set_text(row.head.remark, {});
    kRecordings.insert(row);
}

/// A text that cannot be loaded leaves the remark empty.
void store_text_link(RecordingRecord& recording) {
    trace_line("Funktion storeRecording, store Text. record_id : %d", recording.record_id);
    TextRecord text{.text_id = recording.text_id, .hText = 0, .text_len = 0};
    if (text.text_id > 0) loadText(&text);
    set_text(recording.remark, field_text(bytes_of(text.hText)));
    deleteTextContents(&text);
    update_row(recording, {Parameter::reference("text_id", std::max(std::int32_t{recording.text_id}, 0)),
                           {"remark", field_text(recording.remark)}});
}

void store_summary_as_event(RecordingRecord& recording) {
    trace_line("Funktion storeRecording, store Event old. record_id : %d", recording.record_id);
    LocalDir only_this;
    deliver(only_this, std::array{recording});
    EventRecord event{};
    copy_event_results(recording.event, event);
    event.event_id = recording.event_id;
    event.recordings = only_this;
    check(storeEvent(&event, KD_EVENT | KD_ASSIGNMENT));
    recording.event_id = recording.event.event_id = event.event_id;
}

void store_assignment(RecordingRecord const& recording) {
    trace_line("Funktion storeRecording, store Assignment. record_id : %d, event_id : %d", recording.record_id,
               recording.event_id);
    update_row(recording, {Parameter::reference("event_id", std::max(std::int32_t{recording.event_id}, 0))});
}

/// The end is that of all the samples that the channel will hold, whether they come compressed or are appended.
void time_samples(AnalogRecording& channel, double trigger, std::uint32_t flags) {
    channel.start_time = channel.end_time = trigger;
    if (channel.scanning_frequency <= kNegligible) return;
    if ((flags & KD_VALUES) != 0 && channel.hValues != 0) decompress_delivered(channel);
    channel.start_time = trigger - channel.history * kMillihertzPerHertz / channel.scanning_frequency;
    double const bytes = static_cast<double>(kept_length(key_of(channel), flags)) + channel.values_len;
    channel.end_time = channel.start_time + bytes * kMillihertzPerHertz / channel.scanning_frequency / kBytesPerSample;
}

void store_interval(RecordingRecord& recording, Moment start, Moment end) {
    update_row(recording, {{"start_time_sec", start.seconds},
                           {"start_time_msec", start.milliseconds},
                           {"end_time_sec", end.seconds},
                           {"end_time_msec", end.milliseconds}});
    recording.start_time_sec = start.seconds;
    recording.start_time_msec = static_cast<std::int16_t>(start.milliseconds);
    recording.end_time_sec = end.seconds;
    recording.end_time_msec = static_cast<std::int16_t>(end.milliseconds);
}

void store_analog_channels(RecordingRecord& recording, std::uint32_t flags) {
    double earliest = std::numeric_limits<double>::max();
    double latest = 0;
    for (auto& channel :
         required_records<AnalogRecording>(recording.hAnalogChannelRecordings, recording.nCountAnalog)) {
        channel.record_id = recording.record_id;
        channel.device_id = recording.device_id;
        channel.mv_writer = recording.mv_writer;
        if (channel.value_structure == kSamples && recording.mv_writer != kSelfTimedWriter) {
            time_samples(channel, trigger_time(recording), flags);
        }
        check(storeAnalogChannelRecording(&channel, flags));
        earliest = std::min(earliest, double{channel.start_time});
        latest = std::max(latest, double{channel.end_time});
    }
    if (earliest > kNegligible && latest > kNegligible)
        store_interval(recording, rounded_moment(earliest), rounded_moment(latest));
}

void store_channels(RecordingRecord& recording, std::uint32_t flags) {
    trace_line("Funktion storeRecording, store ChannelRecording. record_id : %d, device_id : %d", recording.record_id,
               recording.device_id);
    store_analog_channels(recording, flags);
    for (auto& channel :
         required_records<BinaryRecording>(recording.hBinaryChannelRecordings, recording.nCountBinary)) {
        channel.record_id = recording.record_id;
        channel.device_id = recording.device_id;
        check(storeBinaryChannelRecording(&recording, &channel, flags));
    }
}

}  // namespace

KdStatus storeRecording(RecordingRecord* recording, uint32_t flags) {
    return guarded({recording}, [&] {
        if ((flags & KD_CHANNELS) != 0 && isDatabaseBlocked() != 0) fail(KD_DATABASE_BLOCKED);
        normalise_time(*recording);
        if ((flags & KD_RECORDING) != 0) store_new_row(*recording);
        if ((flags & KD_TEXT) != 0) store_text_link(*recording);
        if ((flags & KD_EVENT) != 0) store_summary_as_event(*recording);
        if ((flags & KD_ASSIGNMENT) != 0) store_assignment(*recording);
        if ((flags & KD_CHANNELS) != 0) store_channels(*recording, flags);
    });
}
