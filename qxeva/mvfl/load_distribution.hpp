// Only the total load of a feeder is measured. It is spread over the sections in proportion to the rated loads.
#pragma once

#include "elements/dynamic_feeder.hpp"
#include "mvfl/feeder_tree.hpp"
#include "mvfl/uniform_line.hpp"

namespace qxeva {

/// Adds each load's share of the rated total to the nearest line section upstream of its node, where it stands at the
/// far end. A load with no line section before it goes to `head`, the pseudo section before the root.
void mvfl_connect_loads_to_sections(DynamicFeederDescription& feeder, FeederTree const& tree, DynamicBranch& head);

/// Turns the shares into the admittances that draw the measured prefault power at the prefault voltage of the head,
/// which becomes the reference voltage of every branch. False, and no admittances, when that voltage is zero.
[[nodiscard]] bool mvfl_compute_load_admittances(DynamicFeederDescription& feeder, DynamicBranch& head,
                                                 LinePoint const& prefault);

}  // namespace qxeva
