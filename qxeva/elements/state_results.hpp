// What the algorithms conclude about one feeder or busbar in one system state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "elements/channel_mask.hpp"
#include "elements/fl_result.hpp"
#include "elements/quality.hpp"
#include "frame/detector_flags.hpp"
#include "numerics/three_phase.hpp"

namespace qxeva {

inline constexpr std::size_t kMaxStateStringLength = 255;
inline constexpr std::size_t kMaxStateDetailsLength = 511;

/// The outcome of a plausibility check of the measurements.
enum class CheckVerdict : std::uint32_t { kWrong = 0, kCorrect = 1, kNotEvaluated = 2 };

enum class FuseFailure : std::uint32_t { kNo = 0, kYes = 1, kUndetermined = 2 };

/// Against the previous state.
enum class PowerChange : std::uint32_t { kUndecided = 0, kNone = 1, kIncrease = 2, kDecrease = 3 };

/// Forward is from the busbar into the feeder.
enum class FaultDirection : std::uint32_t { kBackward = 0, kForward = 1, kUnset = 2 };

/// A complex quantity and the radius of the circle in which the true value lies.
struct UncertainPhasor {
    Complex value{};
    float uncertainty = 0;
};

/// The fault detections that keep a result of their own in a feeder state. Slots 10, 15 and 16 have no writer.
enum class DetectionSlot : std::uint32_t {
    kUndervoltageL1 = 0,
    kUndervoltageL2 = 1,
    kUndervoltageL3 = 2,
    kOvervoltageL1 = 3,
    kOvervoltageL2 = 4,
    kOvervoltageL3 = 5,
    kNeutralOvervoltage = 6,
    kWeakOvercurrentL1 = 7,
    kWeakOvercurrentL2 = 8,
    kWeakOvercurrentL3 = 9,
    kWeakOvercurrentNeutral = 10,
    kResidualOvercurrent = 11,
    kStrongOvercurrentL1 = 12,
    kStrongOvercurrentL2 = 13,
    kStrongOvercurrentL3 = 14,
    kStartBinaries = 17,
    kTripBinaries = 18,
    kWaveformEarthFault = 19,
    kImpedanceL1E = 20,
    kImpedanceL2E = 21,
    kImpedanceL3E = 22,
    kImpedanceL1L2 = 23,
    kImpedanceL2L3 = 24,
    kImpedanceL3L1 = 25,
    kCurrentVariation = 26,
};
inline constexpr std::size_t kDetectionSlotCount = 27;

/// The slot of `phase` in the group that starts with `slot_of_l1`.
constexpr DetectionSlot phase_slot(DetectionSlot slot_of_l1, ComponentPhase phase) {
    return static_cast<DetectionSlot>(to_underlying(slot_of_l1) + phase_index(phase));
}

constexpr DetectionSlot impedance_slot(FaultLoop loop) {
    return static_cast<DetectionSlot>(to_underlying(DetectionSlot::kImpedanceL1E) + loop_index(loop));
}

struct ResultSlot {
    bool detected = false;
    QualityLevel level = QualityLevel::kNone;
};

/// Refers a loop impedance to the voltage behind the source: Z' = Z * factor - offset.
struct LoopCorrection {
    Complex offset{};
    Complex factor = kComplexOne;

    Complex apply(Complex impedance) const { return impedance * factor - offset; }
};

/// The fault current that flows through the measuring point.
struct LocalFaultCurrent {
    QualityLevel level = QualityLevel::kNone;  ///< kNone: not known
    FaultLoop loop = FaultLoop::kL1E;
    float current = kNotAvailable;  ///< A RMS
    LoopKind kind = LoopKind::kLineGround;
};

/// The breaker and fault state machines of the equipment monitoring. Times are seconds on the common axis.
struct CbMonitorState {
    static constexpr float kNoTime = -1.0e20F;

