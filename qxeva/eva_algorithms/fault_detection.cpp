/*
 * Decides from several independent signs whether a feeder state shows a fault: voltages, currents,
 * residual quantities, detector flags, protection signals and loop impedances. A check reads
 * measurements or results stored earlier, compares them with limits scaled to the feeder, and
 * passes its verdict through note, which stores it in a slot of the state's result and also
 * returns it. An empty verdict means that the check cannot tell; it is returned without a slot
 * being written, unlike a verdict of no fault. The residual current, residual voltage, breaker
 * state, overcurrent threshold and loop impedances must therefore be in the result before the
 * checks that use them.
 */
#include "eva_algorithms/fault_detection.hpp"

#include <algorithm>
#include <cmath>

#include "eva_algorithms/contacts.hpp"
#include "eva_algorithms/row_support.hpp"

namespace qxeva {
namespace {

constexpr FaultVerdict kNoFault{QualityLevel::kPoor, false};
constexpr FaultVerdict kPossibleFault{QualityLevel::kPoor, true};
constexpr FaultVerdict kLikelyFault{QualityLevel::kAverage, true};
constexpr FaultVerdict kSureFault{QualityLevel::kGood, true};

// Storing and returning the same verdict keeps the slot and the row's answer in step.
FaultVerdict note(FeederCall const& call, DetectionSlot slot, FaultVerdict verdict) {
    state_result_slot_set(call.result(), slot, verdict.fault, verdict.level);
    return verdict;
}

/// True when the current is measured and next to nothing.
bool carries_no_current(FeederCall const& call, ComponentPhase phase) {
    constexpr double kNoCurrentRatio = 0.05;
    auto const current = optional_current_rms(call.components(), phase);
    // An unmeasured current gives false, so a missing channel cannot cancel a voltage criterion.
    // At a nominal current of 400 A, less than 20 A counts as no current.
    return current && *current < kNoCurrentRatio * call.element.nominal_current;
}

// Trip signals count as start signals too, since protection that trips has also picked up.
bool is_start_signal(PsdBinarySignal signal) {
    using enum PsdBinarySignal;
    return signal_in(signal, kProtectionGeneralStart, kProtectionDiffStart) ||
           signal_in(signal, kProtectionEarthFault, kProtectionEarthFaultReverse) ||
           signal_in(signal, kProtectionDistStartZone1, kProtectionDistStartZone6) || is_protection_trip(signal) ||
           signal_in(signal, kProtectionTransferTripSend, kProtectionUnblockingCarrierRecv) ||
           signal_in(signal, kGlobalProtectionStart, kGlobalProtectionTrip) ||
           signal_in(signal, kFaultMonitoringAlarm, kFaultMonitoringFailure);
}

bool is_trip_signal(PsdBinarySignal signal) {
    using enum PsdBinarySignal;
    return is_protection_trip(signal) || signal_in(signal, kProtectionTransferTripSend, kProtectionTransferTripRecv) ||
           signal == kGlobalProtectionTrip;
}

// What sets the start and the trip check apart: which information codes count, where the verdict
// goes, and what is traced when no counted channel is trusted.
struct SignalCriterion {
    char const* name;
    bool (*counts)(PsdBinarySignal);
    DetectionSlot slot;
    char const* untrusted_text;
};

// The first trusted channel settles the matter as a sure fault. Channels that are present but not
// trusted, and a feeder without such channels, both give an empty verdict, because a silent signal
// does not prove that there is no fault.
template <typename Trusted>
FaultVerdict detect_by_signals(FeederCall const& call, SignalCriterion const& criterion, Trusted is_trusted) {
    bool any_counted = false;
    for (BinaryChannel const* channel : call.element.binary_channels) {
        if (!criterion.counts(channel->information_code)) continue;
        any_counted = true;
        if (!is_trusted(*channel)) continue;
        trace_verdict(call.title, "FAULT (%s) (%s)\n", criterion.name, quality_level_name(kSureFault.level));
        return note(call, criterion.slot, kSureFault);
    }
    if (any_counted) return conclude(call.title, criterion.untrusted_text, FaultVerdict{});
    trace_verdict(call.title, "SKIPPED (no protection %s measurements for this feeder)\n", criterion.name);
    return {};
}

bool is_non_solid(GroundingMode mode) { return has_any(mode, kNonSolidGrounding); }

// Non-solid earthing has ratios of its own, and among those feeders a line in a radial, loop or
// weakly meshed role has yet another. The remaining non-solid feeders share the general non-solid
// ratio.
double earth_overcurrent_ratio(EvaFeeder const& feeder, EvaOptions const& options) {
    if (!is_non_solid(feeder.grounding_mode)) return options.EarthOvercurrentRatio;
    bool const radial_line =
        feeder.is_line() && has_any(feeder.role, FeederRole::kRadial | FeederRole::kLoop | FeederRole::kWeaklyMeshed);
    return radial_line ? options.EarthOvercurrentRatioNonSolidDistribution : options.EarthOvercurrentRatioNonSolid;
}

// The level belongs to the threshold and not to the outcome: it is used for a fault and for no
// fault alike.
struct ResidualThreshold {
    double current;
    QualityLevel level;
};

/// Large phase currents leave a false residual in the transformers, and an open pole leaves the load as a true one.
ResidualThreshold residual_threshold(FeederCall const& call) {
    double const nominal = call.element.nominal_current;
    double const ratio = earth_overcurrent_ratio(call.element, call.options().eva);
    ResidualThreshold threshold{ratio * nominal, QualityLevel::kPoor};
    if (auto const currents = component_get_phasors(call.components(), ComponentKind::kCurrent)) {
        double const largest = CVec3MaxModulus(*currents) * kPeakToRms;
        // The limit grows with the largest phase current once that reaches nominal. With a ratio
        // of 0.2 and 500 A nominal it is 100 A; a phase current of 2000 A raises it to 400 A and
        // the level to average.
        if (largest >= nominal) threshold = {ratio * largest, QualityLevel::kAverage};
    }
    if (has_result(call.result().breaker_level) && is_single_phase(call.result().breaker_open)) {
        // With one pole open, the load current of the other two appears as residual current, so
        // the limit is raised to at least nominal. A higher limit from the phase currents is kept.
        threshold = {std::max(threshold.current, nominal), QualityLevel::kAverage};
    }
    return threshold;
}

/// Without solid earthing, every earth fault displaces the neutral.
bool lacks_residual_voltage(FeederCall const& call) {
    auto const& voltage = call.result().residual_voltage;
    // An unknown residual voltage gives false, so the current alone then decides.
    return is_non_solid(call.element.grounding_mode) && voltage && voltage->value.abs() < least_residual_voltage(call);
}

bool loop_has_current(FeederCall const& call, FaultLoop loop) {
    constexpr double kLeastCurrentRatio = 0.15;
    Measurements const measured{call.components(), "F FD impedance"};
    auto const flows = [&](ComponentPhase phase) {
        return rms_of(measured.row_current(phase)) >= kLeastCurrentRatio * call.element.nominal_current;
    };
    // An earth loop needs current in its one phase, a phase loop in both of its phases.
    return flows(first_phase(loop)) && (is_earth_loop(loop) || flows(next_phase(first_phase(loop))));
}

/// The corner of the rectangular start zone: inside the smallest load impedance, beyond the end of the line.
Complex start_zone(EvaFeeder const& feeder, EvaOptions const& options) {
    constexpr double kOverreach = 1.2;
    double const load_impedance = feeder.phase_voltage() / feeder.max_load_current;
    // At 63.5 kV and 500 A the load impedance is 127 ohms. With a reactance ratio of 0.5 that
    // gives 63.5 ohms, but a line with an x1 of 80 ohms pushes the limit out to 96 ohms, so a
    // fault at its far end still lies in the zone.
    return {options.StartResistanceRatio * load_impedance,
            std::max(options.StartReactanceRatio * load_impedance, kOverreach * feeder.x1)};
}

bool loop_starts(FaultLoop loop, std::optional<Complex> const& impedance, bool has_current, Complex zone) {
    // The names must stand in the order of loop_index, which picks them.
    constexpr std::array kLoopNames{"L1E", "L2E", "L3E", "L1L2", "L2L3", "L3L1"};
    char const* const name = kLoopNames[loop_index(loop)];
    if (!impedance || !has_current) {
        QX_TRACE(kDetailTrace, " loop %s start: skipped, %s.\n", name,
                 impedance ? "not enough current" : "impedance is not available");
        return false;
    }
    // Absolute values make the zone symmetrical about the origin, so a loop starts for faults in
    // either direction.
    double const r = std::abs(impedance->re);
    double const x = std::abs(impedance->im);
    bool const starts = r < zone.re && x < zone.im;
    // Loops that were measured but did not start are not traced.
    trace_printf(starts && tracing(kVerdictTrace),
                 " loop %s start: |R| (%6.3f Ohm) < %6.3f Ohm, |X| (%6.3f Ohm) < %6.3f Ohm\n", name, r, zone.re, x,
                 zone.im);
    return starts;
}

}  // namespace

// Low voltage alone is not enough: with almost no current in the same phase, the feeder may just
// be dead, and the verdict is no fault. If that current is not measured, the low voltage counts as
// a fault.
FaultVerdict feeder_fd_undervoltage(FeederCall const& call) {
    auto const phase = row_phase(call.required_mask, ComponentKind::kVoltage);
    // A row whose mask yields no phase gives an empty verdict and writes no slot.
    if (!phase) return {};
    DetectionSlot const slot = phase_slot(DetectionSlot::kUndervoltageL1, *phase);
    double const voltage = rms_of(Measurements{call.components(), "F FD undervoltage"}.row_voltage(*phase));
    double const threshold = call.options().eva.UndervoltageRatio * call.element.phase_voltage();
    if (voltage >= threshold) return conclude(call.title, "NO_FAULT (no undervoltage)", note(call, slot, kNoFault));
    if (carries_no_current(call, *phase)) {
        return conclude(call.title, "NO_FAULT (low voltage, but almost no current flows)", note(call, slot, kNoFault));
    }
    trace_verdict(call.title, "FAULT (%g .LT. %g V)\n", voltage, threshold);
    return note(call, slot, kLikelyFault);
}

// The counterpart of the undervoltage check, but without a look at the current.
FaultVerdict feeder_fd_overvoltage(FeederCall const& call) {
    auto const phase = row_phase(call.required_mask, ComponentKind::kVoltage);
    if (!phase) return {};
    DetectionSlot const slot = phase_slot(DetectionSlot::kOvervoltageL1, *phase);
    double const voltage = rms_of(Measurements{call.components(), "F FD overvoltage"}.row_voltage(*phase));
    double const threshold = call.options().eva.OvervoltageRatio * call.element.phase_voltage();
    if (voltage <= threshold) return conclude(call.title, "NO_FAULT", note(call, slot, kNoFault));
    trace_verdict(call.title, "FAULT (%g .GT. %g V)\n", voltage, threshold);
    return note(call, slot, kLikelyFault);
}

FaultVerdict feeder_fd_neutral_overvoltage(FeederCall const& call) {
    constexpr DetectionSlot kSlot = DetectionSlot::kNeutralOvervoltage;
    Measurements const measured{call.components(), "F FD neutral overvoltage"};
    double const v0 = (measured.voltage(ComponentPhase::kNeutral) * kNeutralToZeroSequence).abs();
    // The limit is the excess that the overvoltage ratio allows: a ratio of 1.2 at a phase voltage
    // of 63.5 kV gives 12.7 kV.
    double const threshold = (call.options().eva.OvervoltageRatio - 1.0) * call.element.phase_voltage();
    if (v0 <= threshold) return conclude(call.title, "NO_FAULT", note(call, kSlot, kNoFault));
    // An open pole elsewhere in the network displaces the neutral without a fault, so the
    // overvoltage proves nothing here. The slot stays unwritten, as it does when the neutral
    // current is next to nothing.
    if (call.element.network_single_pole_ar) {
        return skipped<FaultVerdict>(call.title, "3U0> but single-pole AR in this network");
    }
    if (carries_no_current(call, ComponentPhase::kNeutral)) {
        return skipped<FaultVerdict>(call.title, "3U0> but no zero-sequence current");
    }
    trace_verdict(call.title, "FAULT (%g .GT. %g V)\n", v0, threshold);
    return note(call, kSlot, kLikelyFault);
}

// Reads detector flags kept with the neutral current. The check can report a fault but never its
// absence: missing flags, no flag set and a blocked detection all give an empty verdict.
FaultVerdict feeder_fd_waveform_earth_fault(FeederCall const& call) {
    auto const flags = component_get_channel_bits(call.components(), ComponentKind::kCurrent, ComponentPhase::kNeutral);
    if (!flags) return conclude(call.title, "FAILED", FaultVerdict{});
    bool const self_extinguishing = has_any(*flags, DetectorFlags::kSelfExtinguishingFault);
    bool const high_resistance = has_any(*flags, DetectorFlags::kHighResistanceFault);
    if (!self_extinguishing && !high_resistance) return conclude(call.title, "UNKNOWN", FaultVerdict{});
    // The block has to be set in the result before this check runs. It is asked after the flags,
    // so the trace mentions it only when there was something to suppress.
    if (call.result().waveform_blocked) {
        return conclude(call.title, "NO (detection blocked, e.g. due to a power change or to a switching event)",
                        FaultVerdict{});
    }
    trace_verdict(call.title, "DETECT: %s%s\n", self_extinguishing ? "Self-extinguishing fault  " : "",
                  high_resistance ? "High-resistance fault  " : "");
    return note(call, DetectionSlot::kWaveformEarthFault, kLikelyFault);
}

FaultVerdict feeder_fd_start_binaries(FeederCall const& call) {
    constexpr float kHoldTime = 0.003F;
    constexpr SignalCriterion kStart{"start", is_start_signal, DetectionSlot::kStartBinaries,
                                     "NOT TRUSTABLE (signal does not stay high)"};
    return detect_by_signals(call, kStart, [&](BinaryChannel const& channel) {
        // A start signal may also come up during the state, as long as the rise falls in the
        // searched window. MaxStartTime extends that window for short states.
        return stays_high(call.context, call.state, channel, kHoldTime) ||
               rises_in_state(call.context, call.state, channel, call.options().protection_monitor.MaxStartTime);
    });
}

FaultVerdict feeder_fd_trip_binaries(FeederCall const& call) {
    constexpr SignalCriterion kTrip{"trip", is_trip_signal, DetectionSlot::kTripBinaries, "NOT TRUSTABLE"};
    // A rise during the state is not enough for a trip: the signal must be high through the state
    // and not fall before its end.
    return detect_by_signals(
        call, kTrip, [&](BinaryChannel const& channel) { return stays_high(call.context, call.state, channel, 0); });
}

FaultVerdict feeder_fd_current_variation(FeederCall const& call) {
    constexpr double kLeastCurrentRatio = 0.3;
    auto const phase = row_phase(call.required_mask, ComponentKind::kCurrent);
    if (!phase) return {};
    // The comparison needs a state before this one.
    if (call.state == 0) return skipped<FaultVerdict>(call.title, "doesn't work for the first state");
    auto const before =
        component_get_phasor(call.element.states[call.state - 1].components, ComponentKind::kCurrent, *phase);
    if (!before) return conclude(call.title, "FAILED (no current measurement for the previous state)", FaultVerdict{});

    Complex const now = Measurements{call.components(), "F FD current variation"}.row_current(*phase);
    // The change is taken between phasors, so a turn of the angle counts as well: 300 A at 0
    // degrees followed by 400 A at 90 degrees is a change of 500 A.
    double const change = rms_of(*before - now);
    // The current must also have grown and exceed 30 % of nominal. A drop or a mere reversal of
    // the load at equal size can give a large change but is no sign of a fault.
    bool const fault = now.abs() > before->abs() && rms_of(now) > kLeastCurrentRatio * call.element.nominal_current &&
                       change > call.result().overcurrent_threshold;
    // The slot is shared by all phases. A phase without a jump does not write to it and so leaves
    // the finding of another phase alone.
    if (!fault) return conclude(call.title, "UNKNOWN", FaultVerdict{});
    trace_verdict(call.title, "FAULT (Idiff=%3.1fA - %s)\n", change, quality_level_name(kPossibleFault.level));
    return note(call, DetectionSlot::kCurrentVariation, kPossibleFault);
}

FaultVerdict feeder_fd_residual_overcurrent(FeederCall const& call) {
    constexpr double kClearMultiple = 5;
    auto const& residual = call.result().residual_current;
    if (!residual) return skipped<FaultVerdict>(call.title, "no 3I0");
    double const current = residual->value.abs();
    auto [threshold, level] = residual_threshold(call);
    // A residual current within its own measuring error must not count as a fault, however low the
    // ratio sets the limit.
    threshold = std::max<double>(threshold, residual->uncertainty);

    FaultVerdict verdict{level, false};
    // Asked before the current is compared, so even a large 3 I0 is no fault while the voltage
    // shows no displacement.
    if (lacks_residual_voltage(call)) {
        trace_verdict(call.title, "NO_FAULT (V0 stabilization: false 3I0 current?)\n");
    } else if (current <= threshold) {
        trace_verdict(call.title, "NO_FAULT (%4.2f .LT. %4.2f)\n", current, threshold);
    } else {
        verdict.fault = true;
        // A current far above the limit raises the quality by one step. At a limit of 100 A this
        // takes more than 500 A.
        if (current > kClearMultiple * threshold) verdict.level = QualityLevel{to_underlying(level) + 1};
        trace_verdict(call.title, "FAULT (%.3f .GT. %.3f)\n", current, threshold);
        // Set here on a fault and not cleared on the other paths.
        call.result().residual_fault = true;
    }
    return note(call, DetectionSlot::kResidualOvercurrent, verdict);
}

// Sorts the current into three ranges. With limits of 600 and 1000 A, 600 A is no fault, 800 A
// goes to the weak slot and 1200 A to the strong slot. In the last case the weak slot is not
// written, and a current below the strong limit does not write the strong one.
FaultVerdict feeder_fd_phase_overcurrent(FeederCall const& call) {
    auto const phase = row_phase(call.required_mask, ComponentKind::kCurrent);
    if (!phase) return {};
    EvaFeeder const& feeder = call.element;
    DetectionSlot const weak_slot = phase_slot(DetectionSlot::kWeakOvercurrentL1, *phase);
    double const current = rms_of(Measurements{call.components(), "F FD phase overcurrent"}.row_current(*phase));
    if (current <= feeder.weak_overcurrent) return conclude(call.title, "NO_FAULT", note(call, weak_slot, kNoFault));
    if (current <= feeder.strong_overcurrent) {
        trace_verdict(call.title, "FAULT (%g .GT. %g A)\n", current, feeder.weak_overcurrent);
        return note(call, weak_slot, kLikelyFault);
    }
    trace_verdict(call.title, "FAULT <STRONG OVERCURRENT> (%g .GT. %g A)\n", current, feeder.strong_overcurrent);
    return note(call, phase_slot(DetectionSlot::kStrongOvercurrentL1, *phase), kLikelyFault);
}

FaultVerdict feeder_fd_impedance(FeederCall const& call) {
    FeederStateResult& result = call.result();
    // Cleared before the checks below, so that a skipped run does not leave loops marked from an
    // earlier one.
    result.loop_started = {};
    if (!has_loop_impedances(result)) return skipped<FaultVerdict>(call.title, "no impedances available");
    std::array<bool, kFaultLoopCount> has_current{};
    for (FaultLoop const loop : kFaultLoops) {
        // The currents are read only for loops that have an impedance.
        has_current[loop_index(loop)] = result.loop_impedances[loop_index(loop)] && loop_has_current(call, loop);
    }
    if (std::ranges::none_of(has_current, std::identity{})) {
        return skipped<FaultVerdict>(call.title, "not enough current");
    }

    Complex const zone = start_zone(call.element, call.options().eva);
    for (FaultLoop const loop : kFaultLoops) {
        std::size_t const index = loop_index(loop);
        result.loop_started[index] = loop_starts(loop, result.loop_impedances[index], has_current[index], zone);
        // Only loops that start are noted here. If one of them starts, the slots of the others
        // stay as they were instead of being marked as no fault.
        if (result.loop_started[index]) note(call, impedance_slot(loop), kSureFault);
    }
    if (std::ranges::any_of(result.loop_started, std::identity{})) {
        return conclude(call.title, "FAULT (sure)", kSureFault);
    }
    // Reached when no loop started; now all the loop slots get the weak verdict of no fault,
    // including loops that lacked current or an impedance.
    for (FaultLoop const loop : kFaultLoops) note(call, impedance_slot(loop), kNoFault);
    return conclude(call.title, "NO_FAULT (maybe)", kNoFault);
}

}  // namespace qxeva
