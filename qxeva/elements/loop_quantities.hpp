// Symmetrical components and fault-loop impedances. Neutral currents are -3 I0 throughout.
#pragma once

#include <array>
#include <optional>

#include "elements/channel_mask.hpp"
#include "numerics/three_phase.hpp"

namespace qxeva {

/// Stands in for a quotient whose divisor is too small.
inline constexpr Complex kInfiniteImpedance{1e10, 0};

/// The zero-, positive- and negative-sequence components of the phasors of L1, L2, L3.
constexpr CVec3 symmetrical_components(CVec3 const& phases) { return to_sequence(phases); }

/// The superimposed sequence quantities: the symmetrical components of `x` minus those of `y`.
constexpr CVec3 state_sequence_quantities(CVec3 const& x, CVec3 const& y) { return to_sequence(x) - to_sequence(y); }

/// a / b, or `kInfiniteImpedance` when b is too small.
Complex complex_ratio_guarded(Complex a, Complex b);

/// V / (I - Re(k0) IN); nothing when that current is too small.
std::optional<Complex> loop_impedance_le(Complex voltage, Complex current, Complex neutral_current, Complex k0);

/// (Va - Vb) / (Ia - Ib); nothing when that current is too small.
std::optional<Complex> loop_impedance_ll(Complex va, Complex vb, Complex ia, Complex ib);

/// An earth loop polarised by the voltages of the two sound phases, which stay usable in a close-in fault:
/// j (Va - Vb) / (I - Re(k0) IN); nothing when that current is too small.
std::optional<Complex> loop_quantities_le(Complex sound_va, Complex sound_vb, Complex current, Complex neutral_current,
                                          Complex k0);

/// A phase loop polarised by the sound phase: j (Va + Vb - 2 Vc) / (Ia - Ib); nothing when that current is too small.
std::optional<Complex> loop_quantities_ll(Complex va, Complex vb, Complex sound_vc, Complex ia, Complex ib);

/// (Va - Vb) / Ia and (Va - Vb) / Ib, each guarded like `complex_ratio_guarded`.
std::array<Complex, 2> loop_impedances_mono_bi(Complex va, Complex vb, Complex ia, Complex ib);

/// The voltage of L1, L2 or L3 and the two phase-to-phase voltages that depend on it.
[[nodiscard]] constexpr ChannelMask voltages_involving(ComponentPhase phase) {
    return voltage_bit(phase) | voltage_bit(kPhasePairs[phase_index(phase)]) |
           voltage_bit(kPhasePairs[phase_index(previous_phase(phase))]);
}

}  // namespace qxeva
