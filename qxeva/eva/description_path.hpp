#pragma once

#include <span>

#include "elements/element_model.hpp"
#include "psd/psd.hpp"

namespace qxeva {

/// Sets the route of the feeder's line from what its topology scan reached and from its remote feeder: the branches
/// between the two, or, without a remote feeder, all of them when they form a chain from the feeder.
void find_description_path(Psd const& psd, EvaFeeder& feeder);

/// The first line section among the branches whose length is not described, or null: along such a section no
/// distance can be measured.
PsdLineSection const* section_without_length(Psd const& psd, std::span<std::uint32_t const> branches);

/// Why the feeder has no route, in words for a trace line.
char const* path_gap_text(PathGap gap);

}  // namespace qxeva
