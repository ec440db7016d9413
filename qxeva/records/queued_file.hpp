#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/status.hpp"
#include "psd/records.hpp"
#include "records/channels.hpp"
#include "records/data_damage.hpp"
#include "records/record_state.hpp"
#include "records/record_times.hpp"

namespace qxeva {

enum class QueuedFileKind : std::int32_t {
    kAny = -1,         ///< Every kind, in a search of the queue; the kind of an unknown file.
    DFQ_PVL = 0,       ///< A model file of the fault-record viewer.
    DFQ_JEV = 1,       ///< A record of the deprecated JEV type.
    DFQ_COMTRADE = 2,  ///< A COMTRADE record, named by any of its files.
    DFQ_BIN = 3,       ///< A COMTRADE record that has been converted into a BIN series file.
};

/// One channel of a record, as the prescan found it.
struct ChannelDescription {
    static constexpr std::size_t kMaxKeyLength = 127;
    static constexpr std::size_t kMaxLabelLength = 80;

    PsdChannelKeyType key_type{};
    std::string key_id;
    std::uint32_t index = 0;  ///< Position in the record, from 0; binary channels follow the analog ones.
    std::string label;
    /// Not 0 when the channel's values cannot be made primary values; see `ComtradeChannel`.
    Status ratio_defect = kOk;
};

/// A channel of a record that the record names as the description names another channel of its recorder.
struct MovedChannel {
    std::string key_id;     ///< in the record
    std::string name;       ///< in the record
    std::string other_key;  ///< of the described channel of that name
    std::string taken_as;   ///< the label of the described channel that its key gives
};

/// The label of a channel of this name: each comma becomes a full stop.
inline std::string channel_label(std::string name) {
    for (char& c : name) c = c == ',' ? '.' : c;
    return name;
}

/// One record file that the host has handed in: what its prescan found, and what the later steps add to it.
struct QueuedFile {
    static constexpr std::size_t kMaxUidLength = 255;
    static constexpr std::size_t kMaxDeviceNameLength = 80;
    static constexpr std::size_t kMaxKeyLength = 127;
    static constexpr std::int32_t kNoGroup = -1;

    std::int32_t id = 0;  ///< Unique in the queue, from 1.
    QueuedFileKind kind = QueuedFileKind::DFQ_PVL;
    std::string path;  ///< As the host gave it.
    /// Where a relative `path` is read from: the host's current directory when it gave a path too long to be made
    /// absolute. Empty for an absolute path.
    std::string directory;
    std::string bin_path;    ///< Of the BIN series file; chosen before the conversion.
    std::string record_uid;  ///< The host's, or else that of the information file.

    // Found by the prescan.
    std::string device_name;
    std::int32_t group_number = kNoGroup;
    bool enhanced = false;  ///< The file itself states the device key.
    PsdDeviceKeyType device_key_type{};
    std::string device_key_id;
    std::vector<ChannelDescription> analog_descriptions;
    std::vector<ChannelDescription> binary_descriptions;
    std::int32_t sample_count = 0;  ///< Per channel. The conversion lowers it to what the data file holds.
    RecordTimes times;
    std::uint16_t synchronized = 0;  ///< 1: the recorder's clock is synchronised.
    bool nominal_frequency_valid = false;
    float nominal_frequency = 0.0F;  ///< Hz.

    // Added by the record scan.
    bool delete_flag = false;  ///< `dfq_remove_flagged` is to remove the entry.
    /// The number of the message that said why the scan left the record out, or why it was not processed.
    Status left_out_for = kOk;
    std::string left_out_detail;  ///< What the notes of the answer add to that message's text, where anything.
    std::uint32_t device_id = 0;
    PsdDevice const* device = nullptr;
    std::int32_t source_id = 0;                  ///< The entry from which this one was derived; 0 for none.
    std::vector<AnalogChannel> analog_channels;  ///< Those that are linked to the description, in record order.
    std::vector<BinaryChannel> binary_channels;
    std::vector<DataDamage> data_damage;  ///< What the conversion found damaged in the data file.

    // Added by pre-processing and the analysis.
    double time_offset = 0.0;  ///< Seconds from the record's own time axis to the common one.
    std::uint32_t record_flags = 0;
    std::vector<RecordState> record_states;
    std::vector<int> system_to_record_state;  ///< For each system state the record state that covers it, or -1.
    std::int32_t analysed_sample_count = 0;   ///< The first samples, those that pre-processing took.
    std::int32_t states_ran_out_at = -1;      ///< The sample from which no transient was taken for want of states.
    std::int32_t change_at_end = -1;          ///< The sample of a change less than a cycle before the end.
    /// Of a record too short for two states of the usual shortest length: the first and the last sample at which a
    /// change can be found (the first above the last where none can). Both -1 for any other record.
    std::int32_t changes_seen_from = -1;
    std::int32_t changes_seen_to = -1;
    /// The record against which this one's group was aligned on transients, where the triggers disagree beyond both
    /// their uncertainties, and by how many seconds.
    QueuedFile const* transients_aligned_with = nullptr;
    double transients_off_triggers = 0.0;
    /// Set by the channel association: channels that moved against the description, and the described channels for
    /// the analysis that the record lacks, each as "label" (key).
    std::vector<MovedChannel> moved_channels;
    std::vector<std::string> missing_channels;

    /// The channels that the file holds.
    [[nodiscard]] std::uint32_t analog_count() const { return static_cast<std::uint32_t>(analog_descriptions.size()); }
    [[nodiscard]] std::uint32_t binary_count() const { return static_cast<std::uint32_t>(binary_descriptions.size()); }

    /// The channels that are linked to the description.
    [[nodiscard]] std::uint32_t analog_channel_count() const {
        return static_cast<std::uint32_t>(analog_channels.size());
    }
    [[nodiscard]] std::uint32_t binary_channel_count() const {
        return static_cast<std::uint32_t>(binary_channels.size());
    }

    [[nodiscard]] int record_state_count() const { return static_cast<int>(record_states.size()); }
};

}  // namespace qxeva
