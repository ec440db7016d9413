#include "kd_dat/recordings/recording_table.hpp"

#include "kd_dat/recordings/recording_times.hpp"

namespace kd_dat {
namespace {

/// hist_par of a recording that is no group's.
constexpr std::int16_t kNoHistory = 32767;

double duration_of(RecordingRecord const& recording) {
    if (recording.end_time_sec < 1 || recording.start_time_sec < 1) return 0;
    double const seconds = recording.end_time_sec - recording.start_time_sec;
    return (seconds * 1000 + (recording.end_time_msec - recording.start_time_msec)) / 1000;
}

/// Deletes the rows of `table` that the recording's column `id` names, unless that id is to be spared.
void delete_attachment(std::string_view table, std::string const& id, std::int32_t record_id, std::int32_t spared) {
    delete_rows(table, Where{}
                           .also(id + " IN (SELECT " + id + " FROM recording WHERE record_id = :record_id)",
                                 {{"record_id", record_id}})
                           .also(id + " <> :spared", {{"spared", spared}}));
}

}  // namespace

RecordingRecord recording_of(RecordingRow const& row) {
    RecordingRecord recording = row.head;
    write_time_text(recording);
    recording.duration = duration_of(recording);
    if (recording.recording_type == KD_PROTECTION_RECORDING) {
        recording.type.protection = row.protection;
    } else if (recording.recording_type != KD_PLAIN_RECORDING) {
        recording.recording_type = KD_GROUP_RECORDING;
        recording.type.group = row.group;
    }
    return recording;
}

RecordingRow row_of(RecordingRecord const& recording) {
    RecordingRow row{.head = recording, .group = {}, .protection = {}};
    row.group.hist_par = kNoHistory;
    if (recording.recording_type == KD_GROUP_RECORDING) row.group = recording.type.group;
    if (recording.recording_type == KD_PROTECTION_RECORDING) row.protection = recording.type.protection;
    return row;
}

std::optional<std::int32_t> find_by_identity(RecordingRecord const& recording) {
    int const group_id = row_of(recording).group.group_id;
    trace_line("Funktion existInRecordingDir. zeit : %.24s, device_id : %d, mv_writer : %x, group_id : %d",
               recording.time, recording.device_id, recording.mv_writer, group_id);
    Moment const time =
        recording.time[0] != '\0' ? trigger_moment(recording) : Moment{recording.time_sec, recording.time_msec};
    auto const row = kRecordings.first({{"time_sec", time.seconds},
                                        {"time_msec", time.milliseconds},
                                        {"device_id", recording.device_id},
                                        {"mv_writer", recording.mv_writer},
                                        {"reason", recording.reason},
                                        {"group_id", group_id}});
    if (!row) return std::nullopt;
    return std::int32_t{row->head.record_id};
}

void delete_recording(std::int32_t record_id, RecordingRow const& successor) {
    trace_line("Funktion deleteRecording. RecordId : %d", record_id);
    delete_attachment("text", "text_id", record_id, successor.head.text_id);
    delete_attachment("message_list", "message_list_id", record_id, successor.protection.message_list_id);
    kRecordings.remove({{"record_id", record_id}});
}

}  // namespace kd_dat

using namespace kd_dat;

KdStatus existInRecordingDir(RecordingRecord const* recording) {
    return guarded({recording}, [&] { return find_by_identity(*recording) ? KD_OK : KD_NOT_FOUND; });
}

KdStatus deleteRecording(int32_t record_id) {
    return guarded({}, [&] { delete_recording(record_id); });
}
