// What the algorithms of all rows share: their trace lines, and the phase or loop that a row stands for.
#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "eva_algorithms/measurements.hpp"
#include "eva_algorithms/row_call.hpp"
#include "frame/messages.hpp"

namespace qxeva {

/// Debug levels of the trace.
inline constexpr int kVerdictTrace = 2;
inline constexpr int kDetailTrace = 3;
inline constexpr int kFineTrace = 4;

/// Traces the row's title, one blank and the formatted text from debug level 2.
[[gnu::format(printf, 2, 3)]] void trace_verdict(char const* title, char const* format, ...);

/// The same from debug level 3.
[[gnu::format(printf, 2, 3)]] void trace_detail(char const* title, char const* format, ...);

/// Traces "SKIPPED (reason)" and gives the empty result.
template <typename Result = void>
Result skipped(char const* title, char const* reason) {
    trace_verdict(title, "SKIPPED (%s)\n", reason);
    return Result();
}

/// Traces the text as the row's verdict and gives the result.
template <typename Result>
Result conclude(char const* title, char const* text, Result result) {
    trace_verdict(title, "%s\n", text);
    return result;
}

/// "CO-": for each pole C when closed, else O when open, else a dash.
std::string pole_letters(ChannelMask open, ChannelMask closed);

inline constexpr char const* kUnsupportedRow = "Internal error, code not supported";
inline constexpr char const* kUnsupportedLoop = "unrecognized case";

/// The phase whose voltage or current is all that a row requires. Any other mask posts `error_text`.
std::optional<ComponentPhase> row_phase(ChannelMask required_mask, ComponentKind kind,
                                        char const* error_text = kUnsupportedRow);

/// The earth loop, or the phase loop, whose currents a row requires. A mask without one posts `error_text`.
std::optional<FaultLoop> row_earth_loop(ChannelMask required_mask, char const* error_text, char const* detail = "");
std::optional<FaultLoop> row_phase_loop(ChannelMask required_mask, char const* error_text, char const* detail = "");

/// k0 = (Z0 - Z1) / (3 Z1); nothing for a feeder without line data.
std::optional<Complex> residual_compensation(EvaFeeder const& feeder);

/// A feeder's residual current beside the one that it would carry if it were closed and sound. All are RMS moduli.
struct ResidualEvidence {
    double current;  ///< 3 I0
    double current_error;
    double expected;  ///< 3I0th
    double expected_error;
    double deviation;  ///< 3 I0 - 3I0th
    double voltage;    ///< V0
    double voltage_error;
    bool voltage_usable;

    double total_error() const { return current_error + expected_error; }
    bool tells_open_from_sound() const { return expected >= 2 * current_error + expected_error; }
};

/// Nothing, and a trace line, when the state lacks one of the currents or, with `no_voltage_text`, the voltage.
std::optional<ResidualEvidence> residual_evidence(FeederCall const& call, char const* no_voltage_text);

/// The 3 V0, in RMS, below which the neutral does not count as displaced.
inline double least_residual_voltage(FeederCall const& call) {
    return 3 * call.options().eva.FaultMinNeutralVoltage * call.element.phase_voltage();
}

inline bool has_loop_impedances(FeederStateResult const& result) {
    return std::ranges::any_of(result.loop_impedances, [](auto const& impedance) { return impedance.has_value(); });
}

constexpr DirectionVerdict forward_fault(QualityLevel level) { return {level, FaultDirection::kForward}; }
constexpr DirectionVerdict backward_fault(QualityLevel level) { return {level, FaultDirection::kBackward}; }

/// The maximum load current, or the nominal current when there is none.
inline double load_current_limit(EvaFeeder const& feeder) {
    return feeder.max_load_current > 0 ? feeder.max_load_current : feeder.nominal_current;
}

}  // namespace qxeva
