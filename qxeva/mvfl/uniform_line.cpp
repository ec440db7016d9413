/*
 * Carries voltages and currents along a uniform line by solving each sequence on its own. The
 * constructors reduce a section or a whole feeder to data per km, `transfer` turns these into
 * chain coefficients for a distance, and `carry` and `chain_matrices` apply them. The free
 * functions take phase values, convert them to sequence values and back, and translate the special
 * distances first.
 */
#include "mvfl/uniform_line.hpp"

namespace qxeva {
namespace {

/// sinh(u) / u. Near 0, where the difference of two exponentials loses its digits, the series is exact to rounding.
Complex sinh_over_argument(Complex u) {
    constexpr double kSeriesLimit = 1e-2;
    // At u = 0 the quotient would be 0 / 0, while the series gives 1. At the limit of 0.01 the
    // first term left out, u^8 / 362880, is below 3e-22.
    if (!(u.norm() < squared(kSeriesLimit))) return u.sinh() / u;
    Complex const u2 = u * u;
    return kComplexOne + u2 * (kComplexOne + u2 * (kComplexOne + u2 / 42.0) / 20.0) / 6.0;
}

/// The three sequences, from the zero and the positive one.
CVec3 all_sequences(Complex zero, Complex positive) { return {zero, positive, positive}; }

// Read from the right: phase values become sequence values, are scaled one by one and turn back
// into phase values.
CMat3 in_phase_values(CVec3 const& diagonal) { return kSequenceToPhase * CMat3Diagonal(diagonal) * kPhaseToSequence; }

double or_whole_length(double distance, UniformLine const& line) {
    // The marker is compared exactly, so -1 cannot be used as a real distance here, whereas 0
    // means no distance at all.
    return distance == kWholeLength ? line.length() : distance;
}

LinePoint carry_phases(UniformLine const& line, LinePoint const& from, double distance) {
    return to_phases(line.carry(to_sequence(from), distance));
}

}  // namespace

UniformLine::UniformLine(DynamicBranch const& section, double frequency)
    : length_{section.length},
      modes_{Mode{{section.r0, angular_frequency(frequency) * section.l0},
                  {section.g0, angular_frequency(frequency) * section.c0}},
             Mode{{section.r1, angular_frequency(frequency) * section.l1},
                  {section.g1, angular_frequency(frequency) * section.c1}}} {}

// `length_` is declared before `modes_` and so is set first, which the divisions rely on. The
// length must not be zero. The shunt data are purely capacitive.
UniformLine::UniformLine(EvaFeeder const& feeder)
    : length_{feeder.length},
      modes_{Mode{feeder.z0() / length_, {0.0, feeder.y0 / length_}},
             Mode{feeder.z1() / length_, {0.0, feeder.y1 / length_}}} {}

// With u = gamma d: Zc sinh(u) = z d sinh(u)/u and sinh(u)/Zc = y d sinh(u)/u.
UniformLine::Transfer UniformLine::transfer(double distance) const {
    auto const& [zero, positive] = modes_;
    Complex const u0 = zero.gamma * distance;
    Complex const u1 = positive.gamma * distance;
    // The minus sign follows from counting currents away from the head: the series impedance
    // lowers the voltage on the way. cosh(u) and sinh(u)/u are even, so a negative distance
    // changes only the sign of b and c, which gives the inverse step.
    Complex const reach0 = -distance * sinh_over_argument(u0);
    Complex const reach1 = -distance * sinh_over_argument(u1);
    return {all_sequences(u0.cosh(), u1.cosh()), all_sequences(zero.z * reach0, positive.z * reach1),
            all_sequences(zero.y * reach0, positive.y * reach1)};
}

LinePoint UniformLine::carry(LinePoint const& sequence_values, double distance) const {
    auto const [a, b, c] = transfer(distance);
    auto const& [v, i] = sequence_values;
    return {CVec3MulElements(a, v) + CVec3MulElements(b, i), CVec3MulElements(c, v) + CVec3MulElements(a, i)};
}

std::array<PiSection, 3> UniformLine::pi_sections(double distance) const {
    auto const of_mode = [distance](Mode const& mode) {
        // Both elements use half the argument, so one pair of function values serves for the two.
        // A distance of 0 gives zero for both.
        Complex const half = mode.gamma * (distance / 2.0);
        Complex const sinh_part = sinh_over_argument(half);
        Complex const cosh_part = half.cosh();
        // sinh(u)/u = cosh(u/2) sinh(u/2)/(u/2), and tanh(u/2)/(u/2) is the quotient of the same two factors.
        return PiSection{distance * mode.z * sinh_part * cosh_part, distance * mode.y * sinh_part / cosh_part};
    };
    PiSection const positive = of_mode(modes_[kPositiveSequence]);
    return {of_mode(modes_[kZeroSequence]), positive, positive};
}

ChainMatrices UniformLine::chain_matrices(double distance) const {
    auto const [a, b, c] = transfer(distance);
    return {in_phase_values(a), in_phase_values(b), in_phase_values(c), in_phase_values(a)};
}

LinePoint mvfl_network_calc(DynamicBranch const& section, double frequency, double distance) {
    UniformLine const line{section, frequency};
    return carry_phases(line, {section.start_voltages, section.start_currents}, or_whole_length(distance, line));
}

LinePoint mvfl_network_calc_2(DynamicBranch const& section, LinePoint const& end, double frequency, double distance) {
    UniformLine const line{section, frequency};
    // The negative distance makes the line equations run from the far end towards the start.
    return carry_phases(line, end, -or_whole_length(distance, line));
}

ChainMatrices mvfl_section_transfer_matrices(DynamicBranch const& section, double frequency) {
    return UniformLine{section, frequency}.chain_matrices(section.length);
}

LinePoint mvfl_propagate_along_feeder(EvaFeeder const& feeder, LinePoint const& head, double distance) {
    UniformLine const line{feeder};
    return carry_phases(line, head, or_whole_length(distance, line));
}

LinePoint mvfl_propagate_back_from_end(EvaFeeder const& feeder, LinePoint const& end, double position) {
    UniformLine const line{feeder};
    // On a feeder of 10 km, position 4 is reached by going 6 km back from the end: 4 - 10 = -6.
    // The marker becomes position 0 and so gives -10.
    return carry_phases(line, end, (position == kWholeLength ? 0.0 : position) - line.length());
}

ChainMatrices mvfl_feeder_chain_matrices(EvaFeeder const& feeder, double distance) {
    // The marker for the whole length here is 0; `kWholeLength` is not translated and would count
    // as -1 km.
    return UniformLine{feeder}.chain_matrices(distance == 0.0 ? feeder.length : distance);
}

CVec3 mvfl_add_to_moduli(CVec3 const& values, std::array<float, 3> const& amounts) {
    CVec3 result{};
    for (std::size_t k = 0; k < result.size(); ++k) {
        // Adding 5 to 3 + 4j, whose modulus is 5, gives 6 + 8j.
        result[k] = cplx_polar(values[k].abs() + amounts[k], cplx_arg(values[k]));
    }
    return result;
}

}  // namespace qxeva
