/*
 * Estimates the time offset between each two groups of records from the moments at which their
 * states begin. The transition lists of all groups are built first, because every comparison reads
 * two of them. Each pair is then compared once: every transition of one list is laid on every
 * transition of the other, and the offset with the greatest weight goes into `group_deltas`. A
 * pair in which one group has no transitions keeps the entry it had.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "frame/messages.hpp"
#include "preproc/record_sync.hpp"
#include "preproc/system_states.hpp"

namespace qxeva {
namespace {

// Half of `kSameTransition`. Entries of a consolidated list lie more than 8 ms apart, so at most
// one of them can come within 4 ms of a given transition.
constexpr double kCoinciding = 0.004;        // s
// Stored as the uncertainty of each offset found here, and added to that of the triggers when the
// two are compared.
constexpr double kMatchUncertainty = 0.002;  // s

void trace_times(char const* title, std::span<double const> times) {
    QX_TRACE(3, "  %s: ", title);
    // The last element is recognised by its address, so the loop variable must stay a reference; a
    // copy would never match and would leave a trailing comma.
    for (double const& time : times) QX_TRACE(3, "%lg%s", time, &time == &times.back() ? "" : ",");
    QX_TRACE(3, "\n");
}

/// The events that the members of a group saw, on the group's axis.
std::vector<double> transitions_of_group(RecordSynchronisation const& sync, int group) {
    QX_TRACE(3, "Transitions of group %d:\n", group + 1);
    std::vector<double> times;
    for (int const member : sync.groups[group].members) {
        QueuedFile const& record = *sync.records[member];
        // Starts at 1 because the first state begins with the record itself, which is no event.
        for (int state = 1; state < record.record_state_count(); ++state) {
            double const start = record.record_states[state].t1;
            times.push_back(sync.origin(group, member) + start);
            QX_TRACE(3, "  %lg s (=%lg+%lg+%lg): beginning of state %d of record %d\n", times.back(),
                     sync.in_group(group, member).offset, record.times.first_sample_time, start, state + 1, member + 1);
        }
    }
    std::ranges::sort(times);
    trace_times("Ordered list", times);

    std::vector<double> distinct;
    for (double const time : times) {
        // The comparison is with the last time kept, not the last one seen, so close times do not
        // chain: of 0, 6 and 12 ms, 0 and 12 remain. The list must be sorted for this.
        if (!distinct.empty() && time <= distinct.back() + kSameTransition) {
            QX_TRACE(3, "  %lg discarded: too close to %lg\n", time, distinct.back());
        } else {
            distinct.push_back(time);
        }
    }
    trace_times("Consolidated list", distinct);
    return distinct;
}

/// Early transitions count more: both ends of a line see the inception at once, but their breakers open apart.
double weight_of_position(std::size_t position) {
    constexpr std::array kWeights{1.0, 0.7, 0.5, 0.3, 0.2};
    // All positions from the fifth on share the weight 0.2.
    return kWeights[std::min(position, kWeights.size() - 1)];
}

/// How well two lists agree when transition `a` of the first is laid on transition `b` of the second.
struct Match {
    std::size_t a = 0;
    std::size_t b = 0;
    double offset = 0.0;
    int hits = 0;
    double total_distance = 0.0;
    double weight = 0.0;

    [[nodiscard]] double mean_distance_ms() const { return 1000.0 * total_distance / hits; }
};

Match match_at(std::span<double const> first, std::span<double const> second, std::size_t a, std::size_t b) {
    constexpr double kOutOfStep = 0.9;
    // The offset is what must be added to times of the second list to reach the first: 5.0 laid on
    // 2.0 gives 3.0 s.
    Match match{.a = a, .b = b, .offset = first[a] - second[b]};
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Starting at the limit makes it both the cutoff and the mark for "nothing found". Only a
        // smaller distance replaces it, so the exact comparison after the loop is reliable.
        double nearest = kCoinciding;
        double weight = weight_of_position(i);
        for (std::size_t k = 0; k < second.size(); ++k) {
            double const distance = std::abs(second[k] + match.offset - first[i]);
            if (!(distance < nearest)) continue;
            nearest = distance;
            // The second transition of one list on the second of the other weighs 0.7 * 0.7 =
            // 0.49; on the third it weighs 0.7 * 0.5 * 0.9 = 0.315.
            weight *= weight_of_position(k) * (k == i ? 1.0 : kOutOfStep);
        }
        if (nearest == kCoinciding) continue;
        ++match.hits;
        match.total_distance += nearest;
        match.weight += weight;
    }
    return match;
}

std::optional<Match> best_match(std::span<double const> first, std::span<double const> second) {
    std::optional<Match> best;
    for (std::size_t a = 0; a < first.size(); ++a) {
        for (std::size_t b = 0; b < second.size(); ++b) {
            Match const match = match_at(first, second, a, b);
            // The averages below divide by the number of hits.
            if (match.hits == 0) continue;
            QX_TRACE(3,
                     "Match with offset=%6.4lf (Tr.%zu<->Tr.%zu, %d hits, average_diff=%4.2lf ms, "
                     "average_hit_weight=%4.3f, weight=%4.3f)\n",
                     match.offset, a + 1, b + 1, match.hits, match.mean_distance_ms(), match.weight / match.hits,
                     match.weight);
            // Weights add up over the hits, so a match that explains more transitions tends to
            // win. On equal weight the earlier pair stays, which favours early transitions.
            if (!best || match.weight > best->weight) best = match;
        }
    }
    return best;
}

/// Transients win over triggers. Where the two disagree beyond what both are known to, the answer rests on the
/// transients alone, and the record says so.
void note_disagreeing_triggers(RecordSynchronisation const& sync, int g, int h, double by_transitions) {
    RecordDelta const& by_triggers = sync.group_deltas(g, h);
    double const apart = by_transitions - by_triggers.offset;
    // With a trigger uncertainty of 1 ms the tolerance is 3 ms, so a difference of 5 ms is noted
    // and one of 2 ms is not.
    if (by_triggers.sync_kind != SyncKind::kTriggers ||
        !(std::abs(apart) > by_triggers.uncertainty + kMatchUncertainty))
        return;
    QX_TRACE(2, "The transitions put group %d %6.4lf s away from where the triggers put it\n", h + 1, apart);
    // Both groups have members here, since `sync_pair` goes on only when both have transitions.
    // The first member stands for its group, and a later pair with the same second group can
    // overwrite the note.
    QueuedFile& moved = *sync.records[sync.groups[h].members.front()];
    moved.transients_aligned_with = sync.records[sync.groups[g].members.front()];
    moved.transients_off_triggers = apart;
}

void sync_pair(RecordSynchronisation& sync, int g, int h) {
    auto const& first = sync.groups[g].transition_times;
    auto const& second = sync.groups[h].transition_times;
    if (first.empty() || second.empty()) return;
    QX_TRACE(2, "Sync based on transition times between group %d and group %d:\n", g + 1, h + 1);
    auto const best = best_match(first, second);
    if (!best) {
        QX_TRACE(2, "no match\n");
        return;
    }
    // This reads the delta that the triggers gave, so it must come before the new one is set.
    note_disagreeing_triggers(sync, g, h, best->offset);
    sync.group_deltas.set(g, h, {best->offset, kMatchUncertainty, SyncKind::kTransitions});
    QX_TRACE(2, "Best match offset=%6.4lf (Tr.%zu<->Tr.%zu, %d hits, average_diff=%4.2lf ms, weight=%4.3f)\n",
             best->offset, best->a + 1, best->b + 1, best->hits, best->mean_distance_ms(), best->weight);
}

}  // namespace

void sync_on_transitions(RecordSynchronisation& sync) {
    for (int g = 0; g < sync.group_count(); ++g) sync.groups[g].transition_times = transitions_of_group(sync, g);
    for (int g = 0; g < sync.group_count(); ++g) {
        for (int h = g + 1; h < sync.group_count(); ++h) sync_pair(sync, g, h);
    }
}

}  // namespace qxeva
