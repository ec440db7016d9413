/*
 * Turns the results gathered for one state of a feeder or busbar into a code, flags and a quality
 * figure. For a feeder, `classify` picks the code by a fixed order of tests, and
 * `eva_feeder_state_text` then adds what a shunt shot or a dead supply implies; busbars have a
 * shorter chain of their own. The quality functions choose their weights by the state code, so
 * coding has to come first. They store nothing and hand the figure to the caller.
 */
#include "eva/state_codes.hpp"

#include <string>
#include <utility>

namespace qxeva {
namespace {

/// A location up to 3 % beyond the far end is within the error of the locators.
constexpr float kAwayRatio = 1.03F;

// What each piece of evidence contributes to the quality figure of a state.
constexpr struct { float each_verdict = 0.15F, location = 0.25F, each_group = 0.05F; } kFaultWeights;
// Each set of weights adds up to 1 when all evidence is present. Here that is 0.4 + 0.3 + 3 * 0.1,
// and for a fault 4 * 0.15 + 0.25 + 3 * 0.05. Raising one weight means lowering another.
constexpr struct { float breaker = 0.4F, detection = 0.3F, each_group = 0.1F; } kSoundWeights;
constexpr struct { float shunt = 0.3F, detection = 0.4F, measured = 0.3F; } kHealthyWeights;
constexpr struct { float shunt = 0.2F, detection = 0.3F, phases = 0.3F, measured = 0.2F; } kDropWeights;

struct Classification {
    FeederStateCode code = FeederStateCode::kUnknown;
    StateFlags flags = StateFlags::kNone;
    std::string explanation{};
};

// An empty text means that no defect was found. `classify` and `has_valid_measurements` use it as
// their test, so a further line added here also makes states invalid.
std::string measurement_defects(FeederStateResult const& result) {
    std::string lines;
    if (result.voltage_rotation == CheckVerdict::kWrong) lines += "Voltage phase order not correct\n";
    if (result.current_rotation == CheckVerdict::kWrong) lines += "Current phase order not correct\n";
    if (result.fuse_failure == FuseFailure::kYes) lines += "Fuse failure\n";
    if (result.voltage_plausible == CheckVerdict::kWrong) lines += "Voltages are not plausible\n";
    if (result.current_plausible == CheckVerdict::kWrong) lines += "Currents are not plausible\n";
    return lines;
}

std::string breaker_line(FeederStateResult const& result) {
    return result.has_open_poles() ? "Breaker open (at least one pole)\n"
                                   : "Breaker closed or unknown breaker status\n";
}

// Direction decides the flag: forward first, then any other direction result as reverse. A swing
// is looked for only without a direction result, and if there is none either, `kDetect` remains.
Classification classify_fault(EvaFeeder const& feeder, FeederStateResult const& result) {
    Classification fault{result.has_open_poles() ? FeederStateCode::kClearedFault : FeederStateCode::kFault,
                         StateFlags::kDetect, "Fault detected\n" + breaker_line(result)};
    if (result.is_forward()) {
        // A forward fault without a valid location counts as lying on the feeder. For a length of
        // 20 the limit is 20.6, so a distance of 20.4 gives `kFaulted` and 21 gives `kAway`.
        bool const away = result.fl_valid && result.fl.distance >= kAwayRatio * feeder.length;
        fault.flags = away ? StateFlags::kAway : StateFlags::kFaulted;
        fault.explanation += "Forward fault\n";
    } else if (has_result(result.dir_level)) {
        fault.flags = StateFlags::kReverse;
        fault.explanation += "Backward fault\n";
    } else if (has_any(result.detector_flags, DetectorFlags::kModulationSwing)) {
        fault.flags = StateFlags::kPowerSwing;
        fault.explanation += "Modulation swing on phase voltages or currents\n";
    }
    return fault;
}

// The first test that applies decides. Defective measurements come first, so that a fault detected
// from them is not reported as one.
Classification classify(EvaFeeder const& feeder, FeederStateResult const& result) {
    using enum FeederStateCode;
    if (std::string defects = measurement_defects(result); !defects.empty()) {
        bool const fuse = result.fuse_failure == FuseFailure::kYes;
        return {kInvalid, fuse ? StateFlags::kFuseFailure : StateFlags::kNone, std::move(defects)};
    }
    if (result.has_fault()) return classify_fault(feeder, result);
    // Three open poles settle the matter even without a result from the fault detection; with
    // fewer, the later test needs that result.
    if (result.has_open_poles() && result.breaker_open == ChannelMask::kAllPhases) {
        return {kClearedSound, StateFlags::kCleared, "Breaker open three poles\nNo fault detected\n"};
    }
    // The default is `kUnknown` without flags or text, which the sequence filter treats as an
    // intron.
    if (!has_result(result.fd_level)) return {};
    std::string no_fault = "No fault detected\n" + breaker_line(result);
    if (result.has_open_poles()) return {kClearedSound, StateFlags::kCleared, std::move(no_fault)};
    // Unknown as well, but with a reason in the text. An open pole has been dealt with before and
    // takes precedence.
    if (result.pq_problem) return {kUnknown, StateFlags::kNone, "Specific power quality problem\n"};
    return {kNoFault, StateFlags::kSound, std::move(no_fault)};
}

/// How many of the three groups of measurements a feeder state has.
float measured_groups(ChannelMask mask) {
    float count = 0;
    for (ChannelMask const group : {ChannelMask::kPhaseVoltages, ChannelMask::kIres, ChannelMask::kPhaseCurrents}) {
        // A group counts only when complete: two of the three phase voltages add nothing.
        if (has_all(mask, group)) ++count;
    }
    return count;
}

}  // namespace

bool has_valid_measurements(FeederStateResult const& result) { return measurement_defects(result).empty(); }

ChannelMask phases_detected(FeederStateResult const& result, DetectionSlot slot_of_l1) {
    ChannelMask phases = ChannelMask::kNone;
    for (ComponentPhase const phase : kPhases) {
        // The answer is given in current bits, whichever group of slots `slot_of_l1` begins.
        if (slot_detected(result, phase_slot(slot_of_l1, phase))) phases |= current_bit(phase);
    }
    return phases;
}

void eva_busbar_state_code(StateIndex state, EvaBusbar& busbar) {
    BusbarState& coded = busbar.states[state];
    BusbarStateResult const& result = coded.result;
    // Set beforehand, so that a state with neither a fault nor a detection result ends as unknown,
    // whatever an earlier run left in it.
    coded.state_code = BusbarStateCode::kUnknown;
    coded.state_flags = StateFlags::kNone;
    if (result.rotation_verdict == CheckVerdict::kWrong || result.voltage_sum_verdict == CheckVerdict::kWrong) {
        coded.state_code = BusbarStateCode::kInvalid;
    } else if (result.has_fault()) {
        coded.state_code = BusbarStateCode::kVoltageDrop;
        coded.state_flags = result.has_shunt_shot() ? StateFlags::kShunt : StateFlags::kDetect;
    } else if (has_result(result.fault_detection_quality)) {
        // Without a fault, a shunt shot in a single phase is enough to mark the busbar abnormal,
        // though it stays healthy.
        bool const abnormal = result.abnormal || result.shunt_shot_phases != ChannelMask::kNone;
        coded.state_code = BusbarStateCode::kHealthy;
        coded.state_flags = abnormal ? StateFlags::kAbnormal : StateFlags::kSound;
    }
}

void eva_feeder_state_text(StateIndex state, EvaFeeder& feeder) {
    FeederState& coded = feeder.states[state];
    FeederStateResult& result = coded.result;
    Classification classification = classify(feeder, result);
    coded.state_code = classification.code;
    coded.state_flags = classification.flags;
    result.explanation = std::move(classification.explanation);

    if (result.has_shunt_shot()) coded.state_flags |= StateFlags::kShunt;
    // Has to come last, as it overrules even an invalid or faulted code. Flags and explanation
    // from `classify` stay: three open poles on a dead supply, with sound measurements and no
    // fault, give `kNoFault` with `kCleared`, `kFaulted` and `kAway`.
    if (has_result(result.dead_level) && result.dead_value) {
        // A dead supply is sound itself; the fault lies somewhere behind it.
        coded.state_code = FeederStateCode::kNoFault;
        coded.state_flags |= StateFlags::kFaulted | StateFlags::kAway;
    }
}

// Follows the final code, so a dead supply is rated with the weights of a sound state. Unknown and
// invalid states get 0.
float feeder_state_quality(FeederState const& state) {
    FeederStateResult const& result = state.result;
    float const breaker = quality_of_level(result.breaker_level);
    float const detection = quality_of_level(result.fd_level);
    float const groups = measured_groups(state.components.mask);
    if (shows_fault(state.state_code)) {
        float const verdicts =
            breaker + detection + quality_of_level(result.ps_level) + quality_of_level(result.dir_level);
        // Four verdicts of quality 1 and three groups without a valid location give 0.6 + 0 + 0.15
        // = 0.75.
        return kFaultWeights.each_verdict * verdicts +
               (result.fl_valid ? kFaultWeights.location * result.fl.quality : 0) + kFaultWeights.each_group * groups;
    }
    bool const sound =
        state.state_code == FeederStateCode::kNoFault || state.state_code == FeederStateCode::kClearedSound;
    if (!sound) return 0;
    return kSoundWeights.breaker * breaker + kSoundWeights.detection * detection + kSoundWeights.each_group * groups;
}

float busbar_state_quality(BusbarState const& state) {
    float const shunt = quality_of_level(state.result.shunt_shot_quality);
    float const detection = quality_of_level(state.result.fault_detection_quality);
    float const phases = quality_of_level(state.result.phase_selection_quality);
    float const measured = has_all(state.components.mask, ChannelMask::kPhaseVoltages) ? 1 : 0;
    switch (state.state_code) {
        case BusbarStateCode::kHealthy:
        case BusbarStateCode::kDead:
            return kHealthyWeights.shunt * shunt + kHealthyWeights.detection * detection +
                   kHealthyWeights.measured * measured;
        case BusbarStateCode::kVoltageDrop:
            // Phase selection matters for a drop but not for a healthy busbar. With 0.5 for it and
            // 1 for the rest, the figure is 0.2 + 0.3 + 0.15 + 0.2 = 0.85.
            return kDropWeights.shunt * shunt + kDropWeights.detection * detection + kDropWeights.phases * phases +
                   kDropWeights.measured * measured;
        default: return 0;
    }
}

}  // namespace qxeva