    ChannelMask open_phases = ChannelMask::kNone;
    ChannelMask closed_phases = ChannelMask::kNone;
    ChannelMask trip_phases = ChannelMask::kNone;  ///< opened at the start of this state
    bool trip = false;
    float trip_time = 0;
    ChannelMask reclose_phases = ChannelMask::kNone;  ///< closed at the start of this state
    bool reclose = false;
    float reclose_time = 0;
    bool fault = false;
    bool no_fault = false;
    float inception_time = 0;   ///< of the present fault, or `kNoTime`
    float extinction_time = 0;  ///< of the last fault, or `kNoTime`
};

/// A record that holds a short part of a fault state: too short for its phasors where it ends within the first cycle
/// after the change that began the part, or else short enough that a location on it is withheld (from one end) or said
/// to be uncertain (from both) where the phasors fit the signal poorly.
struct ShortRecordPart {
    std::string record;        ///< its path, as the queue holds it
    double from = 0.0;         ///< where the part begins, s on the common axis: at a change, or at the record's start
    double length = 0.0;       ///< s of the state that the record holds from there
    bool change_found = true;  ///< the part begins at a change; else the record shows none before it
    bool left_out = false;     ///< too short for its phasors, so the location does without the record
    bool after_end_change = false;   ///< it follows a change in the record's last cycle, as its record's notes say
    bool length_noted = false;       ///< the record is too short for two states, as its record's notes say
    bool beside_longer_end = false;  ///< left out for its poor fit, where the line's other end holds more of the state
    float unexplained = 0.0F;        ///< of a part located on: the worst share of a signal that its phasors leave over
};

// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): the fields are grouped by topic
struct FeederStateResult {
    // Plausibility of the measurements.
    DetectorFlags detector_flags{};  ///< union over the state's components
    CheckVerdict voltage_rotation = CheckVerdict::kNotEvaluated;
    CheckVerdict current_rotation = CheckVerdict::kNotEvaluated;
    CheckVerdict voltage_plausible = CheckVerdict::kNotEvaluated;  ///< the voltage sum
    CheckVerdict current_plausible = CheckVerdict::kNotEvaluated;  ///< the current sum
    FuseFailure fuse_failure = FuseFailure::kUndetermined;
    bool currents_by_model = false;  ///< the currents were computed from the other feeders of the substation
    bool pq_problem = false;         ///< a specific power-quality problem was found

    // Derived quantities, all RMS.
    std::optional<CVec3> sequence_voltages;           ///< V0, V1, V2
    std::optional<CVec3> sequence_currents;           ///< I0, I1, I2
    std::optional<UncertainPhasor> residual_voltage;  ///< +3 V0, less a standing offset
    std::optional<UncertainPhasor> residual_current;  ///< +3 I0
    /// 3I0th: what the feeder would carry under the present 3 V0 if it were closed and sound.
    std::optional<UncertainPhasor> expected_residual_current;
    std::optional<UncertainPhasor> power;  ///< P + jQ into the feeder; MW, MVAr, MVA
    PowerChange power_change = PowerChange::kUndecided;
    std::array<std::optional<Complex>, kFaultLoopCount> loop_impedances;  ///< Ohm, by `loop_index`

    // The network behind the measuring point, from the superimposed quantities.
    std::array<std::optional<Complex>, 3> source_impedances;  ///< Ohm, by sequence; only plausible values
    std::optional<float> short_circuit_power;                 ///< VA
    std::optional<LoopCorrection> loop_correction;

    // Switchgear.
    QualityLevel breaker_level = QualityLevel::kNone;
    ChannelMask breaker_open = ChannelMask::kNone;  ///< the open poles
    QualityLevel shunt_level = QualityLevel::kNone;
    ChannelMask shunt_phases = ChannelMask::kNone;  ///< the phases that a shunt circuit breaker earths
    bool shunt_shot_mark = false;                   ///< the state precedes a shunt shot and is never demoted
    QualityLevel dead_level = QualityLevel::kNone;
    bool dead_value = false;  ///< the requalification has declared the feeder dead

    // Fault detection.
    QualityLevel fd_level = QualityLevel::kNone;
    bool fault_detected = false;
    bool fd_specific = false;         ///< the criteria that are specific to this feeder found the fault
    float overcurrent_threshold = 0;  ///< A; the weak-overcurrent threshold of the substation's largest feeder
    bool waveform_blocked = false;    ///< switching or a power change would be taken for an earth fault
    bool residual_fault = false;      ///< the residual overcurrent found a fault
    std::array<bool, kFaultLoopCount> loop_started{};  ///< the loop's impedance lies inside the start zone
    std::array<ResultSlot, kDetectionSlotCount> slots{};

