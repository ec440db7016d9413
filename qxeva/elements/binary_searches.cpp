/*
 * Each search walks the stretches of a channel, with their start, duration and state, and tests
 * them against a time window. The edge search compares neighbouring stretches, while the two value
 * searches need one stretch that covers the whole window. At the ends of the record, one of these
 * lets the outer stretches reach further and the other clips the window.
 */
#include "elements/binary_searches.hpp"

#include <algorithm>
#include <cmath>

namespace qxeva {
namespace {

struct TimeWindow {
    double start;
    double end;
};

TimeWindow window_of_state(AnalysisContext const& context, StateIndex state, MarginMode mode, double margin) {
    auto const& states = context.preprocessed.system_states;
    TimeWindow window{states[state].t1, states[state].t2};
    if (mode == MarginMode::kWiden) {
        // An end moves by the full margin or stays put. With states from 0 to 1 s, a state from
        // 0.05 to 0.2 s and a margin of 0.1 s, the window is 0.05 to 0.3 s.
        if (window.start - margin > states.front().t1) window.start -= margin;
        if (window.end + margin < states.back().t2) window.end += margin;
    } else if (2 * margin < window.end - window.start) {
        // A state too short to lose both margins keeps its whole length, so the window never turns
        // inside out.
        window = {window.start + margin, window.end - margin};
    }
    return window;
}

}  // namespace

std::optional<BinaryEdge> binary_edge_in_window(AnalysisContext const& context, BinaryChannel const& channel, float t0,
                                                float window, SearchDirection direction, EdgeKind kind) {
    bool const forward = direction == SearchDirection::kForward;
    bool const rising = kind == EdgeKind::kRising;
    double const t = t0;
    TimeWindow const span = forward ? TimeWindow{t, t + window} : TimeWindow{t - window, t};

    std::optional<BinaryEdge> edge;
    std::size_t const count = channel.changes.size();
    for (std::size_t step = 1; step < count; ++step) {
        // Steps away from t0 in either direction, which lets a rising search stop at its first
        // match while a falling one goes on and overwrites.
        std::size_t const index = forward ? step : count - step;
        BinaryChange const& before = channel.changes[index - 1];
        BinaryChange const& after = channel.changes[index];
        BinaryChange const& high = rising ? after : before;
        BinaryChange const& low = rising ? before : after;
        if (after.start < span.start || after.start > span.end || high.state != 1 || low.state != 0) continue;

        bool const is_short = (edge && edge->is_short) || high.duration < context.options.eva.MinBinaryStateDuration;
        edge = {static_cast<float>(after.start), static_cast<float>(std::abs(after.start - t)), is_short};
        if (rising) break;
    }
    return edge;
}

bool binary_active_in_state(AnalysisContext const& context, StateIndex state, BinaryChannel const& channel, bool value,
                            MarginMode mode, float margin, float min_duration) {
    TimeWindow const window = window_of_state(context, state, mode, margin);
    std::size_t const count = channel.changes.size();
    for (std::size_t index = 0; index < count; ++index) {
        BinaryChange const& stretch = channel.changes[index];
        if (stretch.duration < min_duration || stretch.state != (value ? 1 : 0)) continue;
        double const end = stretch.start + stretch.duration;
        // An outer stretch must still overlap the window: a first stretch from 0.1 s covers the
        // start of a window from 0 to 0.2 s, but not of one that ends at 0.05 s.
        bool const covers_start = window.start >= stretch.start || (index == 0 && window.end > stretch.start);
        bool const covers_end = window.end <= end || (index + 1 == count && window.start < end);
        if (covers_start && covers_end) return true;
    }
    return false;
}

std::optional<bool> binary_value_around(AnalysisContext const& context, BinaryChannel const& channel, float t,
                                        float half_width, bool polarity) {
    auto const& states = context.preprocessed.system_states;
    TimeWindow window{std::max(0.0F, t - half_width), t + half_width};
    if (!states.empty()) window.end = std::min(window.end, states.back().t2);
    for (BinaryChange const& stretch : channel.changes) {
        if (stretch.start <= window.start && window.end <= stretch.start + stretch.duration) {
            return (stretch.state != 0) == polarity;
        }
    }
    return std::nullopt;
}

}  // namespace qxeva
