// Waveforms given as formulas, recorded as a recorder would and taken through pre-processing without a session.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "numerics/complex.hpp"
#include "preproc/preprocessing.hpp"
#include "support/files.hpp"

namespace qxeva::test {

/// A value as a function of true time in seconds.
using Waveform = std::function<double(double)>;

Waveform cosine(double rms, double degrees = 0, double hertz = 50);

/// `before` until `time`, then `after`.
Waveform switched(Waveform before, double time, Waveform after);

struct RecordedSignal {
    PsdQuantity quantity;
    PsdPhase phase;
    Waveform value;
};

/// The phase voltages of the bench's 20 kV network.
std::vector<RecordedSignal> sound_voltages(double hertz = 50);

/// Those voltages, and three currents of 100 A that rise to 2 kA at 0.2 s and end at 0.3 s.
std::vector<RecordedSignal> cleared_fault();

struct Recording {
    std::vector<RecordedSignal> analog{};
    std::vector<std::function<bool(double)>> contacts{};  ///< Trip commands.
    std::string recorder = "R1";
    double rate = 4000;
    double start = 0;  ///< True time of the first sample.
    double duration = 0.5;
    double clock_error = 0;  ///< Seconds by which the recorder's clock is ahead.
    double noise = 0;        ///< Largest error of a sample, in steps.
    double offset = 0;       ///< Of every analog channel: value = step * sample + offset.
};

/// A station with one busbar, on which all recorders measure with 16 bits in steps of 1 V and 0.25 A.
struct RecordingBench {
    RecordingBench();

    /// Describes the recorder with these channels, unless it is described already.
    void describe(Recording const& recording);
    /// Describes the recorder, writes the record and queues it.
    QueuedFile& add(Recording const& recording);
    Status run();

    /// The peak phasor of a channel's fundamental in a system state.
    [[nodiscard]] Complex phasor(int record, int channel, int state) const;

    TempDirectory directory;
    Psd psd;
    PsdNetwork& network;
    PsdNode& busbar;
    Options options;
    std::vector<ProgrammableMessage> messages;
    std::string model_signal_path = source_path("data/DiaSign.txt");
    std::vector<std::string> temporary_files;
    RecordQueue queue;
    Preprocessed result;
};

}  // namespace qxeva::test
