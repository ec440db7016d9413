/*
 * Converts between fault types, their names and conductor masks through one table.
 */
#include "fault_location/zep_fault_type.hpp"

#include <array>
#include <bit>

namespace qxeva {
namespace {

struct TypeFacts {
    char const* name;
    PhaseMask mask;
};

using enum PhaseMask;
// Indexed by the value of ZepFaultType, so the rows must keep the order of that enumeration.
constexpr std::array<TypeFacts, 11> kTypes{{
    {"None", kNone},
    {"AG", kL1 | kEarth},
    {"BG", kL2 | kEarth},
    {"CG", kL3 | kEarth},
    {"AB", kL1 | kL2},
    {"BC", kL2 | kL3},
    {"CA", kL3 | kL1},
    {"ABG", kL1 | kL2 | kEarth},
    {"BCG", kL2 | kL3 | kEarth},
    {"CAG", kL3 | kL1 | kEarth},
    {"ABCG", kAll},
}};

TypeFacts const& facts_of(ZepFaultType type) {
    auto const index = static_cast<std::size_t>(type);
    // Values outside the table read as "None"; a negative one becomes a huge index and is caught
    // as well.
    return kTypes[index < kTypes.size() ? index : 0];
}

}  // namespace

int conductor_count(PhaseMask mask) { return std::popcount(to_underlying(mask)); }

char const* zep_fault_type_name(ZepFaultType type) { return facts_of(type).name; }

PhaseMask fault_type_mask(ZepFaultType type) { return facts_of(type).mask; }

ZepFaultType fault_type_of_mask(PhaseMask mask) {
    // Phase 1 alone thus becomes AG. Earth alone is unchanged, matches no row and ends at kABCG,
    // as do three phases without earth.
    if (conductor_count(mask) == 1) mask |= kEarth;
    for (std::size_t index = 0; index < kTypes.size(); ++index) {
        if (kTypes[index].mask == mask) return static_cast<ZepFaultType>(index);
    }
    return ZepFaultType::kABCG;
}

}  // namespace qxeva
