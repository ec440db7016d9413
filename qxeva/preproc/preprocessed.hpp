#pragma once

#include <vector>

#include "preproc/system_state.hpp"
#include "records/queued_file.hpp"

namespace qxeva {

/// What `run_preprocessing` hands to the analysis. The per-channel results hang from the records' channels.
struct Preprocessed {
    /// The primary record, then every other converted record in queue order. The queue owns them. A record that
    /// could not be processed is among them, without record states, and covers no system state.
    std::vector<QueuedFile*> usable_records;
    std::vector<SystemState> system_states;
    RecordStart primary_record_times;  ///< When the common time axis begins.

    [[nodiscard]] int nb_usable_records() const { return static_cast<int>(usable_records.size()); }
    [[nodiscard]] int nb_system_states() const { return static_cast<int>(system_states.size()); }
};

}  // namespace qxeva
