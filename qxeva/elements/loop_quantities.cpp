/*
 * Forms fault-loop impedances as quotients of a loop voltage and a loop current. Each function
 * builds its two phasors and leaves the division to one of two guards, of which only
 * `guarded_ratio` also refuses a current below `kTiny`. A refused quotient is an empty optional,
 * or `kInfiniteImpedance` from `complex_ratio_guarded`.
 */
#include "elements/loop_quantities.hpp"

namespace qxeva {
namespace {

constexpr double kTiny = 1e-10;

/// The quotient, unless it would exceed `kInfiniteImpedance` or there is no divisor at all.
std::optional<Complex> finite_ratio(Complex dividend, Complex divisor) {
    // Scaling the dividend tests the quotient before the division: 1 over 1e-11 would give 1e11
    // and is refused, 1e-3 over 1e-11 gives 1e8 and passes.
    if (divisor.abs() > 0 && dividend.abs() * kTiny <= divisor.abs()) return dividend / divisor;
    return std::nullopt;
}

/// The same, and nothing for a divisor that is mere rounding.
std::optional<Complex> guarded_ratio(Complex dividend, Complex divisor) {
    return divisor.abs() >= kTiny ? finite_ratio(dividend, divisor) : std::nullopt;
}

Complex compensated_current(Complex current, Complex neutral_current, Complex k0) {
    // With a neutral current of -3 I0, the subtraction adds 3 Re(k0) I0 to the phase current.
    return current - k0.re * neutral_current;
}

}  // namespace

Complex complex_ratio_guarded(Complex a, Complex b) { return guarded_ratio(a, b).value_or(kInfiniteImpedance); }

std::optional<Complex> loop_impedance_le(Complex voltage, Complex current, Complex neutral_current, Complex k0) {
    return guarded_ratio(voltage, compensated_current(current, neutral_current, k0));
}

std::optional<Complex> loop_impedance_ll(Complex va, Complex vb, Complex ia, Complex ib) {
    return guarded_ratio(va - vb, ia - ib);
}

std::optional<Complex> loop_quantities_le(Complex sound_va, Complex sound_vb, Complex current, Complex neutral_current,
                                          Complex k0) {
    // The order of the sound phases sets the sign: in a balanced system with rotation L1, L2, L3,
    // j (V2 - V3) is in phase with V1 and 1.73 times as large.
    return finite_ratio(kJ * (sound_va - sound_vb), compensated_current(current, neutral_current, k0));
}

std::optional<Complex> loop_quantities_ll(Complex va, Complex vb, Complex sound_vc, Complex ia, Complex ib) {
    return finite_ratio(kJ * ((va - sound_vc) - (sound_vc - vb)), ia - ib);
}

std::array<Complex, 2> loop_impedances_mono_bi(Complex va, Complex vb, Complex ia, Complex ib) {
    return {complex_ratio_guarded(va - vb, ia), complex_ratio_guarded(va - vb, ib)};
}

}  // namespace qxeva
