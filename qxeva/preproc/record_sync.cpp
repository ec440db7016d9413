/*
 * Puts the records on one time axis by giving each its offset from the first record. The clocks
 * yield a first delta with an uncertainty for each pair, and records whose clocks agree closely
 * are gathered into groups. With more than one group, triggers, transitions and voltages supply
 * deltas between groups. These are handed down to the pairs of members, where they replace a delta
 * that is less certain. All steps share one `RecordSynchronisation` and need the order in which
 * `InterRecordSync` calls them.
 */
#include "preproc/record_sync.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "frame/messages.hpp"
#include "frame/strings.hpp"

namespace qxeva {
namespace {

/// What is known of the clock that stamped a record.
struct Clock {
    static constexpr double kUnknownTolerance = 4200.0;  // s; a wrong time zone and ten minutes
    // Relative error of the rate: 50 microseconds in each second, or 0.18 s in an hour.
    static constexpr double kUsualDrift = 5e-5;

    bool continuous;   ///< It follows a time source all the time.
    double tolerance;  ///< Of its reading, seconds.
    double drift;      ///< Of its rate, relative.
    // Seconds added to the clock's reading; zero when the record has no valid clock offset.
    double correction;

    // `tolerance` reads `continuous`, which is ready because members are initialised in the order
    // of their declaration. A true `continuous` also implies that the record has a device, so its
    // accuracy can be read.
    explicit Clock(QueuedFile const& record)
        : continuous{record.synchronized == 1 && record.device != nullptr &&
                     record.device->sync_rate == PsdSyncRate::kContinuously},
          tolerance{continuous                        ? record.device->sync_accuracy
                    : record.times.clock_offset_valid ? record.times.clock_offset_tolerance
                                                      : kUnknownTolerance},
          drift{record.times.time_uncertainty_valid ? record.times.time_uncertainty : kUsualDrift},
          correction{record.times.clock_offset_valid ? record.times.clock_offset : 0.0} {}
};

// The offset is positive when b starts later. Starts at 100 s + 900000 us and 102 s + 100000 us
// give 2 - 0.8 = 1.2 s before the corrections.
RecordDelta delta_by_clocks(QueuedFile const& a, QueuedFile const& b) {
    constexpr double kStampResolution = 5e-6;
    constexpr double kBetweenSources = 1.0;
    Clock const clock_a{a};
    Clock const clock_b{b};
    double const offset = static_cast<double>(b.times.start_seconds() - a.times.start_seconds()) +
                          (b.times.start_us - a.times.start_us) * 1e-6 + clock_b.correction - clock_a.correction;

    bool const same_device = a.device_id == b.device_id;
    double uncertainty = clock_a.tolerance + clock_b.tolerance;
    // Two clocks that follow a source err by their tolerances, plus a second when devices and
    // sources both differ. The devices can be read here, since `continuous` requires one.
    if (clock_a.continuous && clock_b.continuous) {
        if (!same_device && !equals_ignoring_case(a.device->sync_source, b.device->sync_source)) {
            uncertainty += kBetweenSources;
        }
    } else {
        double const drifted = std::abs(offset) * (clock_a.drift + clock_b.drift);
        // Two records of one device share a clock, so its unknown error cancels and only the drift
        // between them counts, with a floor of 5 us. At 600 s apart and the usual drift that is
        // 600 * 1e-4 = 0.06 s. Different devices keep both tolerances as well.
        uncertainty = same_device ? std::max(drifted, kStampResolution) : uncertainty + drifted;
    }
    return {offset, uncertainty, SyncKind::kClocks};
}

void sync_on_clocks(RecordSynchronisation& sync) {
    QX_TRACE(2, "Initial sync based on record reference times:\n");
    sync.record_deltas = DeltaMatrix{sync.records.size()};
    for (std::size_t i = 0; i < sync.records.size(); ++i) {
        for (std::size_t j = i + 1; j < sync.records.size(); ++j) {
            RecordDelta const delta = delta_by_clocks(*sync.records[i], *sync.records[j]);
            QX_TRACE(2, "  between records %zu and %zu: %6.4lf s +/- %lg\n", i + 1, j + 1, delta.offset,
                     delta.uncertainty);
            sync.record_deltas.set(i, j, delta);
        }
    }
}

/// Takes from `remaining` its first record and all that are linked to that by clocks that agree.
SyncGroup take_group(RecordSynchronisation const& sync, std::vector<int>& remaining) {
    constexpr double kAgreeing = 0.001;  // s
    SyncGroup group;
    auto const belongs = [&](int record) {
        // One close member is enough, so links are passed along: if 0 agrees with 1 and 1 with 2,
        // all three form a group even when 0 and 2 do not agree directly.
        return group.members.empty() || std::ranges::any_of(group.members, [&](int member) {
                   return sync.record_deltas(member, record).uncertainty < kAgreeing;
               });
    };
    // Passes are repeated because a new member can link a record that was skipped before it. If 0
    // agrees with 2 and 2 with 1, the first pass takes 0 and 2, the second takes 1.
    for (bool grown = true; grown;) {
        grown = false;
        for (auto candidate = remaining.begin(); candidate != remaining.end();) {
            if (!belongs(*candidate)) {
                ++candidate;
                continue;
            }
            QueuedFile const& record = *sync.records[*candidate];
            QX_TRACE(2, "    record %d (#%d, device_id=%u, record_number=%d)\n", *candidate + 1, record.id,
                     record.device_id, record.group_number);
            group.members.push_back(*candidate);
            candidate = remaining.erase(candidate);
            grown = true;
        }
    }
    return group;
}

void form_groups(RecordSynchronisation& sync) {
    QX_TRACE(2, "Groups of initially synchronized records:\n");
    std::vector<int> remaining(sync.records.size());
    std::iota(remaining.begin(), remaining.end(), 0);
    // Ends because an empty group accepts any record, so each call takes at least one.
    while (!remaining.empty()) {
        QX_TRACE(2, "  Sync group %d contains:\n", sync.group_count() + 1);
        sync.groups.push_back(take_group(sync, remaining));
    }
    sync.group_deltas = DeltaMatrix{sync.groups.size()};
}

// Assumes that the earliest triggers of two groups mark the same instant. Groups without a valid
// trigger get no delta from this step.
void sync_on_triggers(RecordSynchronisation& sync) {
    constexpr double kTriggerUncertainty = 0.01;  // s
    for (int g = 0; g < sync.group_count(); ++g) {
        auto& earliest = sync.groups[g].trigger_time;
        for (int const member : sync.groups[g].members) {
            auto const& times = sync.records[member]->times;
            double const trigger = sync.in_group(g, member).offset + times.trigger_time;
            // The first valid trigger serves as its own starting value, so the time stays empty
            // until one is found.
            if (times.trigger_valid) earliest = std::min(earliest.value_or(trigger), trigger);
        }
    }
    for (int g = 0; g < sync.group_count(); ++g) {
        for (int h = g + 1; h < sync.group_count(); ++h) {
            auto const& first = sync.groups[g].trigger_time;
            auto const& second = sync.groups[h].trigger_time;
            if (!first || !second) continue;
            // If the same event is at 0.30 s in g and at 0.10 s in h, then h begins 0.20 s after
            // g, which is first minus second.
            sync.group_deltas.set(g, h, {*first - *second, kTriggerUncertainty, SyncKind::kTriggers});
            QX_TRACE(2, "Sync based on trigger times between group %d and group %d: offset=%6.4lf s\n", g + 1, h + 1,
                     *first - *second);
        }
    }
}

/// Hands the delta of two groups down to each pair of their members whose own is less certain.
void propagate(RecordSynchronisation& sync, int g, int h) {
    RecordDelta const& between = sync.group_deltas(g, h);
    if (between.sync_kind == SyncKind::kNone) return;
    for (int const i : sync.groups[g].members) {
        for (int const j : sync.groups[h].members) {
            // Goes from record i back to its group's origin, across to the other group and on to
            // j. With 0.20 s between the groups, i at 0.05 s and j at 0.01 s, the offset is 0.16
            // s. The three uncertainties add up.
            RecordDelta const delta{
                between.offset - sync.in_group(g, i).offset + sync.in_group(h, j).offset,
                between.uncertainty + sync.in_group(g, i).uncertainty + sync.in_group(h, j).uncertainty,
                between.sync_kind};
            // On equal uncertainty the pair keeps the delta it has.
            if (!(sync.record_deltas(i, j).uncertainty > delta.uncertainty)) continue;
            QX_TRACE(2, "New inter-record sync between records %d and %d: %6.4lf s +/- %lg\n", i + 1, j + 1,
                     delta.offset, delta.uncertainty);
            sync.record_deltas.set(i, j, delta);
        }
    }
}

void sync_groups(Options const& options, RecordSynchronisation& sync) {
    sync_on_triggers(sync);
    sync_on_transitions(sync);
    FineSyncOnSynchronizingVoltages(options, sync);
    FineSyncOnCommonVoltages(options, sync);
    // Has to follow all four steps above, since a group delta that changed afterwards would not
    // reach the records.
    for (int g = 0; g < sync.group_count(); ++g) {
        for (int h = g + 1; h < sync.group_count(); ++h) propagate(sync, g, h);
    }
}

}  // namespace

void InterRecordSync(Options const& options, std::span<QueuedFile* const> records) {
    MessageContext const context{"InterRecordSync"};
    RecordSynchronisation sync{records};
    sync_on_clocks(sync);
    form_groups(sync);
    // A single group is already tied together by its clocks, so their deltas stand.
    if (sync.group_count() > 1) sync_groups(options, sync);
    for (std::size_t r = 0; r < records.size(); ++r) {
        // The first record is the reference, so the order of `records` decides where the axis
        // begins.
        records[r]->time_offset = sync.record_deltas(0, r).offset;
        QX_TRACE(3, "Time offset of record %zu (#%d - PVL): %g\n", r + 1, records[r]->id, records[r]->time_offset);
    }
}

}  // namespace qxeva
