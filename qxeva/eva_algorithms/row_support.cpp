/*
 * Builds the trace lines of the rows, reads from a row's required mask the phase or loop it stands
 * for, and gathers the figures for judging a residual current. Both trace functions test their
 * debug level and then share one formatter. The mask readers walk the phases in the order of
 * `kPhases`; with no match they post an error and return nothing, so callers must test the result.
 */
#include "eva_algorithms/row_support.hpp"

#include <cstdarg>

#include "frame/strings.hpp"

namespace qxeva {
namespace {

// The 0 in the attribute says that the values come as a `va_list`, so the compiler can check the
// format string alone. The level was already tested by the caller, hence the fixed `true`.
[[gnu::format(printf, 2, 0)]] void trace_row_line(char const* title, char const* format, std::va_list values) {
    trace_text(true, std::string{title} + ' ' + platform::str_vprintf(format, values));
}

}  // namespace

void trace_verdict(char const* title, char const* format, ...) {
    if (!tracing(kVerdictTrace)) return;
    std::va_list values;
    va_start(values, format);
    trace_row_line(title, format, values);
    va_end(values);
}

void trace_detail(char const* title, char const* format, ...) {
    if (!tracing(kDetailTrace)) return;
    std::va_list values;
    va_start(values, format);
    trace_row_line(title, format, values);
    va_end(values);
}

std::string pole_letters(ChannelMask open, ChannelMask closed) {
    std::string letters;
    for (ComponentPhase const phase : kPhases) {
        // Closed wins for a pole that is in both masks.
        letters += has_any(closed, current_bit(phase)) ? 'C' : has_any(open, current_bit(phase)) ? 'O' : '-';
    }
    return letters;
}

std::optional<ComponentPhase> row_phase(ChannelMask required_mask, ComponentKind kind, char const* error_text) {
    for (ComponentPhase const phase : kPhases) {
        // Equality, not `has_all`: a mask with a second channel beside the right one is refused.
        if (required_mask == channel_bit(kind, phase)) return phase;
    }
    msg_text(MsgLevel::kError, error_text, "");
    return std::nullopt;
}

std::optional<FaultLoop> row_earth_loop(ChannelMask required_mask, char const* error_text, char const* detail) {
    for (ComponentPhase const phase : kPhases) {
        // Further channels in the mask do no harm; with several phase currents the first phase
        // decides.
        if (has_all(required_mask, current_bit(phase))) return earth_loop(phase);
    }
    msg_text(MsgLevel::kError, error_text, detail);
    return std::nullopt;
}

std::optional<FaultLoop> row_phase_loop(ChannelMask required_mask, char const* error_text, char const* detail) {
    for (ComponentPhase const phase : kPhases) {
        // A mask with all three currents matches at once and gives the loop of the first phase.
        if (has_all(required_mask, current_bit(phase) | current_bit(next_phase(phase)))) return phase_loop(phase);
    }
    msg_text(MsgLevel::kError, error_text, detail);
    return std::nullopt;
}

std::optional<Complex> residual_compensation(EvaFeeder const& feeder) {
    // With Z0 = 4 Ohm and Z1 = 1 Ohm this gives 3 / 3 = 1. The finite test catches a division by a
    // zero Z1.
    Complex const k0 = (feeder.z0() - feeder.z1()) / (3.0 * feeder.z1());
    return k0.is_finite() ? std::optional{k0} : std::nullopt;
}

std::optional<ResidualEvidence> residual_evidence(FeederCall const& call, char const* no_voltage_text) {
    constexpr double kLeastVoltageRatio = 0.01;
    auto const& current = call.result().residual_current;
    auto const& expected = call.result().expected_residual_current;
    auto const& voltage = call.result().residual_voltage;
    if (!current || !expected) return conclude(call.title, "SKIPPED (no 3I0 / no 3I0th)", std::nullopt);
    if (!voltage) return conclude(call.title, no_voltage_text, std::nullopt);

    // The state holds 3 V0, so value and uncertainty are both divided: 300 V with an error of 6 V
    // become 100 V and 2 V.
    double const v0 = voltage->value.abs() / 3;
    double const v0_error = voltage->uncertainty / 3.0;
    // The deviation is the modulus of the phasor difference, so 3 A against 3 A in phase
    // opposition give 6 A, not 0. The voltage must reach both 1 % of the phase voltage and its own
    // error: at 1000 V, a V0 of 8 V is not usable even if its error is 2 V.
    return ResidualEvidence{
        .current = current->value.abs(),
        .current_error = current->uncertainty,
        .expected = expected->value.abs(),
        .expected_error = expected->uncertainty,
        .deviation = (current->value - expected->value).abs(),
        .voltage = v0,
        .voltage_error = v0_error,
        .voltage_usable = v0 >= kLeastVoltageRatio * call.element.phase_voltage() && v0 >= v0_error,
    };
}

}  // namespace qxeva
