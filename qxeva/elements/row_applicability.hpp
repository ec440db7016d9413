// Whether a row of an algorithm table suits an element in one of its states.
#pragma once

#include "elements/element_model.hpp"

namespace qxeva {

struct BusbarProfile {
    GroundingMode grounding_mode{};
    ChannelMask key = ChannelMask::kNone;  ///< the measurements that may be used
    int level = 0;
};

struct FeederProfile {
    FeederKind kind = FeederKind::kNone;
    GroundingMode grounding_mode{};
    FeederRole role = FeederRole::kNone;
    ChannelMask key = ChannelMask::kNone;  ///< the measurements that may be used
    int level = 0;                         ///< 1 when superposition with the previous state is applicable
};

/// The profile of a state with its own activation key, at level 0.
BusbarProfile busbar_profile(EvaBusbar const& busbar, StateIndex state);
FeederProfile feeder_profile(EvaFeeder const& feeder, StateIndex state);

struct BusbarRowHead {
    GroundingMode grounding_mask{};  ///< empty: any
    ChannelMask required_mask = ChannelMask::kNone;
    int min_level = 0;
};

struct FeederRowHead {
    FeederKind kind_mask = FeederKind::kNone;  ///< empty: none
    GroundingMode grounding_mask{};            ///< empty: any
    FeederRole role_mask = FeederRole::kNone;  ///< empty: any
    ChannelMask required_mask = ChannelMask::kNone;
    int min_level = 0;
};

bool function_row_applicable_bus(BusbarProfile const& profile, BusbarRowHead const& row);
bool function_row_applicable_feeder(FeederProfile const& profile, FeederRowHead const& row);

}  // namespace qxeva
