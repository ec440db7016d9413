// The table recording, and how its rows become records.
#pragma once

#include <optional>
#include <span>

#include "kd_dat/frame/global_memory.hpp"
#include "kd_dat/frame/table.hpp"

namespace kd_dat {

/// A row has the columns of every recording type, which in a record share their memory.
struct RecordingRow {
    RecordingRecord head;
    GroupRecordingPart group;
    ProtectionRecordingPart protection;
};

inline auto const kRecordings = KD_TABLE(
    RecordingRow, "recording", KD_KEY(head.record_id), KD_COLUMN(head.time_sec), KD_COLUMN(head.time_msec),
    KD_COLUMN(head.end_time_sec), KD_COLUMN(head.end_time_msec), KD_COLUMN(head.start_time_sec),
    KD_COLUMN(head.start_time_msec), KD_COLUMN(head.device_id), KD_COLUMN(head.mv_writer), KD_COLUMN(head.reason),
    KD_COLUMN(head.info_level), KD_OPTIONAL(head.text_id), KD_COLUMN(head.remark), KD_COLUMN(head.nominal_voltage),
    KD_COLUMN(head.substation_name), KD_COLUMN(head.element_name), KD_OPTIONAL(head.event_id),
    KD_BYTE(head.synchronized), KD_COLUMN(head.storage_time_sec), KD_COLUMN(group.group_id), KD_COLUMN(group.dau_id),
    KD_COLUMN(group.chn_id), KD_COLUMN(group.binary_index), KD_COLUMN(group.group_name), KD_COLUMN(group.hist_par),
    KD_COLUMN(group.dau_name), KD_COLUMN(group.chn_leg), KD_COLUMN(group.chn_short), KD_COLUMN(protection.record_no),
    KD_OPTIONAL(protection.message_list_id), KD_SHORT(head.recording_type));

/// The header, with its time text and duration.
RecordingRecord recording_of(RecordingRow const& row);
RecordingRow row_of(RecordingRecord const& recording);

/// The id of the stored recording that has this one's identity.
std::optional<std::int32_t> find_by_identity(RecordingRecord const& recording);

/// Deletes a recording, with its text and message list unless `successor` names them too.
void delete_recording(std::int32_t record_id, RecordingRow const& successor = {});

/// As far as the arrays are really there.
inline std::span<AnalogChannelRecordingRecord> analog_channels_held(RecordingRecord const& recording) {
    return records_held<AnalogChannelRecordingRecord>(recording.hAnalogChannelRecordings, recording.nCountAnalog);
}

inline std::span<BinaryChannelRecordingRecord> binary_channels_held(RecordingRecord const& recording) {
    return records_held<BinaryChannelRecordingRecord>(recording.hBinaryChannelRecordings, recording.nCountBinary);
}

}  // namespace kd_dat
