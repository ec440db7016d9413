/*
 * Decides which phases take part in a fault, each public function from one kind of evidence:
 * current size, loop impedances, sequence currents or voltages. They return a quality level with a
 * fault type, or an empty result when the criterion does not apply or fails. They keep no state of
 * their own, but several read the state's result, so direction, loop impedances and residual
 * voltage must be there before they run. One template serves the neutral-voltage criterion for
 * feeders and busbars alike.
 */
#include "eva_algorithms/phase_selection.hpp"

#include <algorithm>
#include <cmath>

#include "elements/loop_quantities.hpp"
#include "eva_algorithms/loop_selection.hpp"
#include "eva_algorithms/row_support.hpp"

namespace qxeva {
namespace {

using Selection = PhaseSelectionResult;

constexpr FaultType earth_fault(ComponentPhase phase) { return fault_type_of(current_bit(phase), true); }

/// The fault between `first` and the phase that follows it.
constexpr FaultType two_phase_fault(ComponentPhase first, bool earth) {
    return fault_type_of(current_bit(first) | current_bit(next_phase(first)), earth);
}

Selection select(char const* title, FaultType type, QualityLevel level) {
    // The level's number is the index, so the words must follow the order of `QualityLevel`.
    constexpr std::array kLevelWords{"no", "poor", "average", "good"};
    trace_verdict(title, "%s_fault (%s result)\n", fault_type_letters(type), kLevelWords[to_underlying(level)]);
    return {level, type};
}

Selection failed(char const* title, char const* reason) {
    trace_verdict(title, "FAILED (%s)\n", reason);
    return {};
}

/// The voltage between the two phases other than `phase`; it lags that phase's by 90 degrees.
Complex opposite_line_voltage(CVec3 const& voltages, ComponentPhase phase) {
    return voltages[phase_index(next_phase(phase))] - voltages[phase_index(previous_phase(phase))];
}

/// True when two phases are short-circuited, which rules out a single earth fault.
template <typename Call>
bool has_low_line_voltage(Call const& call, CVec3 const& voltages) {
    double const least = call.options().eva.FaultMaxPhasePhaseVoltage * call.element.nominal_voltage;
    return std::ranges::any_of(
        kPhases, [&](ComponentPhase phase) { return rms_of(opposite_line_voltage(voltages, phase)) < least; });
}

/// Nothing, and a trace line, unless the voltages show a single earth fault.
template <typename Call>
std::optional<ComponentPhase> phase_along_neutral_voltage(Call const& call, char const* tag) {
    Measurements const measured{call.components(), tag};
    CVec3 const voltages = measured.phase_voltages();
    Complex const neutral = measured.voltage(ComponentPhase::kNeutral);
    if (rms_of(neutral) < call.options().eva.FaultMinNeutralVoltage * call.element.nominal_voltage) {
        return conclude(call.title, "SKIPPED (low Vn)", std::nullopt);
    }
    if (has_low_line_voltage(call, voltages)) return conclude(call.title, "SKIPPED (low Uph-ph)", std::nullopt);
    // In an isolated network even the faulted phase has a cosine of only about 0; the sound ones have -0.87.
    return std::ranges::max(kPhases, {}, [&](ComponentPhase phase) {
        // The cosine ranks the phases by how closely they point along the neutral voltage: 1 for
        // the same direction, -1 for the opposite one. It has no lower limit, so a phase is chosen
        // whenever the two checks above have passed.
        return static_cast<float>(std::cos(cplx_arg(voltages[phase_index(phase)]) - cplx_arg(neutral)));
    });
}

// ---- Superimposed currents ----

/// Superimposed currents below this many amperes (peak) have no usable angle.
constexpr double kLeastSuperimposedCurrent = 5.0;

/// True when `a` leads `b` by less than 40 degrees more or less than `degrees`.
bool leads_by_about(Complex a, Complex b, double degrees) {
    constexpr double kHalfSector = 40;
    // The product has the angle of `a` minus that of `b`. Wrapping keeps the comparison right
    // across the 180 degree seam: a lead of -170 against a wanted 180 comes out as 10 and passes.
    return std::abs(wrap_degrees(cplx_degrees(a * b.conj()) - degrees)) < kHalfSector;
}

/// Referred to the faulted phase, the three sequence currents are equal.
std::optional<FaultType> single_phase_pattern(Complex i0, Complex i1, Complex i2) {
    for (ComponentPhase const phase : kPhases) {
        // 0, 120 and 240 degrees for L1, L2 and L3. In a fault on L2 alone, I1 leads I0 by 120
        // degrees and I2 lags it by 120, so only that turn fits.
        double const turn = 120.0 * static_cast<double>(phase_index(phase));
        if (leads_by_about(i1, i0, turn) && leads_by_about(i2, i0, -turn)) return earth_fault(phase);
    }
    return std::nullopt;
}

/// Referred to the sound phase, I1 - I2 is all that remains once I0 is taken out, and the two are opposed.
std::optional<FaultType> two_phase_pattern(Complex i0, Complex i1, Complex i2, bool earth) {
    // With I0 at zero the arguments are I1 and I2 themselves, and I1 stands at -60 degrees to I2
    // for L1-L2, at 180 for L2-L3 and at 60 for L3-L1. The sectors are then 80 degrees wide with
    // gaps of 40, in which no type is given.
    if (leads_by_about(i1 - kOperatorA * i0, i2 - kOperatorA2 * i0, -60)) {
        return two_phase_fault(ComponentPhase::kL1, earth);
    }
    if (leads_by_about(i1 - kOperatorA2 * i0, i2 - kOperatorA * i0, 180)) {
        return two_phase_fault(ComponentPhase::kL2, earth);
    }
    if (leads_by_about(i1 - i0, i2 - i0, 60)) return two_phase_fault(ComponentPhase::kL3, earth);
    return std::nullopt;
}

Selection select_by_sequence_currents(char const* title, CVec3 const& change) {
    constexpr float kEarthShare = 0.1F;
    constexpr float kDominantShare = 0.99F;
    constexpr float kUnbalanceShare = 0.35F;
    auto const& [i0, i1, i2] = change;
    double const largest = CVec3MaxModulus(change);
    if (largest < kLeastSuperimposedCurrent) return failed(title, "no superimposed current");
    // Nearly pure positive sequence means all three phases. Changes of 5, 100 and 20 A pass, as 5
    // < 10, 100 > 99 and 20 < 35; with I2 at 40 A the patterns below are tried.
    if (i0.abs() < kEarthShare * largest && i1.abs() > kDominantShare * largest &&
        i2.abs() < kUnbalanceShare * largest) {
        return select(title, FaultType::kL1L2L3, QualityLevel::kGood);
    }
    bool const earth = i0.abs() > kEarthShare * largest;
    if (auto const type = earth ? single_phase_pattern(i0, i1, i2) : std::nullopt) {
        return select(title, *type, QualityLevel::kGood);
    }
    // Each difference in the next test joins I0 with I1 or I2. If I0 and the smaller of those two
    // add up to less than 5 A, that difference has no usable angle: 1, 3 and 50 A stop here.
    if (i0.abs() + std::min(i1.abs(), i2.abs()) < kLeastSuperimposedCurrent) {
        return failed(title, "I1-I0/I2-I0 criteria are not usable");
    }
    if (auto const type = two_phase_pattern(i0, i1, i2, earth)) return select(title, *type, QualityLevel::kGood);
    return conclude(title, "FAILED", Selection{});
}

// ---- Dynamic circle ----

bool has_impedance_or_overcurrent_start(FeederStateResult const& result) {
    return std::ranges::any_of(kFaultLoops,
                               [&](FaultLoop loop) { return slot_detected(result, impedance_slot(loop)); }) ||
           std::ranges::any_of(kPhases, [&](ComponentPhase phase) {
               return slot_detected(result, phase_slot(DetectionSlot::kWeakOvercurrentL1, phase));
           });
}

// The first pass finds the smallest impedance, the second marks the loops below 1.5 times that
// value. With 2, 2.8 and 3 ohms the limit is 3, so the first two are marked and the third, right
// on the circle, is not.
LoopFlags loops_inside_circle(FeederStateResult const& result) {
    constexpr double kCircleFactor = 1.5;
    double smallest = HUGE_VAL;
    for (auto const& impedance : result.loop_impedances) {
        if (impedance) smallest = std::min(smallest, impedance->abs());
    }
    LoopFlags flags{};
    for (FaultLoop const loop : kFaultLoops) {
        auto const& impedance = result.loop_impedances[loop_index(loop)];
        if (impedance && impedance->abs() < kCircleFactor * smallest) flags[loop] = LoopFlag::kFixed;
    }
    return flags;
}

FaultType fault_type_of_loops(LoopFlags const& flags) {
    ChannelMask earthed = ChannelMask::kNone;
    for (FaultLoop const loop : flags.active(kEarthLoops)) earthed |= current_bit(first_phase(loop));
    auto const phase_loops = flags.active(kPhaseLoops);

    // Two different phase loops already touch all three phases, as L1-L2 and L2-L3 do.
    if (earthed == ChannelMask::kAllPhases || phase_loops.size() >= 2) return FaultType::kL1L2L3;
    bool const two_earth_loops = earthed != ChannelMask::kNone && !is_single_phase(earthed);
    // Two earth loops settle the pair by themselves, and a phase loop beside them is not looked
    // at.
    if (phase_loops.empty() || two_earth_loops) return fault_type_of(earthed, earthed != ChannelMask::kNone);
    ChannelMask const pair = loop_mask(phase_loops.front()) & ChannelMask::kAllPhases;
    // One phase loop and at most one earth loop remain. L1-L2 with the earth loop of L1 is an
    // earthed fault; with that of L3 it is not.
    return fault_type_of(pair, has_any(pair, earthed));
}

// ---- Earth-fault recognition ----

/// Why the phase currents rule out a small earth fault, or null.
char const* overcurrent_objection(FeederCall const& call, double residual_current) {
    constexpr float kLeastResidualShare = 0.7F;
    int overloaded = 0;
    bool dominated = false;
    for (ComponentPhase const phase : kPhases) {
        auto const current = optional_current_rms(call.components(), phase);
        // A phase that is not measured counts as not overloaded, so a missing current raises no
        // objection.
        if (!current || *current <= call.element.nominal_current) continue;
        ++overloaded;
        // With 500 A in an overloaded phase, the residual current must reach 350 A to avoid the
        // objection.
        dominated |= residual_current < kLeastResidualShare * *current;
    }
    if (overloaded > 1) return "multiple phase overcurrent";
    return dominated ? "phase overcurrent dominates the residual current" : nullptr;
}

// Expects the magnitude of the sine. The limits are about 0.17, 0.29 and 0.42, so 12 degrees
// (0.21) is average and 20 degrees (0.34) is poor.
QualityLevel level_of_alignment(float sine) {
    if (sine < std::sin(to_radians(10))) return QualityLevel::kGood;
    if (sine < std::sin(to_radians(17))) return QualityLevel::kAverage;
    return sine < std::sin(to_radians(25)) ? QualityLevel::kPoor : QualityLevel::kNone;
}

}  // namespace

Selection feeder_ps_currents(FeederCall const& call) {
    constexpr double kLeastFaultedShare = 0.25;
    constexpr double kLeastEarthShare = 0.05;
    Measurements const measured{call.components(), "F PS alg0"};
    CVec3 const currents = kPeakToRms * measured.phase_currents();
    double const residual = rms_of(measured.residual_current());
    double const load = load_current_limit(call.element);
    double const largest = CVec3MaxModulus(currents);
    // Taking `load` into the maximum keeps the threshold from falling below it, so no phase can be
    // both faulted and sound. With a load limit of 400 A, a configured minimum of 600 A and
    // currents of 4000, 3500 and 700 A, the threshold is 1000 A: two phases are faulted and the
    // third is neither.
    double const threshold =
        std::max({call.options().eva.FaultyPhaseMinCurrent * load, load, kLeastFaultedShare * largest});

    ChannelMask faulted = ChannelMask::kNone;
    ChannelMask sound = ChannelMask::kNone;
    for (ComponentPhase const phase : kPhases) {
        double const current = currents[phase_index(phase)].abs();
        if (current >= threshold) faulted |= current_bit(phase);
        if (current < load) sound |= current_bit(phase);
    }
    if (faulted == ChannelMask::kNone) {
        trace_detail(call.title, "SKIPPED\n");
        return {};
    }
    // A single faulted phase needs earth to close its circuit, whatever the residual current. With
    // more phases the residual must exceed 5% of the largest current, 200 A for 4000 A.
    bool const earth = is_single_phase(faulted) || residual > kLeastEarthShare * largest;
    FaultType const type = fault_type_of(faulted, earth);
    trace_verdict(call.title, "%s%s_fault\n", fault_type_letters(type), earth && !involves_earth(type) ? "(G)" : "");
    // A phase between the load limit and the threshold leaves a doubt, which lowers the level to
    // average.
    return {(faulted | sound) == ChannelMask::kAllPhases ? QualityLevel::kGood : QualityLevel::kAverage, type};
}

Selection feeder_ps_dynamic_circle(FeederCall const& call) {
    FeederStateResult const& result = call.result();
    if (!has_loop_impedances(result)) return skipped<Selection>(call.title, "no impedances available");
    // The circle compares impedances only with each other, so even plain load would yield a
    // smallest loop. A detected start is what shows that there is a fault to classify.
    if (!has_impedance_or_overcurrent_start(result)) {
        return skipped<Selection>(call.title, "no impedance or phase overcurrent start");
    }
    LoopFlags flags = loops_inside_circle(result);
    phasesel_select_loops(call.element, call.state, flags);
    FaultType const type = fault_type_of_loops(flags);
    if (type != FaultType::kNone) return select(call.title, type, QualityLevel::kGood);
    trace_verdict(call.title, "%s", "");
    return {};
}

Selection feeder_ps_superimposed_currents(FeederCall const& call) {
    constexpr char const* kTag = "F PS alg2";
    if (call.state < 1) {
        msg_number(kNoPreviousState, MsgLevel::kUnspecified, kTag);
        return {};
    }
    if (call.result().is_backward() && !call.element.is_feeding()) {
        return skipped<Selection>(call.title, "backward fault");
    }
    // Read as optional on purpose: `Measurements` would turn a missing phasor into zero, and the
    // whole load current would then pass for a change.
    auto const before = component_get_phasors(call.element.states[call.state - 1].components, ComponentKind::kCurrent);
    if (!before) return failed(call.title, "cannot obtain prefault measurements");
    CVec3 const now = Measurements{call.components(), kTag}.phase_currents();
    return select_by_sequence_currents(call.title, state_sequence_quantities(*before, now));
}

Selection feeder_ps_lg_voltages(FeederCall const& call) {
    auto const phase = phase_along_neutral_voltage(call, "F PS volt");
    return phase ? select(call.title, earth_fault(*phase), QualityLevel::kPoor) : Selection{};
}

Selection bus_phase_selection_by_voltages(BusbarCall const& call) {
    auto const phase = phase_along_neutral_voltage(call, "B PS volt");
    if (!phase) return {};
    trace_verdict(call.title, "%s_fault\n", fault_type_letters(earth_fault(*phase)));
    return {QualityLevel::kAverage, earth_fault(*phase)};
}

Selection feeder_ps_ll_voltages(FeederCall const& call) {
    constexpr float kLeastGapRatio = 0.15F;
    EvaOptions const& options = call.options().eva;
    CVec3 const voltages = Measurements{call.components(), "F PS volt_ll"}.line_voltages();
    auto const neutral = component_get_phasor(call.components(), ComponentKind::kVoltage, ComponentPhase::kNeutral);
    // A neutral voltage that is not measured does not stop this criterion; only a measured high
    // one does.
    if (neutral && rms_of(*neutral) >= options.FaultMinNeutralVoltage * call.element.nominal_voltage) {
        return skipped<Selection>(call.title, "high Vn");
    }
    double const threshold = options.UndervoltageRatio * call.element.nominal_voltage;
    auto const rms = [&](ComponentPhase first) { return rms_of(voltages[phase_index(first)]); };
    for (ComponentPhase const first : kPhases) {
        QX_TRACE(kDetailTrace, "  loop %zu: v_ll=%.5lg kV (v_ll_f_max=%.4lg kV)\n", loop_index(phase_loop(first)),
                 rms(first) / 1000, threshold / 1000);
    }
    ComponentPhase const lowest = std::ranges::min(kPhases, {}, rms);
    if (rms(lowest) > threshold) return skipped<Selection>(call.title, "no LL loop undervoltage");
    // Both other voltages must lie clearly above the lowest. With a threshold of 80 kV the gap is
    // 12 kV, so a lowest voltage of 50 kV needs the others at 62 kV or more.
    if (std::min(rms(next_phase(lowest)), rms(previous_phase(lowest))) < rms(lowest) + kLeastGapRatio * threshold) {
        return skipped<Selection>(call.title,
                                  "no clear discrimination, may be LLL fault or fault beyond the transformer");
    }
    return select(call.title, two_phase_fault(lowest, false), QualityLevel::kPoor);
}

Selection feeder_lg_fault_recognition(FeederCall const& call) {
    FeederStateResult const& result = call.result();
    if (result.is_backward()) return skipped<Selection>(call.title, "backward fault");
    Measurements const measured{call.components(), "F PS volt"};
    CVec3 const voltages = measured.phase_voltages();
    // 3 I0 has the opposite sign to IN. Without the turn, the angles below would be off by 180
    // degrees.
    Complex const residual_current = -measured.residual_current();

    if (!result.residual_voltage) return skipped<Selection>(call.title, "no valid U0");
    if (result.residual_voltage->value.abs() < least_residual_voltage(call)) {
        return skipped<Selection>(call.title, "low U0");
    }
    if (has_low_line_voltage(call, voltages)) return skipped<Selection>(call.title, "low Uph-ph");
    if (char const* objection = overcurrent_objection(call, rms_of(residual_current))) {
        return skipped<Selection>(call.title, objection);
    }

    // 0 means aligned, 1 at right angles or refused. The driving voltage is rebuilt from the two
    // other phases, since the faulted phase's own voltage may have collapsed; the factor j undoes
    // the lag of 90 degrees.
    auto const misalignment = [&](ComponentPhase phase) {
        double const lag = cplx_arg(kJ * opposite_line_voltage(voltages, phase)) - cplx_arg(residual_current);
        // A forward current that lags L1 by 60 degrees is exactly opposite to L3, which must not pass for aligned.
        if (result.is_forward() && std::cos(lag) <= 0) return 1.0F;
        // The absolute sine is the same at 0 and 180 degrees, so both polarities pass unless the
        // direction is forward. In the case above L1 and L2 give 0.87 and L3 gives 1, so no level
        // is reached.
        return static_cast<float>(std::abs(std::sin(lag)));
    };
    ComponentPhase const best = std::ranges::min(kPhases, {}, misalignment);
    QualityLevel const level = level_of_alignment(misalignment(best));
    // The minimum names a phase in any case; the level decides whether it is believed.
    if (!has_result(level)) return conclude(call.title, "NO (not a recognized LG fault)", Selection{});
    return select(call.title, earth_fault(best), level);
}

}  // namespace qxeva
