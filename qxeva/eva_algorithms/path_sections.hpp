#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "elements/element_model.hpp"
#include "psd/psd.hpp"

namespace qxeva {

struct PathSection {
    PsdLineSection const* section;
    std::size_t number;  ///< of its branch in the feeder's path, from 1
};

/// The line sections among the branches, given by their positions in the description. One whose data are missing is
/// left out.
std::vector<PathSection> path_sections(Psd const& psd, std::span<std::uint32_t const> branches);
/// Those of the feeder's path.
std::vector<PathSection> path_sections(Psd const& psd, EvaFeeder const& feeder);

}  // namespace qxeva
