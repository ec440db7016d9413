#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "elements/fl_result.hpp"
#include "fault_location/zep_fault_type.hpp"
#include "numerics/three_phase.hpp"

namespace qxeva {

enum class FlengMethod : std::uint32_t { kNone = 0, kSingleEnded = 1, kTwoEnded = 2 };

/// The poles L1, L2, L3 of the breaker at the remote end: C closed, O open.
enum class RemoteCbState : std::int32_t { kCCC = 0, kOOO = 1, kOCC = 2, kCOC = 3, kCCO = 4 };

inline constexpr std::size_t kCostCurvePoints = 101;
/// Stands for a tolerance, deviation, current, resistance or position that was not estimated.
inline constexpr float kNotEstimated = -1.0F;

/// What the line locators found. Costs are the mismatch of the fit in dB of the nominal voltage: lower is better.
struct FlengResult {
    FlengMethod method = FlengMethod::kNone;
    float final_cost = 0;
    int fault_section = 0;              ///< Counted from the local end.
    float section_position = 0;         ///< Within that section, from 0 on the local side to 1.
    float distance = 0;                 ///< From the local end, km.
    float tolerance = 0;                ///< Standard deviation of the distance, km, or `kNotEstimated`.
    HeldAt held_at = HeldAt::kNowhere;  ///< Where a fault that fitted no point of the line was held.
    /// The end of the line that `distance` lies at, held there or fitted there, as for a fault at the station.
    HeldAt line_end = HeldAt::kNowhere;
    /// km from the local end that the faulted loop's reactance there gives, where the location reached an end.
    std::optional<float> end_reactance_km{};

    // Two-ended only; RMS values in A and V.
    CVec3 sending_currents{};
    CVec3 receiving_currents{};                 ///< As measured, not turned by `sync_angle`.
    std::array<float, 3> fault_currents_rms{};  ///< At the fault point.
    std::array<float, 3> fault_voltages_rms{};
    std::array<float, kCostCurvePoints> cost_positions{};  ///< In the faulted section; -1 without `PlotCostFunction`.
    std::array<float, kCostCurvePoints> cost_values{};

    PhaseMask phase_mask = PhaseMask::kNone;  ///< Empty when no fault was identified on the line.
    int faulted_count = 0;                    ///< Conductors in `phase_mask`.
    float fault_current_rms = 0;              ///< A; estimated only when `faulted_count` is 2.
    float fault_resistance_est = 0;           ///< Ohm; likewise.

    RemoteCbState remote_breaker_status = RemoteCbState::kCCC;  ///< Single-ended only.

    // Two-ended only.
    float sync_cost = 0;
    float sync_angle = 0;            ///< Turns the remote phasors into the local time frame, rad; not reduced to ±pi.
    float sync_angle_deviation = 0;  ///< rad; 0 or `kNotEstimated` without `ErrorComputation`.

    float quality = 0;  ///< From 0 to 1.
};

}  // namespace qxeva
