#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "frame/detector_flags.hpp"
#include "frame/status.hpp"
#include "preproc/estimation/model_signal.hpp"
#include "preproc/estimation/phasor_estimation.hpp"
#include "records/channels.hpp"

namespace qxeva {

/// Extremes and rms of `x` without its first and last sample; not valid for two samples or fewer.
SignalStatistics pst_signal_statistics(double dt, std::span<float const> x);

/// What the detectors keep through a run.
struct DetectorSetup {
    DetectorFlags enabled = DetectorFlags::kNone;
    /// Of "DiaSign.txt". An empty path turns both earth-fault detectors off, a missing file only the one that reads it.
    std::string model_signal_path{};
    std::optional<ModelSignal> inception_model{};  ///< Read at first need.
};

/// One record state of one channel.
struct DetectorInput {
    AnalogChannel const& channel;
    int state;  ///< From 0; for the trace.
    SampleWindow window;
    double dt;
    double frequency;
    SignalStatistics statistics;
};

/// Runs the enabled detectors until one finds something: the ADC range, the inception of a high-resistance fault, a
/// self-extinguishing fault, amplitude modulation. Fails only on a malformed model-signal file.
Status pst_run_detectors(DetectorSetup& setup, DetectorInput const& input, DetectorFlags& flags);

}  // namespace qxeva
