// The long-line equations of a uniform, transposed three-phase line, solved exactly sequence by sequence.
#pragma once

#include <array>
#include <cstddef>

#include "elements/element_model.hpp"
#include "numerics/three_phase.hpp"

namespace qxeva {

/// A voltage, current or admittance of this modulus or less is no divisor.
inline constexpr double kNegligibleModulus = 1e-10;

/// As a distance: the whole length of the line.
inline constexpr double kWholeLength = -1.0;

/// The voltages and currents at one point of a line. Currents count away from the feeder head.
struct LinePoint {
    CVec3 voltages{};
    CVec3 currents{};
};

inline LinePoint to_sequence(LinePoint const& p) { return {to_sequence(p.voltages), to_sequence(p.currents)}; }
inline LinePoint to_phases(LinePoint const& p) { return {to_phases(p.voltages), to_phases(p.currents)}; }

/// The exact equivalent of a stretch of line in one sequence.
struct PiSection {
    Complex series;  ///< Ohm.
    Complex shunt;   ///< S, in total: half of it stands at each end.
};

/// V_end = a V_start + b I_start and I_end = c V_start + d I_start, in phase values.
struct ChainMatrices {
    CMat3 a, b, c, d;
};

/// No formula here uses the characteristic impedance, so a line without shunt data gives finite results.
class UniformLine {
public:
    UniformLine(DynamicBranch const& section, double frequency);
    /// The whole feeder as one line, from its totals.
    explicit UniformLine(EvaFeeder const& feeder);

    /// km.
    [[nodiscard]] double length() const { return length_; }

    /// The sequence values `distance` km further down the line; further up for a negative distance.
    [[nodiscard]] LinePoint carry(LinePoint const& sequence_values, double distance) const;

    /// The equivalents of `distance` km, by sequence.
    [[nodiscard]] std::array<PiSection, 3> pi_sections(double distance) const;

    [[nodiscard]] ChainMatrices chain_matrices(double distance) const;

private:
    /// The data per km of one sequence.
    struct Mode {
        Mode(Complex series, Complex shunt) : z{series}, y{shunt}, gamma{cplx_sqrt(series * shunt)} {}
        Complex z, y, gamma;
    };

    /// The diagonals of the chain matrices in sequence values; d equals a.
    struct Transfer {
        CVec3 a, b, c;
    };
    [[nodiscard]] Transfer transfer(double distance) const;

    double length_;
    std::array<Mode, 2> modes_;  // zero and positive sequence; the negative sequence equals the positive one
};

/// The phase values `distance` km down a section, from its start values.
LinePoint mvfl_network_calc(DynamicBranch const& section, double frequency, double distance = kWholeLength);

/// The phase values `distance` km before the far end of a section, from those at that end.
LinePoint mvfl_network_calc_2(DynamicBranch const& section, LinePoint const& end, double frequency,
                              double distance = kWholeLength);

ChainMatrices mvfl_section_transfer_matrices(DynamicBranch const& section, double frequency);

/// The phase values `distance` km down the feeder, from those at its head.
LinePoint mvfl_propagate_along_feeder(EvaFeeder const& feeder, LinePoint const& head, double distance = kWholeLength);

/// The phase values `position` km from the head, from those at the far end. `kWholeLength` goes back to the head.
LinePoint mvfl_propagate_back_from_end(EvaFeeder const& feeder, LinePoint const& end, double position = kWholeLength);

/// The chain matrices of `distance` km of the feeder; 0 stands for all of it.
ChainMatrices mvfl_feeder_chain_matrices(EvaFeeder const& feeder, double distance);

/// `values` with their arguments kept and `amounts` added to their moduli.
CVec3 mvfl_add_to_moduli(CVec3 const& values, std::array<float, 3> const& amounts);

}  // namespace qxeva
