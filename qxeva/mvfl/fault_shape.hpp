// The ten fault types by their symmetry, so that each rule is written once for all rotations of the phases.
#pragma once

#include <cstddef>

#include "elements/channel_mask.hpp"
#include "mvfl/uniform_line.hpp"

namespace qxeva {

enum class FaultFamily { kPhaseToEarth, kPhaseToPhase, kTwoPhasesToEarth, kThreePhase };

/// The voltage and the current of a fault loop.
struct LoopValues {
    Complex voltage{};
    Complex current{};

    [[nodiscard]] Complex impedance() const { return voltage / current; }
    [[nodiscard]] bool carries_current() const { return current.abs() > kNegligibleModulus; }
};

/// The loop of one phase, 0 to 2, and earth.
inline LoopValues earth_loop_values(LinePoint const& point, std::size_t phase) {
    return {point.voltages[phase], point.currents[phase]};
}

/// The loop of a phase and the next one: the difference of their voltages and half that of their currents. Its
/// impedance is twice that of the line, plus the resistance between the phases.
inline LoopValues phase_loop_values(LinePoint const& point, std::size_t first) {
    std::size_t const second = (first + 1) % 3;
    return {point.voltages[first] - point.voltages[second], 0.5 * (point.currents[first] - point.currents[second])};
}

/// From the current of a phase loop to the phase current of a balanced three-phase fault.
inline constexpr double kLoopToPhaseCurrent = 2.0 / kSqrt3;

/// Stands for the resistance of a phase loop that carries no current, Ohm.
inline constexpr double kNoLoopResistance = 1e9;

struct FaultShape {
    FaultType type;
    FaultFamily family;
    FaultLoop loop;  ///< L1-L2 for a three-phase fault.
    char const* name;

    /// The first faulted phase, 0 to 2, and the two that follow it.
    [[nodiscard]] std::size_t first() const { return loop_index(loop) % 3; }
    [[nodiscard]] std::size_t second() const { return (first() + 1) % 3; }
    [[nodiscard]] std::size_t third() const { return (first() + 2) % 3; }

    [[nodiscard]] bool is_faulted(std::size_t phase) const {
        return has_any(phases_of(type), current_bit(kPhases[phase]));
    }

    [[nodiscard]] LoopValues loop_values(LinePoint const& point) const {
        return is_earth_loop(loop) ? earth_loop_values(point, first()) : phase_loop_values(point, first());
    }

    /// Of the two first phases the one with the larger current; the second on a tie.
    [[nodiscard]] std::size_t stronger_phase(CVec3 const& currents) const {
        return currents[second()].abs() >= currents[first()].abs() ? second() : first();
    }

    /// The largest modulus among the currents of the healthy phases; 0 when there is none.
    [[nodiscard]] double healthy_phase_current(CVec3 const& currents) const;
};

/// Null for a code that is none of the ten.
FaultShape const* fault_shape_of(FaultType type);

}  // namespace qxeva
