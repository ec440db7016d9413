// From the records of the power-system description to those of a dynamic feeder description.
#pragma once

#include "elements/dynamic_feeder.hpp"
#include "psd/psd.hpp"

namespace qxeva {

DynamicNode dynamic_node_from_psd(PsdNode const& node);

DynamicLoad dynamic_load_from_psd(PsdLoad const& load);

enum class SwitchPositions { kNormal, kInverted };

/// The zero-sequence inductance of a cable is multiplied by `cable_l0_factor`. A branch that is neither a described
/// switch nor a described line section is traced, and gets its name, kind and nodes only.
DynamicBranch dynamic_branch_from_section(Psd const& psd, PsdBranch const& branch, float cable_l0_factor,
                                          SwitchPositions positions = SwitchPositions::kNormal);

}  // namespace qxeva
