#pragma once

#include <string>
#include <vector>

#include "preproc/system_state.hpp"
#include "records/queued_file.hpp"

namespace qxeva {

/// A record that was given but left out of the analysis, and the number of the message that said why; 0 where
/// several messages may have. `detail` is what the message said of the record beyond its text, such as a line.
struct LeftOutRecord {
    std::string path;
    Status reason = kOk;
    std::string detail{};
    PsdDevice const* device = nullptr;  ///< the recorder that it was found to be of, where one was
};

/// What `run_preprocessing` hands to the analysis. The per-channel results hang from the records' channels.
struct Preprocessed {
    /// The primary record, then every other converted record in queue order. The queue owns them. A record that
    /// could not be processed is among them, without record states, and covers no system state.
    std::vector<QueuedFile*> usable_records;
    std::vector<SystemState> system_states;
    RecordStart primary_record_times;  ///< When the common time axis begins.
    /// Those that the record scan or their conversion took out of the queue, in queue order.
    std::vector<LeftOutRecord> scan_left_out;

    [[nodiscard]] int nb_usable_records() const { return static_cast<int>(usable_records.size()); }
    [[nodiscard]] int nb_system_states() const { return static_cast<int>(system_states.size()); }
};

}  // namespace qxeva
