/*
 * Matches the profile of an element in one state against the conditions at the head of a table
 * row, all of which must hold. The profile builders leave `level` at its default of 0, so a row
 * with `min_level` 1 is refused until the caller raises the level.
 */
#include "elements/row_applicability.hpp"

namespace qxeva {
namespace {

/// An empty mask accepts everything.
template <FlagSet Set>
bool accepts(Set mask, Set value) {
    // The empty mask needs its own test, as it shares no flag with any value.
    return mask == Set{} || has_any(mask, value);
}

}  // namespace

BusbarProfile busbar_profile(EvaBusbar const& busbar, StateIndex state) {
    return {busbar.grounding_mode, busbar.states[state].components.mask};
}

FeederProfile feeder_profile(EvaFeeder const& feeder, StateIndex state) {
    return {feeder.kind, feeder.grounding_mode, feeder.role, feeder.states[state].components.mask};
}

bool function_row_applicable_bus(BusbarProfile const& profile, BusbarRowHead const& row) {
    return accepts(row.grounding_mask, profile.grounding_mode) && has_all(profile.key, row.required_mask) &&
           profile.level >= row.min_level;
}

bool function_row_applicable_feeder(FeederProfile const& profile, FeederRowHead const& row) {
    // The kind is tested without `accepts`, so a row that names no kind suits no feeder.
    return accepts(row.grounding_mask, profile.grounding_mode) && accepts(row.role_mask, profile.role) &&
           has_all(profile.key, row.required_mask) && has_any(row.kind_mask, profile.kind) &&
           profile.level >= row.min_level;
}

}  // namespace qxeva
