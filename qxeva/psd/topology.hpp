#pragma once

#include <cstdint>
#include <vector>

#include "psd/psd.hpp"

namespace qxeva {

/// What lies behind a feeder, as positions in the description's tables, in the order in which it was first reached.
struct PsdFeederTopology {
    std::vector<std::uint32_t> nodes;  ///< the feeder's own node comes first
    std::vector<std::uint32_t> branches;
    std::vector<std::uint32_t> loads;
};

/// Whether the scan lists the node but goes no further: the earth, a busbar or another feeder.
bool PsdNodeEndsFeeder(PsdNode const& node);

/// Follows the branches outside stations, depth first. The earth, busbars and other feeders are listed but not passed.
/// Returns `kPsdTopologyScanFailed` for a branch to an unknown node or a walk of more than 30,000 steps; `topology`
/// then holds what was found so far.
Status PsdScanFeederTopology(Psd const& psd, PsdFeeder const& feeder, PsdFeederTopology& topology);

}  // namespace qxeva
