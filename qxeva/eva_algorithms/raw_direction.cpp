/*
 * Judges whether a fault lies forward or backward of a feeder, each public function by one
 * criterion: residual current, sequence power, overcurrent or protection signals. The verdict
 * joins a direction with a quality level and stays empty when the evidence is too weak. The
 * functions do not call one another, but those on residual quantities and power read the state's
 * result, which must be filled in first. The overcurrent functions share the row's current and
 * differ in the limits they set and the direction they conclude.
 */
#include "eva_algorithms/raw_direction.hpp"

#include <cmath>

#include "eva_algorithms/contacts.hpp"
#include "eva_algorithms/row_support.hpp"

namespace qxeva {
namespace {

using enum QualityLevel;

constexpr DirectionVerdict kNoDirection{};

DirectionVerdict report_with_level(char const* title, DirectionVerdict verdict) {
    trace_verdict(title, "%s (%s)\n", verdict.direction == FaultDirection::kForward ? "FORWARD" : "BACKWARD",
                  quality_level_name(verdict.level));
    return verdict;
}

DirectionVerdict report_current(char const* title, DirectionVerdict verdict, double current, double threshold) {
    trace_verdict(title, "%s (%s: %4.2f .GT. %4.2f)\n",
                  verdict.direction == FaultDirection::kForward ? "FORWARD" : "BACKWARD",
                  verdict.level == kGood ? "sure" : "maybe", current, threshold);
    return verdict;
}

double current_of_row(FeederCall const& call) {
    auto const phase = row_phase(call.required_mask, ComponentKind::kCurrent);
    return phase ? rms_of(Measurements{call.components(), "F FD alg3"}.row_current(*phase)) : 0;
}

/// S0 = V0 conj(I0) in VA; nothing when it is too small to have an angle.
std::optional<Complex> zero_sequence_power(FeederCall const& call) {
    constexpr double kLeastPowerRatio = 0.01;
    UncertainPhasor const voltage = call.result().residual_voltage.value_or(UncertainPhasor{});
    UncertainPhasor const current = call.result().residual_current.value_or(UncertainPhasor{});
    // The result holds 3 V0 and 3 I0, hence the division by 9: 9000 V and 100 A give 100 kVA.
    Complex const power = voltage.value * current.value.conj() / 9;
    // First-order error of a product. Errors of 900 V and 3 A on those values give (100 * 900 +
    // 9000 * 3) / 9 = 13 kVA.
    double const error = (current.value.abs() * voltage.uncertainty + voltage.value.abs() * current.uncertainty) / 9;
    double const least = kLeastPowerRatio * call.element.nominal_voltage * call.element.nominal_current;
    if (power.abs() < least || power.abs() < error) return conclude(call.title, "SKIPPED (too small S0)", std::nullopt);
    return power;
}

void trace_zero_sequence_power(Complex power) {
    QX_TRACE(kDetailTrace, "  S0=%lg MVA | %3.1lf\260\n", power.abs() * 1e-6, cplx_degrees(power));
}

bool means_forward(PsdBinarySignal signal) {
    using enum PsdBinarySignal;
    return signal == kProtectionFaultForward || signal == kProtectionEarthFaultForward ||
           signal_in(signal, kProtectionDistStartZone1, kProtectionDistStartZone3) || is_protection_trip(signal);
}

}  // namespace

DirectionVerdict feeder_dir_3i0(FeederCall const& call) {
    constexpr double kNoiseCurrent = 0.2;  // A
    constexpr double kHighMargins = 2, kHighRatio = 0.1;
    constexpr double kRaisedMargins = 1.5, kRaisedRatio = 0.025;
    constexpr double kDubiousErrors = 1.2;
    if (!call.result().residual_fault) {
        return skipped<DirectionVerdict>(call.title, "no prior 3I0-based fault detection");
    }
    auto const evidence = residual_evidence(call, "SKIPPED (no V0)");
    if (!evidence) return kNoDirection;
    ResidualEvidence const& e = *evidence;
    // With 1 A expected and 0.8 A of error the margin is 2 A. At 400 A nominal, `high` then needs
    // more than 4 A and more than 40 A, `raised` more than 3 A and more than 10 A, so 20 A is
    // raised only.
    double const margin = e.expected + e.total_error() + kNoiseCurrent;
    double const nominal = call.element.nominal_current;
    bool const high = e.current > kHighMargins * margin && e.current > kHighRatio * nominal;
    bool const raised = e.current > kRaisedMargins * margin && e.current > kRaisedRatio * nominal;

    char const* const title = call.title;
    // Without this comparison only the size of the current is left. It earns one level less than
    // further down, and backward is not concluded.
    if (!e.voltage_usable || !e.tells_open_from_sound()) {
        if (high) return conclude(title, "FORWARD (low/bad 3U0 but high 3I0)", forward_fault(kAverage));
        if (raised) return conclude(title, "FORWARD (suspicious: low/bad 3U0 and low 3I0)", forward_fault(kPoor));
        return skipped<DirectionVerdict>(title, "low/bad V0 or 3I0");
    }
    if (e.deviation < e.total_error()) {
        return conclude(title, "BACKWARD (sure: closed and sound)", backward_fault(kGood));
    }
    if (e.current < e.current_error) return conclude(title, "BACKWARD (sure: open)", backward_fault(kGood));
    if (high) return conclude(title, "FORWARD (likely: high 3I0)", forward_fault(kGood));
    if (raised) return conclude(title, "FORWARD (maybe)", forward_fault(kAverage));
    // Up to 1.2 times the error, the deviation may still come from the measurement; beyond that it
    // is a weak sign of a forward fault.
    if (e.deviation <= kDubiousErrors * e.total_error()) {
        return conclude(title, "UNKNOWN (very dubious: 3I0 is small)", kNoDirection);
    }
    return conclude(title, "FORWARD (maybe?)", forward_fault(kPoor));
}

DirectionVerdict feeder_dir_positive_sequence_power(FeederCall const& call) {
    constexpr float kCharacteristicAngle = 1.4835298F;  // 85 degrees
    constexpr double kLeastProjection = 0.707;
    constexpr double kPoorRatings = 1.2, kAverageRatings = 4, kGoodRatings = 10;
    auto const& power = call.result().power;
    if (!power) return skipped<DirectionVerdict>(call.title, "power info missing");

    // The projection of the power on an axis at 85 degrees, positive for forward and negative for
    // backward. Less than 0.707 of the power means more than 45 degrees off that axis.
    double const torque =
        power->value.re * std::cos(kCharacteristicAngle) + power->value.im * std::sin(kCharacteristicAngle);
    if (std::abs(torque) < kLeastProjection * power->value.abs()) {
        trace_detail(call.title, "SKIPPED (angle<45\260)\n");
        return kNoDirection;
    }
    // In MVA, like the power. For 20 kV and 400 A it is 8, so poor starts above 9.6, average above
    // 32 and good above 80 MVA.
    double const rating = 1e-6 * call.element.nominal_current * call.element.nominal_voltage;
    auto const level_of = [&](double mva) {
        if (mva > kGoodRatings * rating) return kGood;
        if (mva > kAverageRatings * rating) return kAverage;
        return mva > kPoorRatings * rating ? kPoor : kNone;
    };
    // The uncertainty counts in favour of either direction. A torque of -40 with an uncertainty of
    // 2 MVA gives forward -38 and no level, backward 42. Forward comes first and wins if both
    // reach a level.
    for (DirectionVerdict const verdict : {forward_fault(level_of(torque + power->uncertainty)),
                                           backward_fault(level_of(power->uncertainty - torque))}) {
        if (has_result(verdict.level)) return report_with_level(call.title, verdict);
    }
    return conclude(call.title, "UNKNOWN", kNoDirection);
}

DirectionVerdict feeder_dir_residual_reactive_power(FeederCall const& call) {
    auto const power = zero_sequence_power(call);
    if (!power) return kNoDirection;
    trace_zero_sequence_power(*power);
    // The reactive part must outweigh the active one: 2 + 3j is forward and 2 - 3j backward. The
    // rest, such as 3 + 2j, ends as a poor backward.
    if (power->im > std::abs(power->re)) return conclude(call.title, "FORWARD (likely)", forward_fault(kAverage));
    if (power->im < -std::abs(power->re)) return conclude(call.title, "BACKWARD (likely)", backward_fault(kAverage));
    return conclude(call.title, "BACKWARD (maybe)", backward_fault(kPoor));
}

DirectionVerdict feeder_dir_residual_active_power(FeederCall const& call) {
    // tan 3.6 degrees: less active power than that may be an angle error of the transformers.
    constexpr double kLeastActiveShare = 0.0629;
    auto const power = zero_sequence_power(call);
    if (!power) return kNoDirection;
    if (std::abs(power->re) < kLeastActiveShare * std::abs(power->im)) {
        return skipped<DirectionVerdict>(call.title, "cotan .LT. 3.6\260");
    }
    trace_zero_sequence_power(*power);
    // The fault acts as the source of zero-sequence power, so active power leaves a faulted feeder
    // towards the busbar and is negative here.
    if (power->re < 0) return conclude(call.title, "FORWARD (likely)", forward_fault(kAverage));
    return conclude(call.title, "BACKWARD (likely)", backward_fault(kAverage));
}

DirectionVerdict feeder_dir_max_current_meshed(FeederCall const& call) {
    constexpr double kMargin = 1.1;
    double const current = current_of_row(call);
    double const impedance = call.element.z1().abs();
    double const voltage = kMargin * call.element.phase_voltage();
    // A fault behind the line cannot drive much more than phase voltage over line impedance
    // through it. Comparing products also makes a zero impedance end here, before the division
    // below.
    if (current * impedance <= voltage) return conclude(call.title, "SKIPPED", kNoDirection);
    return report_current(call.title, forward_fault(kGood), current, voltage / impedance);
}

DirectionVerdict feeder_dir_max_current_radial(FeederCall const& call) {
    double const current = current_of_row(call);
    double const strong = call.element.strong_overcurrent;
    double const weak = call.element.weak_overcurrent;
    // In a radial feeder the fault current comes from the busbar, so an excess points forward. The
    // strong limit goes first to give the better level.
    if (current > strong) return report_current(call.title, forward_fault(kGood), current, strong);
    if (current > weak) return report_current(call.title, forward_fault(kPoor), current, weak);
    return skipped<DirectionVerdict>(call.title, "low current");
}

DirectionVerdict feeder_dir_max_current_feeding(FeederCall const& call) {
    double const current = current_of_row(call);
    double const strong = call.element.strong_overcurrent;
    if (current > strong) return report_current(call.title, backward_fault(kGood), current, strong);
    return skipped<DirectionVerdict>(call.title, "low or medium current");
}

DirectionVerdict feeder_dir_binaries(FeederCall const& call) {
    bool any_counted = false;
    bool any_rises = false;
    for (BinaryChannel const* channel : call.element.binary_channels) {
        if (!means_forward(channel->information_code)) continue;
        // A signal set throughout the state decides at once, and the remaining channels are not
        // read. An unknown value counts as not set.
        if (steady_value(call.context, call.state, *channel).value_or(false)) {
            return report_with_level(call.title, forward_fault(kGood));
        }
        any_counted = true;
        // A rise is only noted, since a later channel may still be steadily set and earn the
        // better level.
        any_rises |= rises_in_state(call.context, call.state, *channel, call.options().protection_monitor.MaxTripTime);
    }
    if (any_rises) return report_with_level(call.title, forward_fault(kAverage));
    if (any_counted) return conclude(call.title, "NOT TRUSTABLE", kNoDirection);
    return skipped<DirectionVerdict>(call.title, "no protection trip measurements for this feeder");
}

}  // namespace qxeva
