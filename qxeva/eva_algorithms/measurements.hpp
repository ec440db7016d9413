#pragma once

#include <array>
#include <optional>

#include "elements/components.hpp"
#include "eva_algorithms/status_codes.hpp"

namespace qxeva {

/// Reads the peak phasors of a state for one algorithm. The row test normally guarantees them; one that is missing
/// all the same is reported with the algorithm's tag and reads as zero.
class Measurements {
public:
    Measurements(ComponentList const& list, char const* tag) : list_{list}, tag_{tag} {}

    // The message names the quantity.
    Complex voltage(ComponentPhase phase) const;
    Complex current(ComponentPhase phase) const;
    CVec3 phase_voltages() const;
    CVec3 line_voltages() const;
    CVec3 phase_currents() const;

    // For algorithms that serve one row for each phase: the message speaks of "a phase voltage" or "a phase current".
    Complex row_voltage(ComponentPhase phase) const;
    Complex row_current(ComponentPhase phase) const;
    /// Va, Vb, Ia and Ib.
    std::array<Complex, 4> phase_loop_phasors(FaultLoop loop) const;

    /// IN, for algorithms that want 3 I0 from it.
    Complex residual_current() const;

    // The amplitude errors of the phasors.
    std::optional<float> voltage_error(ComponentPhase phase) const;
    std::optional<float> current_error(ComponentPhase phase) const;

private:
    Complex phasor(ComponentKind kind, ComponentPhase phase, Status if_missing) const;
    std::optional<float> error(ComponentKind kind, ComponentPhase phase, Status if_missing) const;

    ComponentList const& list_;
    char const* tag_;
};

/// The RMS value of a current's main phasor; nothing, and no message, when it is not measured.
std::optional<double> optional_current_rms(ComponentList const& list, ComponentPhase phase);

/// V0, V1, V2 or I0, I1, I2 in RMS. A measured neutral quantity gives a better zero sequence than the sum of the
/// phases.
CVec3 rms_sequence_components(CVec3 const& phases, ComponentList const& list, ComponentKind kind);

/// From a peak neutral quantity to the RMS zero-sequence quantity: -1 / (3 sqrt 2).
inline constexpr double kNeutralToZeroSequence = -0.2357022603097631;

/// `cplx_arg` in degrees; `degrees_of` has the formula of `Complex::arg`.
inline double cplx_degrees(Complex z) { return to_degrees(cplx_arg(z)); }

/// 1, 2, 3 for L1, L2, L3.
constexpr int phase_number(ComponentPhase phase) { return static_cast<int>(phase); }

}  // namespace qxeva
