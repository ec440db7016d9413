#pragma once

#include <map>

#include "psd/psd.hpp"

namespace qxeva {

/// True when the node is at one end of the branch.
inline bool touches(PsdBranch const& branch, std::uint32_t node_id) {
    return branch.node1_id == node_id || branch.node2_id == node_id;
}

/// Finds the feeders and circuit breakers that belong to each other alone: by a common node or, failing that, by a
/// common bay. Each answer costs a scan of the description, so it is remembered.
class BreakerPairs {
public:
    explicit BreakerPairs(Psd const& psd) : psd_{psd} {}

    PsdSwitch const* only_breaker_of_feeder(PsdFeeder const& feeder);
    PsdFeeder const* only_feeder_of_breaker(PsdSwitch const& breaker);

private:
    Psd const& psd_;
    std::map<PsdFeeder const*, PsdSwitch const*> breakers_;
    std::map<PsdSwitch const*, PsdFeeder const*> feeders_;
};

}  // namespace qxeva
