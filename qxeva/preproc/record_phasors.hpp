#pragma once

#include "preproc/estimation/detectors.hpp"
#include "preproc/preprocessing.hpp"

namespace qxeva {

/// Gives each analog channel of the record its results for the record's final states: phasor components and statistics
/// for the states that are long enough, and the detectors' findings for all. The phasors refer to their own windows.
Status estimate_record_phasors(Options const& options, Preprocessed const& data, QueuedFile& record,
                               DetectorSetup& detectors);

/// The central part of a window that is worth fitting: at most `most_cycles` cycles and 16000 samples.
SampleWindow limit_estimation_window(SampleWindow window, double frequency, double dt, int most_cycles);

/// The samples between two times, in seconds from the record's first sample.
SampleWindow samples_between(double start, double end, double dt);

}  // namespace qxeva
