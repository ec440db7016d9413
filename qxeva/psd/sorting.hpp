#pragma once

#include <cstdint>
#include <vector>

#include "psd/psd.hpp"

namespace qxeva {

/// Chooses the order of the next `sort_all`.
inline void PsdSetSortMode(Psd& psd, PsdSortMode mode) { psd.sort_mode = mode; }

/// Builds `psd.sort_indexes` in the current sort mode. The tables keep their order.
void sort_all(Psd& psd);

/// The ids of the configuration versions in use, ascending: the initial one, and those that records other than families
/// and relationships refer to.
std::vector<std::uint32_t> PsdCollectUsedVersionIds(Psd const& psd);

}  // namespace qxeva
