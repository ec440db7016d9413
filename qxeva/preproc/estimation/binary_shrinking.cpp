/*
 * Turns the samples of a binary channel into a list of states with their values, bounds and
 * durations. One pass looks for changes and closes the last state before it opens the next. Once
 * the limit is reached, a second pass only counts.
 */
#include "preproc/estimation/binary_shrinking.hpp"

#include "frame/messages.hpp"
#include "preproc/status_codes.hpp"

namespace qxeva {

ShrunkChannel pst_shrink_channel(SignalEstimator const& estimator, std::span<std::uint8_t const> samples, int limit) {
    if (samples.empty()) return {};
    auto const time_of = [&](int sample) { return static_cast<float>(sample) * estimator.signal.sampling_interval; };
    int const count = static_cast<int>(samples.size());

    QX_TRACE(4, " initial state: %d\n", samples[0]);
    ShrunkChannel shrunk{.states = {{.first_sample = 1, .value = samples[0]}}};
    std::vector<BinaryState>& states = shrunk.states;
    int k = 1;
    for (; k < count; ++k) {
        // push_back can move the states, so the reference is taken anew in each pass and written
        // before the push.
        BinaryState& current = states.back();
        if (samples[k] == current.value) continue;
        float const time = time_of(k - 1);
        if (std::ssize(states) >= limit) {
            msg_number_printf(kPstTooManyStates, MsgLevel::kError, "Too many binary states, limit is %d states", limit);
            shrunk.left_out_from = time;
            break;
        }
        QX_TRACE(4, " state change (%d -> %d) at time: %.2f ms\n", current.value, samples[k], time * 1000.0);
        current.last_sample = k - 1;
        current.duration = time - current.start_time;
        states.push_back({.first_sample = k, .start_time = time, .value = samples[k]});
    }
    // For 0, 1, 0, 1 and a limit of 2, k still stands at 2 here, and two changes are counted.
    for (; k < count; ++k) shrunk.changes_left_out += samples[k] != samples[k - 1] ? 1 : 0;
    states.back().last_sample = count;
    states.back().duration = time_of(count - 1) - states.back().start_time;
    return shrunk;
}

}  // namespace qxeva
