// What the search does with one section.
#pragma once

#include <optional>

#include "elements/dynamic_feeder.hpp"
#include "mvfl/fault_shape.hpp"
#include "mvfl/feeder_tree.hpp"

namespace qxeva {

/// What stays the same throughout one search.
struct SearchSetting {
    FeederTree const& tree;
    FaultShape const* shape;  ///< Null for an unknown fault type.
    double frequency;         ///< Hz.

    /// The section's own load and all that hangs behind it, lumped at its far end.
    [[nodiscard]] LumpedLoad load_at_far_end(DynamicBranch const& section, std::uint32_t far_node) const {
        return LumpedLoad{section.load_admittance, {}} + tree.behind(far_node);
    }
};

/// Sets the start values of `section`: those at the end of `previous`, less the current that leaves `junction` in
/// other directions. When that would turn a phase current too far, the load model is distrusted from here on, and only
/// the faulted phases keep their currents.
[[nodiscard]] bool mvfl_compensate_load_current(SearchSetting const& setting, DynamicBranch const& previous,
                                                DynamicBranch& section);

enum class FaultWhereabouts { kBefore, kInside, kBeyond };

/// Tells by the sign of the loop reactance at both ends where the fault lies. Nothing when that cannot be done.
[[nodiscard]] std::optional<FaultWhereabouts> mvfl_section_is_faulted(SearchSetting const& setting,
                                                                      DynamicBranch const& section,
                                                                      std::uint32_t far_node);

enum class DistanceEstimate {
    kFailed,
    kBehind,  ///< The fault lies before the point from which the distance was to count; nothing was written.
    kWritten,
};

/// Turns the loop impedance into the section's fault distance, resistance and current, with the section's data per km.
/// The distance counts from the section's start for a fault `inside`, else from its far end.
[[nodiscard]] DistanceEstimate mvfl_estimate_remaining_distance(SearchSetting const& setting, DynamicBranch& section,
                                                                DynamicBranch const& previous, std::uint32_t far_node,
                                                                bool inside);

/// Looks for the fault strictly inside the section; `SectionFlags::kFaulted` tells whether the section's fault values
/// were written. False for an unknown fault type.
[[nodiscard]] bool mvfl_locate_on_section(SearchSetting const& setting, DynamicBranch& section, std::uint32_t far_node);

}  // namespace qxeva
