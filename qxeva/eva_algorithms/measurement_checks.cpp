/*
 * Reads the phasors of one state through Measurements, compares them with limits scaled from the
 * options and the element's nominal values, and returns a mask of the measurements to discard.
 * Voltage sums and rotations run through templates that busbars and feeders share, with thin
 * wrappers choosing the voltage set and the verdict field; the current and fuse checks take
 * feeders alone. Phasors are peak values while nominal values and messages are RMS, so one side is
 * rescaled before the two meet. Checks that share a verdict field may run in either order, because
 * a rejection overwrites it and a confirmation does not.
 */
#include "eva_algorithms/measurement_checks.hpp"

#include <algorithm>
#include <cmath>

#include "elements/dead_channels.hpp"
#include "elements/loop_quantities.hpp"
#include "eva_algorithms/row_support.hpp"
#include "frame/strings.hpp"

namespace qxeva {
namespace {

// Returned for a confirmed, a skipped and an undecided check alike; only the verdict in the result
// tells these apart.
constexpr ChannelMask kNothingWrong = ChannelMask::kNone;

// On true the caller returns at once, so a disabled check leaves its verdict field as it found it.
bool switched_off(char const* title, MsgLevel option) {
    if (option != MsgLevel::kOff) return false;
    trace_detail(title, "SKIPPED (function disabled)\n");
    return true;
}

/// A verdict "wrong" of another check of the same state stands.
ChannelMask confirm(char const* title, CheckVerdict& verdict, char const* text = "CORRECT") {
    // Only an untouched verdict becomes correct; an earlier kWrong survives although the trace of
    // this check reads CORRECT.
    if (verdict == CheckVerdict::kNotEvaluated) verdict = CheckVerdict::kCorrect;
    return conclude(title, text, kNothingWrong);
}

// Overwrites whatever the field holds, so one failed check is enough to make a shared verdict
// wrong.
ChannelMask reject(char const* title, CheckVerdict& verdict, ChannelMask wrong, char const* text = "WRONG") {
    verdict = CheckVerdict::kWrong;
    return conclude(title, text, wrong);
}

/// How the messages name an element state.
std::string place_of(BusbarCall const& call) {
    // States are counted from 0 inside and from 1 in messages: index 0 appears as "state 1".
    return str_printf("Busbar %s, state %d", call.element.name.c_str(), call.state + 1);
}

std::string place_of(FeederCall const& call) {
    return str_printf("{|Feeder|} %s, {|State|} %d", call.element.name.c_str(), call.state + 1);
}

// Shared by the dead channel search and the collapse test, so both leave the same verdict, trace
// and message.
void report_fuse_failure(FeederCall const& call, ComponentPhase phase) {
    call.result().fuse_failure = FuseFailure::kYes;
    trace_verdict(call.title, "YES (UL%d)\n", phase_number(phase));
    msg_number_printf(kFuseFailureFound, call.options().verify_inputs.FuseFailureMsg, "%s, phase L%d",
                      place_of(call).c_str(), phase_number(phase));
}

/// Reports the voltages that were never there. Returns them with those that may have been computed from them.
ChannelMask reject_dead_voltages(FeederCall const& call) {
    Component const* const neutral =
        component_find(call.components(), ComponentKind::kVoltage, ComponentPhase::kNeutral);
    ChannelMask dead = kNothingWrong;
    // The loop does not stop at the first hit: with L1 and L2 dead, two messages are posted and
    // the mask covers the voltages of both.
    for (ComponentPhase const phase : kPhases) {
        if (!has_dead_voltage(call.element, phase)) continue;
        report_fuse_failure(call, phase);
        dead |= voltages_involving(phase);
        // A neutral voltage without a channel of its own may have been computed from the phases,
        // so it falls with them. One with a channel is kept, and a null pointer means there is
        // none to discard.
        if (neutral && !neutral->channel) dead |= ChannelMask::kVN;
    }
    return dead;
}

enum class VoltageSet { kPhaseToEarth, kPhaseToPhase };

// With kPhaseToEarth the three voltages and VN must cancel; VN counts as -3U0, hence it is added.
// Line voltages close on themselves, so the neutral term is zero there.
template <typename Call>
ChannelMask check_voltage_sum(Call const& call, VoltageSet set, char const* tag, CheckVerdict& verdict) {
    auto const& options = call.options().verify_inputs;
    if (switched_off(call.title, options.VerifyResidualVoltageMsg)) return kNothingWrong;

    Measurements const measured{call.components(), tag};
    bool const to_earth = set == VoltageSet::kPhaseToEarth;
    Complex const sum = CVec3Sum(to_earth ? measured.phase_voltages() : measured.line_voltages());
    Complex const neutral = to_earth ? measured.voltage(ComponentPhase::kNeutral) : Complex{};
    double const mismatch = (sum + neutral).abs();
    // Both sets use the phase-to-earth nominal voltage as the base. With VDiffToSum 0.1 and 100 V
    // nominal the limit is 10 V RMS, or about 14.1 V as the peak value compared here.
    double const tolerance = options.VDiffToSum * call.element.phase_voltage() * kRmsToPeak;
    if (mismatch <= tolerance) return confirm(call.title, verdict);

    msg_number_printf(kVoltageSumWrong, options.VerifyResidualVoltageMsg, "%s: %g .GT. %g V", place_of(call).c_str(),
                      mismatch * kPeakToRms, tolerance * kPeakToRms);
    if (!to_earth) {
        QX_TRACE(kVerdictTrace, "  VL1L2+VL2L3+VL3L1=%.1f|%3.1f\260", rms_of(sum), cplx_degrees(sum));
        // The sum does not show which of its terms is off, so all of them are given up together.
        return reject(call.title, verdict, ChannelMask::kLineVoltages);
    }
    QX_TRACE(kVerdictTrace, "  VL1+VL2+VL3=%.1f|%3.1f\260, VN(=-3U0)=%.1f|%3.1f\260\n", rms_of(sum), cplx_degrees(sum),
             rms_of(neutral), cplx_degrees(neutral));
    return reject(call.title, verdict, ChannelMask::kPhaseVoltages | ChannelMask::kVN);
}

// What differs between the rotation checks: the voltages used, the tag for Measurements, the trace
// text for a skipped check and the text posted with the message.
struct RotationCheck {
    VoltageSet set;
    char const* tag;
    char const* skip_text;
    std::string message_detail;
};

template <typename Call>
ChannelMask check_voltage_rotation(Call const& call, RotationCheck const& check, CheckVerdict& verdict) {
    MsgLevel const level = call.options().verify_inputs.VoltagePhaseOrderMsg;
    if (switched_off(call.title, level)) return kNothingWrong;

    Measurements const measured{call.components(), check.tag};
    bool const to_earth = check.set == VoltageSet::kPhaseToEarth;
    CVec3 const voltages = kPeakToRms * (to_earth ? measured.phase_voltages() : measured.line_voltages());
    // Each voltage set is held against its own nominal value, both in RMS like the converted
    // voltages.
    double const nominal = to_earth ? call.element.phase_voltage() : call.element.nominal_voltage;
    double const band = call.options().power_quality.NormalVoltageRange * nominal;
    auto const deviation = [nominal](Complex voltage) { return std::abs(voltage.abs() - nominal); };

    // A single voltage outside the band ends the check without a verdict, since the negative
    // sequence below is only telling when all three are near nominal.
    if (std::ranges::any_of(voltages, [&](Complex voltage) { return deviation(voltage) > band; })) {
        return conclude(call.title, check.skip_text, kNothingWrong);
    }
    // In the right order the negative sequence is near 0, in the reversed order near nominal. With
    // nominal 100 V and a band of 10 V, 0 V deviates by 100 and is confirmed, while 98 V deviates
    // by 2 and is rejected.
    if (deviation(symmetrical_components(voltages)[kNegativeSequence]) >= band) return confirm(call.title, verdict);
    msg_number(kVoltagePhaseOrderWrong, level, check.message_detail);
    return reject(call.title, verdict, to_earth ? ChannelMask::kPhaseVoltages : ChannelMask::kLineVoltages);
}

/// The sum of the amplitude errors of IA, IB, IC and IN.
std::optional<double> total_current_error(Measurements const& measured) {
    double total = 0;
    for (ComponentPhase const phase : kPhasesAndNeutral) {
        auto const error = measured.current_error(phase);
        // A partial sum would make the tolerance too tight, so one absent error voids the total.
        if (!error) return std::nullopt;
        total += *error;
    }
    return total;
}

/// True when the currents are equal within 10 % and each leads the next by 120 degrees (`sense` 1) or lags it (-1).
bool is_balanced(CVec3 const& currents, int sense) {
    constexpr double kModulusTolerance = 0.1;
    constexpr double kLeastShift = 1.9943929165522185;  // 120 degrees -/+ 0.1 rad
    constexpr double kMostShift = 2.1943929195324507;
    return std::ranges::all_of(kPhases, [&](ComponentPhase phase) {
        Complex const first = currents[phase_index(phase)];
        Complex const second = currents[phase_index(next_phase(phase))];
        // The difference needs wrapping: L2 at -120 and L3 at 120 degrees differ by -240, which is
        // a lead of 120. Multiplying by the sense lets one window serve both directions.
        double const shift = sense * wrap_radians(cplx_arg(first) - cplx_arg(second));
        return std::abs(first.abs() - second.abs()) <= kModulusTolerance * first.abs() && shift >= kLeastShift &&
               shift <= kMostShift;
    });
}

// With 1000 A nominal, the positive sequence must exceed 200 A RMS. At 400 A, the zero and
// negative sequences must each stay below 20 A.
bool carries_balanced_load(EvaFeeder const& feeder, CVec3 const& currents) {
    constexpr double kLeastLoadRatio = 0.2;
    constexpr double kMostUnbalance = 0.05;
    CVec3 const sequence = symmetrical_components(currents);
    double const load = sequence[kPositiveSequence].abs();
    return load > kLeastLoadRatio * feeder.nominal_current * kRmsToPeak &&
           sequence[kZeroSequence].abs() < kMostUnbalance * load &&
           sequence[kNegativeSequence].abs() < kMostUnbalance * load;
}

}  // namespace

// Writes the same verdict field as the phase-to-phase variant, so a failure of either one remains.
ChannelMask bus_voltage_sum_pe_check(BusbarCall const& call) {
    return check_voltage_sum(call, VoltageSet::kPhaseToEarth, "B Vplaus alg1", call.result().voltage_sum_verdict);
}

ChannelMask bus_voltage_sum_pp_check(BusbarCall const& call) {
    return check_voltage_sum(call, VoltageSet::kPhaseToPhase, "B Vplaus alg2", call.result().voltage_sum_verdict);
}

ChannelMask feeder_voltage_sum_pe_check(FeederCall const& call) {
    return check_voltage_sum(call, VoltageSet::kPhaseToEarth, "F Vplaus alg1", call.result().voltage_plausible);
}

ChannelMask feeder_voltage_sum_pp_check(FeederCall const& call) {
    return check_voltage_sum(call, VoltageSet::kPhaseToPhase, "F Vplaus alg2", call.result().voltage_plausible);
}

ChannelMask bus_phase_rotation_pe_check(BusbarCall const& call) {
    return check_voltage_rotation(call, {VoltageSet::kPhaseToEarth, "B VPR alg1", "SKIPPED", place_of(call)},
                                  call.result().rotation_verdict);
}

ChannelMask bus_phase_rotation_pp_check(BusbarCall const& call) {
    return check_voltage_rotation(call, {VoltageSet::kPhaseToPhase, "B VPR alg2", "SKIPPED", place_of(call)},
                                  call.result().rotation_verdict);
}

// The message names the feeder without the state, unlike the busbar variants.
ChannelMask feeder_voltage_phase_rotation(FeederCall const& call) {
    return check_voltage_rotation(
        call, {VoltageSet::kPhaseToEarth, "F VPR alg1", "SKIPPED (off-nominal voltages)", call.element.name},
        call.result().voltage_rotation);
}

ChannelMask feeder_current_sum_check(FeederCall const& call) {
    // A reversed neutral is only believed when both it and the sum of the phases stand well above the tolerance.
    constexpr double kReversalMargin = 4;
    auto const& options = call.options().verify_inputs;
    if (switched_off(call.title, options.VerifyResidualCurrentMsg)) return kNothingWrong;

    Measurements const measured{call.components(), "F Iplaus alg1"};
    CVec3 const currents = measured.phase_currents();
    Complex const neutral = measured.current(ComponentPhase::kNeutral);
    auto const errors = total_current_error(measured);
    // Without all four errors there is no tolerance to judge by; the verdict stays as it was.
    if (!errors) return kNothingWrong;

    double const largest = CVec3MaxModulus(currents);
    // The relative part of the tolerance shrinks with the current, so small currents are not
    // judged at all.
    if (largest < options.ISumMin * (call.element.nominal_current * kRmsToPeak)) {
        return skipped<ChannelMask>(call.title, "low current");
    }
    Complex const sum = CVec3Sum(currents);
    // The errors are added in full, as if all pointed the same way. With IDiffToSum 0.1, a largest
    // current of 1000 A and errors of 5 A each, the limit is 120 A.
    double const tolerance = options.IDiffToSum * largest + *errors;
    if ((sum + neutral).abs() <= tolerance) return confirm(call.title, call.result().current_plausible);

    // With a limit of 120 A, a phase sum of 600 A and IN also +600 A, the sum test gives 1200 A,
    // the difference is 0 and 600 exceeds 480, so IN is reversed. At 400 A each the margin is not
    // met and all currents are rejected.
    bool const reversed =
        (sum - neutral).abs() <= tolerance && std::min(neutral.abs(), sum.abs()) > kReversalMargin * tolerance;
    msg_number_printf(kCurrentSumWrong, options.VerifyResidualCurrentMsg, "%s: %g .GT. %g A%s", place_of(call).c_str(),
                      rms_of(sum + neutral), options.IDiffToSum * largest * kPeakToRms,
                      reversed ? " but looks like IN is reversed" : "");
    QX_TRACE(kVerdictTrace, "  IL1+IL2+IL3=%.1f|%3.1f\260, IN(=-3I0)=%.1f|%3.1f\260, MaxI=%.1f, SumOfTol=%.1f\n",
             rms_of(sum), cplx_degrees(sum), rms_of(neutral), cplx_degrees(neutral), largest * kPeakToRms,
             *errors * kPeakToRms);
    if (!reversed) return reject(call.title, call.result().current_plausible, ChannelMask::kCurrents);
    trace_text(tracing(kVerdictTrace), "  Looks like IN is reversed!\n");
    // Only kEarth is returned, so the phase currents stay in use, and current_plausible is not
    // written.
    return conclude(call.title, "CORRECT but IN has been invalidated", ChannelMask::kEarth);
}

ChannelMask feeder_current_phase_rotation(FeederCall const& call) {
    MsgLevel const level = call.options().verify_inputs.CurrentPhaseOrderMsg;
    if (switched_off(call.title, level)) return kNothingWrong;

    // The temporary Measurements may end with this statement because the phasors are returned by
    // value.
    CVec3 const currents = Measurements{call.components(), "F IPR alg1"}.phase_currents();
    double const least = call.options().power_quality.CurrentUnbalanceI1Min * load_current_limit(call.element);
    if (std::ranges::any_of(currents, [least](Complex current) { return rms_of(current) < least; })) {
        return conclude(call.title, "SKIPPED", kNothingWrong);
    }
    CheckVerdict& verdict = call.result().current_rotation;
    // A lead and a lag of 120 degrees exclude each other, so the order of the two tests does not
    // affect the outcome.
    if (is_balanced(currents, -1)) {
        msg_number(kCurrentPhaseOrderWrong, level, place_of(call));
        return reject(call.title, verdict, ChannelMask::kPhaseCurrents, "WRONG (balanced negative sequence)");
    }
    if (is_balanced(currents, 1)) return confirm(call.title, verdict, "CORRECT (balanced positive sequence)");
    // Currents that are balanced in neither sense, as in most faults, prove nothing about the
    // order and leave the verdict alone.
    return conclude(call.title, "UNKNOWN", kNothingWrong);
}

ChannelMask feeder_fuse_failure(FeederCall const& call) {
    constexpr double kCollapsedRatio = 0.1;
    if (switched_off(call.title, call.options().verify_inputs.FuseFailureMsg)) return kNothingWrong;
    // Dead channels settle the matter first; the collapse test runs only when none is found.
    if (ChannelMask const dead = reject_dead_voltages(call); dead != kNothingWrong) return dead;

    Measurements const measured{call.components(), "F FF alg1"};
    CVec3 const voltages = measured.phase_voltages();
    CVec3 const currents = measured.phase_currents();
    double const nominal = call.element.phase_voltage() * kRmsToPeak;
    double const band = call.options().power_quality.NormalVoltageRange * nominal;
    auto const modulus = [&](ComponentPhase phase) { return voltages[phase_index(phase)].abs(); };
    auto const is_normal = [&](ComponentPhase phase) { return std::abs(modulus(phase) - nominal) < band; };

    FuseFailure& verdict = call.result().fuse_failure;
    // Takes the first voltage at or below a tenth of nominal. The pointer declaration relies on
    // kPhases having plain pointers as iterators.
    auto const* const collapsed = std::ranges::find_if(
        kPhases, [&](ComponentPhase phase) { return modulus(phase) <= kCollapsedRatio * nominal; });
    if (collapsed == kPhases.end()) {
        verdict = FuseFailure::kNo;
        return conclude(call.title, "NO", kNothingWrong);
    }
    ComponentPhase const phase = *collapsed;
    // A short circuit that pulls a voltage down would also disturb the currents. Only two healthy
    // voltages and a balanced load therefore point to the fuse; with a second collapsed phase the
    // result is undetermined.
    if (!is_normal(next_phase(phase)) || !is_normal(previous_phase(phase)) ||
        !carries_balanced_load(call.element, currents)) {
        verdict = FuseFailure::kUndetermined;
        return conclude(call.title, "UNKNOWN", kNothingWrong);
    }
    report_fuse_failure(call, phase);
    // Just the collapsed voltage is discarded here, whereas the dead channel path also discards
    // those that involve its phase.
    return voltage_bit(phase);
}

}  // namespace qxeva
