/*
 * Computes what the local end of a line between two sources measures, by superposition. `load`
 * gives the sound state; `faulted` adds the currents that the fault drives through the network,
 * worked out in sequence values and turned into phase values to meet the fault's own matrix.
 */
#include "support/short_line.hpp"

namespace qxeva::test {
namespace {

/// Currents into the fault = this matrix * voltages at the fault.
CMat3 fault_admittance(LineFault const& fault) {
    // The resistance must not be zero. With 0.1 Ohm, g is 10 S: a fault between two phases has 10
    // on their diagonal and -10 between them, one of three phases without earth 20 and -10.
    Complex const g{1 / fault.resistance, 0};
    auto const is_faulted = [&](std::size_t phase) {
        return has_any(phases_of(fault.type), current_bit(kPhases[phase]));
    };
    CMat3 y{};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!is_faulted(i)) continue;
        if (involves_earth(fault.type)) {
            y[i][i] = g;
            continue;
        }
        for (std::size_t k = 0; k < 3; ++k) {
            if (k == i || !is_faulted(k)) continue;
            y[i][i] += g;
            y[i][k] = -g;
        }
    }
    return y;
}

CMat3 in_phases(CVec3 const& sequence_values) {
    return kSequenceToPhase * CMat3Diagonal(sequence_values) * kPhaseToSequence;
}

}  // namespace

Terminal ShortLine::load() const {
    CVec3 const local = balanced(nominal_voltage / kSqrt3);
    CVec3 const remote = balanced(nominal_voltage / kSqrt3, -load_angle);
    CVec3 const currents = cplx_inv(local_source + length * z1 + remote_source) * (local - remote);
    return {local - local_source * currents, currents};
}

Terminal ShortLine::faulted(LineFault const& fault) const {
    double const distance = fault.behind ? 0 : fault.distance;
    CVec3 const line{z0, z1, z1};
    CVec3 thevenin{};
    CVec3 local_share{};
    for (std::size_t k = 0; k < 3; ++k) {
        Complex const near = local_source + distance * line[k];
        Complex const far = remote_source + (length - distance) * line[k];
        // Current divider: the local source's part of the fault current grows with the impedance
        // on the far side.
        local_share[k] = far / (near + far);
        thevenin[k] = near * local_share[k];
    }

    Terminal const before = load();
    CMat3 const y = fault_admittance(fault);
    CMat3 divider{};
    // Solves for the voltage left at the fault. The admittance is never inverted, as it is
    // singular when a phase is sound.
    CMat3Invert(CMat3Balanced(kComplexOne, {}) + in_phases(thevenin) * y, divider);
    CVec3 const fault_currents = y * (divider * (before.voltages - distance * z1 * before.currents));
    CVec3 const from_source = in_phases(local_share) * fault_currents;
    // A fault on the busbar draws its current ahead of the measuring point, so the line carries
    // only the remote part, reversed.
    CVec3 const into_line = fault.behind ? from_source - fault_currents : from_source;
    return {before.voltages - local_source * from_source, before.currents + into_line};
}

}  // namespace qxeva::test
