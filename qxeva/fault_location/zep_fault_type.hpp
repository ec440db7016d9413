#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/flag_set.hpp"

namespace qxeva {

/// The conductors that a fault involves, as the line locators count them.
enum class PhaseMask : std::uint32_t { kNone = 0, kEarth = 1, kL1 = 2, kL2 = 4, kL3 = 8, kAllPhases = 14, kAll = 15 };
template <>
inline constexpr bool kIsFlagSet<PhaseMask> = true;

/// The bit of phase 0, 1 or 2.
constexpr PhaseMask phase_bit(std::size_t phase) { return static_cast<PhaseMask>(2U << phase); }

/// The number of conductors in the mask, earth included.
int conductor_count(PhaseMask mask);

/// `kABCG` stands for every three-phase fault, with or without earth.
enum class ZepFaultType : std::int32_t { kNone, kAG, kBG, kCG, kAB, kBC, kCA, kABG, kBCG, kCAG, kABCG };

/// "None", "AG" ... "ABCG".
char const* zep_fault_type_name(ZepFaultType type);

PhaseMask fault_type_mask(ZepFaultType type);

/// A single phase counts as faulted to earth, and earth alone as a three-phase fault.
ZepFaultType fault_type_of_mask(PhaseMask mask);

}  // namespace qxeva
