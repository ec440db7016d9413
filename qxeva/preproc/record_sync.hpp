#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "frame/options.hpp"
#include "records/queued_file.hpp"

/// The clocks of different recorders disagree. Records whose clocks agree within a millisecond form a group, and the
/// groups are aligned by what they recorded: by their triggers, better by their transitions, best by the phase of a
/// voltage that both measured.
namespace qxeva {

/// Sets the `time_offset` of each record against the first. A record that nothing relates to the first one directly
/// keeps the offset that the clocks give.
void InterRecordSync(Options const& options, std::span<QueuedFile* const> records);

/// The network on which a channel measures: its node's, else its branch's; none when it measures on no network.
PsdNetwork const* measured_network(PsdAnalogChannel const& described);

/// A voltage of one phase against earth or neutral.
bool is_phase_to_earth(PsdPhase phase);

/// The rms value that a voltage channel shows on a sound network, or for a residual voltage in a solid earth fault;
/// none when it measures on no network.
std::optional<double> nominal_level(PsdAnalogChannel const& described);

enum class SyncKind {
    kNone = 0,
    kClocks = 1,
    kTriggers = 2,
    kTriggersAndVoltage = 3,
    kTransitions = 4,
    kTransitionsAndVoltage = 5,
    kVoltage = 6,
};

/// How the time axis of a record or group b lies against that of a.
struct RecordDelta {
    double offset = 0.0;       ///< Seconds to add to a time of b to have it on the axis of a.
    double uncertainty = 0.0;  ///< Seconds.
    SyncKind sync_kind = SyncKind::kNone;
};

/// The deltas of all ordered pairs; (b, a) always mirrors (a, b).
class DeltaMatrix {
public:
    explicit DeltaMatrix(std::size_t size = 0) : size_{size}, deltas_(size * size) {}

    RecordDelta const& operator()(std::size_t a, std::size_t b) const { return deltas_[a * size_ + b]; }

    void set(std::size_t a, std::size_t b, RecordDelta const& delta) {
        deltas_[b * size_ + a] = {-delta.offset, delta.uncertainty, delta.sync_kind};
        deltas_[a * size_ + b] = delta;
    }

private:
    std::size_t size_;
    std::vector<RecordDelta> deltas_;
};

struct SyncGroup {
    std::vector<int> members{};  ///< Indexes of records. The first one's time axis is the group's.
    std::optional<double> trigger_time{};
    std::vector<double> transition_times{};  ///< Ascending.
};

/// The state of the synchronisation while it runs.
struct RecordSynchronisation {
    std::span<QueuedFile* const> records;
    DeltaMatrix record_deltas{};
    std::vector<SyncGroup> groups{};
    DeltaMatrix group_deltas{};

    [[nodiscard]] int group_count() const { return static_cast<int>(groups.size()); }
    /// How a member lies against its group.
    [[nodiscard]] RecordDelta const& in_group(int group, int record) const {
        return record_deltas(groups[group].members.front(), record);
    }
    /// Where a member's first sample lies on the axis of its group.
    [[nodiscard]] double origin(int group, int record) const {
        return in_group(group, record).offset + records[record]->times.first_sample_time;
    }
};

/// Aligns each pair of groups so that as many of their transitions as possible coincide, the early ones above all.
void sync_on_transitions(RecordSynchronisation& sync);

/// Refines the group deltas by the voltages that the description marks for record synchronisation.
void FineSyncOnSynchronizingVoltages(Options const& options, RecordSynchronisation& sync);

/// Refines the group deltas that are known to a fraction of a cycle by any voltage of a common busbar or feeder.
void FineSyncOnCommonVoltages(Options const& options, RecordSynchronisation& sync);

}  // namespace qxeva
