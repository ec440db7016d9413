#pragma once

#include <functional>
#include <span>
#include <string>

#include "frame/options.hpp"
#include "frame/status.hpp"
#include "preproc/preprocessed.hpp"
#include "preproc/programmable_message.hpp"
#include "psd/psd.hpp"
#include "records/record_queue.hpp"

namespace qxeva {

/// What the session lends to pre-processing.
struct PreprocessingInputs {
    Psd const& psd;
    /// The caller has put the detector mask and the path of the whitening-filter file into the `PstConfig` block.
    Options const& options;
    std::span<ProgrammableMessage const> programmable_messages{};
    std::string output_directory{};   ///< Receives the temporary series files.
    std::string model_signal_path{};  ///< Of "DiaSign.txt", which need not exist.
    /// Told of each temporary file before it is written, so that the session can delete it.
    std::function<void(std::string const&)> register_tmp_file{};
};

/// Turns the queued records into the material of the analysis: ties them to the description, converts them, cuts them
/// into states at their transients, brings them onto one time axis and estimates the phasors of every state.
/// Records that cannot be used leave the queue. Returns the code of the first step that fails.
Status run_preprocessing(PreprocessingInputs const& inputs, RecordQueue& queue, Preprocessed& result);

/// Drops all that `run_preprocessing` has built, and the records' links to the description. The entries stay queued.
void free_preprocessing(RecordQueue& queue, Preprocessed& result);

}  // namespace qxeva
