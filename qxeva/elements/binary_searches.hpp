// Searches in the change list of a binary channel. Times are seconds on the common time axis.
#pragma once

#include <optional>

#include "elements/analysis_context.hpp"
#include "records/channels.hpp"

namespace qxeva {

enum class SearchDirection { kBackward, kForward };
enum class EdgeKind { kFalling, kRising };
enum class MarginMode { kWiden, kShrink };

struct BinaryEdge {
    float time = 0;
    float distance = 0;     ///< from the reference time
    bool is_short = false;  ///< the pulse that the edge bounds is shorter than [Eva] MinBinaryStateDuration
};

/// Looks for an edge in [t0, t0 + window] or [t0 - window, t0]. Of several rising edges the one nearest to `t0` is
/// reported. Of several falling edges it is the farthest, and it counts as short when any of them does.
std::optional<BinaryEdge> binary_edge_in_window(AnalysisContext const& context, BinaryChannel const& channel, float t0,
                                                float window, SearchDirection direction, EdgeKind kind);

/// True when the channel holds `value` throughout the state, widened or shrunk by `margin` at both ends, in one
/// stretch of at least `min_duration`. The first stretch reaches back, and the last one on, without limit.
bool binary_active_in_state(AnalysisContext const& context, StateIndex state, BinaryChannel const& channel, bool value,
                            MarginMode mode, float margin, float min_duration);

/// Whether the channel's value equals `polarity` from t - half_width to t + half_width; nothing when no single
/// stretch covers that window.
std::optional<bool> binary_value_around(AnalysisContext const& context, BinaryChannel const& channel, float t,
                                        float half_width, bool polarity);

}  // namespace qxeva