    // The states around the fault.
    bool superposition = false;  ///< the previous state is sound and may be subtracted from this one
    bool prefault_valid = false;
    int prefault_state = -1;
    bool postfault_valid = false;
    int postfault_state = -1;

    // Phases, direction and location.
    QualityLevel ps_level = QualityLevel::kNone;
    FaultType ps_fault_type = FaultType::kNone;
    QualityLevel dir_level = QualityLevel::kNone;
    FaultDirection direction = FaultDirection::kUnset;
    bool fl_valid = false;
    FlResult fl;
    std::optional<ShortRecordPart> short_part;  ///< set where a short record was left out or fit poorly
    LocalFaultCurrent local_current;
    bool overcurrent = false;  ///< a strong overcurrent flows in the direction of the fault
    ChannelMask overcurrent_phases = ChannelMask::kNone;

    CbMonitorState monitor;

    std::string state_string;  ///< translated; `kMaxStateStringLength` characters at most
    std::string details;       ///< translated; `kMaxStateDetailsLength` characters at most
    std::string explanation;   ///< of the state code, in several lines

    bool has_open_poles() const { return has_result(breaker_level) && breaker_open != ChannelMask::kNone; }
    bool has_shunt_shot() const { return has_result(shunt_level) && shunt_phases != ChannelMask::kNone; }
    bool has_fault() const { return has_result(fd_level) && fault_detected; }
    bool is_forward() const { return has_result(dir_level) && direction == FaultDirection::kForward; }
    bool is_backward() const { return has_result(dir_level) && direction == FaultDirection::kBackward; }
};

/// Forgets phases, direction and location.
void feeder_state_fl_init(FeederStateResult& result);

/// Forgets all that the algorithms concluded. What other steps have noted stays: `currents_by_model`,
/// `waveform_blocked`, `residual_fault`, the overcurrent result, `monitor` and `explanation`.
void feeder_state_result_init(FeederStateResult& result);

inline void state_result_slot_set(FeederStateResult& result, DetectionSlot slot, bool detected, QualityLevel level) {
    result.slots[to_underlying(slot)] = {detected, level};
}

/// The slot's level when its verdict is `detected`, else no result.
inline QualityLevel state_result_slot_get(FeederStateResult const& result, DetectionSlot slot, bool detected) {
    ResultSlot const& held = result.slots[to_underlying(slot)];
    return held.detected == detected ? held.level : QualityLevel::kNone;
}

/// True when the detection of that slot has found a fault.
inline bool slot_detected(FeederStateResult const& result, DetectionSlot slot) {
    return has_result(state_result_slot_get(result, slot, true));
}

struct BusbarStateResult {
    DetectorFlags detector_flags{};  ///< union over the state's components
    CheckVerdict rotation_verdict = CheckVerdict::kNotEvaluated;
    CheckVerdict voltage_sum_verdict = CheckVerdict::kNotEvaluated;
    bool abnormal = false;
    std::optional<CVec3> sequence_voltages;  ///< V0, V1, V2, RMS
    QualityLevel shunt_shot_quality = QualityLevel::kNone;
    ChannelMask shunt_shot_phases = ChannelMask::kNone;
    QualityLevel fault_detection_quality = QualityLevel::kNone;
    bool fault_detected = false;
    QualityLevel phase_selection_quality = QualityLevel::kNone;
    FaultType phase_selection_type = FaultType::kNone;
    std::string state_string;  ///< translated; `kMaxStateStringLength` characters at most
    std::string details;       ///< translated; `kMaxStateDetailsLength` characters at most

    bool has_shunt_shot() const { return has_result(shunt_shot_quality) && shunt_shot_phases != ChannelMask::kNone; }
    bool has_fault() const { return has_result(fault_detection_quality) && fault_detected; }
};

}  // namespace qxeva
