// The table channel_recording, which holds both kinds of channel, as seen through each kind's record.
#pragma once

#include <cstdint>
#include <limits>

#include "kd_dat/frame/codecs.hpp"
#include "kd_dat/frame/table.hpp"

namespace kd_dat {

using AnalogRecording = AnalogChannelRecordingRecord;
using BinaryRecording = BinaryChannelRecordingRecord;

inline constexpr std::string_view kChannelRecordingTable = "channel_recording";
inline constexpr std::string_view kIsAnalog = "quantity >= 0";
inline constexpr std::string_view kIsBinary = "quantity < 0";
inline constexpr std::int16_t kBinaryValueType = 1;

/// A frequency or a time up to this counts as not given.
inline constexpr double kNegligible = std::numeric_limits<float>::epsilon();
/// Scanning frequencies are in millihertz.
inline constexpr double kMillihertzPerHertz = 1000;

/// The columns that a binary record has no field for.
inline auto const kAnalogOnlyColumns =
    KD_COLUMNS(AnalogRecording, KD_COLUMN(source_chn_id), KD_COLUMN(end_time), KD_COLUMN(channel_label),
               KD_COLUMN(skew), KD_COLUMN(unit), KD_COLUMN(resolution), KD_COLUMN(transformation_ratio),
               KD_COLUMN(max_value), KD_COLUMN(min_value), KD_COLUMN(scale_factor), KD_COLUMN(max_value_transformer),
               KD_COLUMN(min_value_transformer), KD_COLUMN(position_time_axis), KD_COLUMN(amplification),
               KD_COLUMN(phase), KD_COLUMN(signal_frequency), KD_COLUMN(physical_chn_nr), KD_COLUMN(channel_group_nr),
               KD_COLUMN(voltage_dau_ref), KD_COLUMN(wiring_type), KD_COLUMN(dau_type));

/// The columns that both records have, under the same names.
template <class Row>
Columns common_channel_columns() {
    return {KD_KEY(record_id),    KD_KEY(device_id),          KD_KEY(dau_id),     KD_KEY(chn_id),
            KD_KEY(start_time),   KD_COLUMN(channel_name),    KD_COLUMN(history), KD_COLUMN(scanning_frequency),
            KD_COLUMN(quantity),  KD_COLUMN(value_structure), KD_COLUMN(color),   KD_BYTE(display),
            KD_COLUMN(values_len)};
}

inline auto const kAnalogRecordings = KD_TABLE(AnalogRecording, kChannelRecordingTable, common_channel_columns<Row>(),
                                               KD_KEY(value_type), KD_COLUMN(mv_writer), kAnalogOnlyColumns);

/// As the load of a recording reads them: without the VDEW numbers.
inline auto const kBinaryRecordings =
    KD_TABLE(BinaryRecording, kChannelRecordingTable, common_channel_columns<Row>(),
             KD_COLUMN(binary_names).coded(kSlices<32>), KD_COLUMN(binary_colors).coded(kByteDigits));

inline auto const kBinaryRecordingsInFull = KD_TABLE(
    BinaryRecording, kChannelRecordingTable, kBinaryRecordings.columns(), KD_COLUMN(vdew_ftype), KD_COLUMN(vdew_infnr));

/// The key of a channel recording, and of its values.
struct ChannelKey {
    std::int32_t record_id;
    std::int16_t device_id;
    std::int16_t dau_id;
    std::int16_t chn_id;
    double start_time;
    std::int16_t value_type;

    [[nodiscard]] Where at_any_time() const {
        return {{"record_id", record_id},
                {"device_id", device_id},
                {"dau_id", dau_id},
                {"chn_id", chn_id},
                {"value_type", value_type}};
    }

    [[nodiscard]] Where where() const {
        Where exact = at_any_time();
        exact.equal({"start_time", start_time});
        return exact;
    }

    void check_ranges(std::int32_t highest_dau = kMaxShortId) const {
        constexpr int kHighestValueType = 9;
        checkRange(record_id, 1, kMaxLongId, "record_id");
        check_id(device_id, "device_id");
        checkRange(dau_id, 0, highest_dau, "dau_id");
        checkRange(chn_id, 0, kMaxShortId, "chn_id");
        checkRange(value_type, 1, kHighestValueType, "value_type");
    }
};

inline ChannelKey key_of(AnalogRecording const& channel) {
    return {channel.record_id, channel.device_id,  channel.dau_id,
            channel.chn_id,    channel.start_time, channel.value_type};
}

inline ChannelKey key_of(BinaryRecording const& channel) {
    return {channel.record_id, channel.device_id, channel.dau_id, channel.chn_id, channel.start_time, kBinaryValueType};
}

/// A factor that was stored as 0 was not given.
inline float factor_or_one(float factor) { return factor == 0 ? 1.0F : factor; }

}  // namespace kd_dat
