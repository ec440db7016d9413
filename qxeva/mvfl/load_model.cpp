#include "mvfl/load_model.hpp"

#include <algorithm>

#include "mvfl/uniform_line.hpp"

namespace qxeva {

std::optional<LoadMatrix> mvfl_load_admittance_matrix(CVec3 const& phase_voltages, Complex reference_voltage,
                                                      LumpedLoad const& lumped) {
    if (reference_voltage.abs() < kNegligibleModulus) return std::nullopt;

    // The floor keeps the conductance finite behind a bolted three-phase fault.
    double const per_unit =
        std::max(to_sequence(phase_voltages)[kPositiveSequence].abs() / reference_voltage.abs(), kNegligibleModulus);
    return LoadMatrix{{lumped.capacitive, Complex{lumped.load.re / per_unit, lumped.load.im}, lumped.load}};
}

}  // namespace qxeva
