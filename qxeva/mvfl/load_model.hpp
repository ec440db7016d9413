#pragma once

#include <optional>

#include "numerics/three_phase.hpp"

namespace qxeva {

/// What hangs on a part of a feeder.
struct LumpedLoad {
    Complex load{};        ///< Positive-sequence admittance of the loads at the reference voltage, S.
    Complex capacitive{};  ///< Zero-sequence admittance of the lines to earth, S. Loads are not earthed.

    friend LumpedLoad operator+(LumpedLoad const& a, LumpedLoad const& b) {
        return {a.load + b.load, a.capacitive + b.capacitive};
    }
};

/// The admittance matrix T diag(Y0, Y1, Y2) T^-1 of a balanced load, held as its diagonal.
struct LoadMatrix {
    CVec3 sequence{};

    /// The phase currents that the load draws.
    [[nodiscard]] CVec3 currents_at(CVec3 const& phase_voltages) const {
        return to_phases(CVec3MulElements(sequence, to_sequence(phase_voltages)));
    }
};

/// The load at the given phase voltages. In the positive sequence its active part draws a constant current and its
/// reactive part is a constant impedance; in the negative sequence all of it is. Nothing without a reference voltage.
std::optional<LoadMatrix> mvfl_load_admittance_matrix(CVec3 const& phase_voltages, Complex reference_voltage,
                                                      LumpedLoad const& lumped);

}  // namespace qxeva
