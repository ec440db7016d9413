#pragma once

#include <vector>

#include "elements/element_model.hpp"
#include "psd/psd.hpp"

namespace qxeva {

/// Divides the substation's switches into the sets that hang together between busbars. Groups without feeders come
/// first, the larger before the smaller; then those with feeders, by descending label.
std::vector<ConnectionGroup> build_connection_groups(Psd const& psd, EvaSubstation const& substation);

}  // namespace qxeva
