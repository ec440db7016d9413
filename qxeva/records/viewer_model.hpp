// The model file (".PVL") of the installation's fault-record viewer: a header, a table of states, a table of signal
// positions, and one record for each signal. Fields that only the viewer understands are carried as they are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/status.hpp"
#include "platform/files.hpp"
#include "records/queued_file.hpp"

namespace qxeva {

/// Fills a new queue entry from the file's header and signal records.
Status pvl_prescan(std::string const& path, QueuedFile& entry);

struct PeltaModelHeader {
    bool enhanced = false;  ///< The file states the device key.
    PsdDeviceKeyType device_key_type{};
    std::string device_key_id;
    std::string device_name;
    std::int32_t group_number = 0;
    std::array<std::string, 8> viewer_texts;
    std::uint8_t viewer_byte = 0;
    std::uint16_t state_count = 0;
    float viewer_value = 0.0F;
    RecordTimes times;
    std::uint16_t analog_count = 0;
    std::uint16_t binary_count = 0;
};

struct PeltaModelSignal {
    PsdChannelKeyType key_type{};
    std::string key_id;
    std::string label;
};

struct PeltaModelAnalogSignal : PeltaModelSignal {
    std::array<std::uint8_t, 6> viewer_bytes{};
    std::array<float, 4> viewer_values{};
};

struct PeltaModelBinarySignal : PeltaModelSignal {
    std::array<std::uint32_t, 2> viewer_words{};
    std::uint16_t viewer_count = 0;
};

/// The viewer's further records, named by their sizes. Values behind a flag count only when it is set.
struct PeltaModelRecord71 {
    std::array<std::uint16_t, 2> words{};
    bool first_flag = false;
    std::array<float, 3> first_floats{};
    std::array<double, 2> first_doubles{};
    std::uint8_t byte = 0;
    std::array<double, 3> doubles{};
    bool second_flag = false;
    float second_float = 0.0F;
    std::array<float, 2> floats{};
};

struct PeltaModelRecord43 {
    std::uint8_t byte = 0;
    std::uint16_t word = 0;
    std::array<float, 4> floats{};
    std::array<std::array<std::uint8_t, 12>, 2> blocks{};
};

struct PeltaModelRecord17 {
    std::array<double, 2> doubles{};
    std::uint8_t byte = 0;
};

/// Opens the file for reading and writing, reads its header, and places it behind the two tables.
Status PeltaModelOpen(platform::File& file, std::string const& path, PeltaModelHeader& header);
Status PeltaModelClose(platform::File& file);

Status PeltaModelReadHeader(platform::File& file, PeltaModelHeader& header);
/// Gives each state its times and frequencies.
Status PeltaModelReadStateTable(platform::File& file, PeltaModelHeader const& header, std::vector<RecordState>& states);
/// The positions of the signal records, analog ones first.
Status PeltaModelReadSignalTable(platform::File& file, PeltaModelHeader const& header,
                                 std::vector<std::uint32_t>& positions);

// These read at the current position.
Status PeltaModelReadAnalogSignal(platform::File& file, PeltaModelAnalogSignal& signal);
Status PeltaModelReadBinarySignal(platform::File& file, PeltaModelBinarySignal& signal);
Status PeltaModelReadRecord(platform::File& file, PeltaModelRecord71& record);
Status PeltaModelReadRecord(platform::File& file, PeltaModelRecord43& record);
Status PeltaModelReadRecord(platform::File& file, PeltaModelRecord17& record);

// The writers store a text that is too long for its field as an empty one.

/// Creates the file with its header and empty tables, and places it behind them.
Status PeltaModelCreate(platform::File& file, std::string const& path, PeltaModelHeader const& header);
/// Writes at the start of the file.
Status PeltaModelWriteHeader(platform::File& file, PeltaModelHeader const& header);
/// Fills the first free place of the state table. The position of the file is kept.
Status PeltaModelWriteState(platform::File& file, PeltaModelHeader const& header, RecordState const& state);

// These write at the current position. A signal that is `listed` also takes the first free place of the signal table.
Status PeltaModelWriteAnalogSignal(platform::File& file, PeltaModelHeader const& header,
                                   PeltaModelAnalogSignal const& signal, bool listed = true);
Status PeltaModelWriteBinarySignal(platform::File& file, PeltaModelHeader const& header,
                                   PeltaModelBinarySignal const& signal, bool listed = true);
Status PeltaModelWriteRecord(platform::File& file, PeltaModelRecord71 const& record);
Status PeltaModelWriteRecord(platform::File& file, PeltaModelRecord43 const& record);
Status PeltaModelWriteRecord(platform::File& file, PeltaModelRecord17 const& record);

}  // namespace qxeva
