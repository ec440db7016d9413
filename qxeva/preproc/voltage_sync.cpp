/*
 * Refines the time offsets between groups of records by comparing the phase angle of a voltage
 * that two groups both measured. The two public passes choose pairs of channels, one among marked
 * voltages and one among station voltages, and hand each pair to a short-lived VoltagePair. That
 * object puts the states of both records on one time axis, estimates a fundamental phasor on each
 * side and turns the remaining angle into a correction of sync.group_deltas, the state both passes
 * share. An angle repeats with each cycle, so the offset found beforehand must already be right to
 * a fraction of a cycle.
 */
#include <algorithm>
#include <cmath>

#include "frame/messages.hpp"
#include "preproc/channel_selection.hpp"
#include "preproc/phasor_components.hpp"
#include "preproc/record_phasors.hpp"
#include "preproc/record_sync.hpp"
#include "preproc/system_states.hpp"

namespace qxeva {
namespace {

/// One analog channel of one member of a group.
struct GroupChannel {
    int group;
    // Index into sync.records, not a position within the group.
    int member;
    QueuedFile const* record;
    // Points into the record's analog_channels, so that container must not change while this is in
    // use.
    AnalogChannel const* channel;
};

// The filter guarantees a non-null psd_channel and at least one sample. The predicates and
// VoltagePair dereference psd_channel without a test of their own, so the call of qualifies has to
// stay last in the condition.
template <typename Predicate>
std::vector<GroupChannel> channels_of_member(RecordSynchronisation const& sync, int group, int member,
                                             Predicate qualifies) {
    std::vector<GroupChannel> channels;
    for (auto const& channel : sync.records[member]->analog_channels) {
        if (channel.is_voltage() && channel.psd_channel != nullptr && !channel.samples.empty() && qualifies(channel)) {
            channels.push_back({group, member, sync.records[member], &channel});
        }
    }
    return channels;
}

struct SyncPhasor {
    Complex value;  ///< Peak.
    double amplitude_error;
    double phase_reference;  ///< Seconds from the record's first sample.

    // For a small error this ratio is also the angle error in radians, which is how adjust uses
    // it: an error of 1 on a peak of 100 gives 0.01 rad. The tiny addend keeps a zero phasor from
    // dividing by zero.
    [[nodiscard]] double relative_error() const { return amplitude_error / (value.abs() + 1e-9); }
};

/// The fundamental of a channel over `span`, in seconds from the record's first sample.
std::optional<SyncPhasor> EstimateSyncPhasor(Options const& options, GroupChannel const& source, int state,
                                             TimeSpan span) {
    AnalogChannel const& channel = *source.channel;
    double const dt = source.record->times.sample_interval;
    float const frequency = source.record->record_states[state].mean_frequency();
    SampleWindow const all = samples_between(span.start, span.end, dt);
    // The whole span has to be covered by samples, or there is no estimate; the limit on the
    // number of cycles is applied only afterwards.
    if (!all.lies_within(channel.nb_samples())) return std::nullopt;

    PhasorRequest const request{static_cast<float>(1.0 / dt), frequency,
                                options.pre_processing.AccuratePhasorEstimation, all.start,
                                limit_estimation_window(all, frequency, dt, options.pst.MaximumNbCycles)};
    LsqFilterCache filters;
    PhasorEstimate estimate;
    if (pst_estimate_phasor(request, channel, filters, estimate) != kOk) return std::nullopt;
    ChannelCorrection const correction = effective_correction(*source.record, channel);
    auto const found = std::ranges::find(estimate.components, 1, &EstimatedComponent::harmonic);
    if (found == estimate.components.end()) return std::nullopt;

    PhasorComponent fundamental = ConvertPhasorComponent(*found);
    ScalePhasorComponents({&fundamental, 1}, correction);
    // A negative multiplier turns the phasor round but must not make the error negative, since the
    // later tests treat it as a size.
    double const error = estimate.amplitude_error * std::abs(correction.multiplier);
    trace_corrected_phasor(0, fundamental, error, request.window.start, dt, estimate.time);
    return SyncPhasor{peak_phasor(fundamental), error, estimate.time};
}

/// True when both are live voltages of the same size, within their errors.
bool amplitudes_agree(SyncPhasor const& a, SyncPhasor const& b, double nominal) {
    constexpr double kLeastShareOfNominal = 0.2;
    // The phasors are peak values and the nominal level is an rms value, hence the division: with
    // a nominal of 100 both peaks must exceed 28.3. Two dead voltages would otherwise agree near
    // zero, where the angle means nothing.
    return std::min(a.value.abs(), b.value.abs()) / kSqrt2 > kLeastShareOfNominal * nominal &&
           std::abs(a.value.abs() - b.value.abs()) <= a.amplitude_error + b.amplitude_error;
}

/// True when the angle between two phasors is small enough to be the error of the offset so far, not a wrong cycle.
bool is_credible(double angle, double angle_error) {
    constexpr double kLargestAngle = to_radians(54.0);
    constexpr double kLargestError = to_radians(18.0);
    constexpr double kStrictness = 180.0 / 108.0;  // without errors, about 32 degrees pass
    // Without errors 54 * 108 / 180 = 32.4 degrees pass, and with the largest error admitted (18 +
    // 54) * 108 / 180 = 43.2 degrees. At 50 Hz these are 1.8 ms and 2.4 ms.
    return std::abs(angle) < kLargestAngle && std::abs(angle) * kStrictness <= angle_error + kLargestAngle &&
           angle_error <= kLargestError;
}

SyncKind refined(SyncKind kind) {
    if (kind == SyncKind::kTriggers) return SyncKind::kTriggersAndVoltage;
    return kind == SyncKind::kTransitions ? SyncKind::kTransitionsAndVoltage : SyncKind::kVoltage;
}

/// One voltage, measured in two groups. Times are on the axis of the first group, by the offset found so far.
class VoltagePair {
public:
    // Each origin is the time of a record's first sample on the axis of group a. The offset is
    // read once, here, so an object serves for one successful adjustment; another needs a new
    // object that sees the new offset. The members must stay declared in this order, because
    // origin_b_ is computed through deltas_.
    VoltagePair(Options const& options, RecordSynchronisation& sync, GroupChannel a, GroupChannel b)
        : options_{options},
          deltas_{sync.group_deltas},
          a_{a},
          b_{b},
          origin_a_{sync.origin(a.group, a.member)},
          origin_b_{deltas_(a.group, b.group).offset + sync.origin(b.group, b.member)} {}

    /// Tries only the first pair of states of which neither encloses the other.
    void adjust_on_first_states() {
        for_state_pairs([&](int state_a, int state_b) {
            TimeSpan const a = span_a(state_a);
            TimeSpan const b = span_b(state_b);
            // Goes on when one state both starts and ends no later than the other: 0 to 0.10 s and
            // 0.05 to 0.20 s pass, 0 to 0.20 s and 0.05 to 0.10 s do not. Equal spans pass as
            // well.
            if (!(b.start <= a.start && b.end <= a.end) && !(a.start <= b.start && a.end <= b.end)) return false;
            if (std::min(a.end, b.end) <= std::max(a.start, b.start)) return false;
            // The result is ignored: the search ends with this pair even if no adjustment came of
            // it.
            adjust(state_a, state_b);
            return true;
        });
    }

    /// Tries the pairs of states that are the same state, until one gives an adjustment.
    bool adjust_on_matching_states() {
        return for_state_pairs([&](int a, int b) { return are_same_state(a, b) && adjust(a, b); });
    }

private:
    // Visits the states of b for each state of a, in record order, and stops at the first visitor
    // that returns true. A record without states gives false.
    template <typename Visitor>
    bool for_state_pairs(Visitor is_done) {
        for (int a = 0; a < a_.record->record_state_count(); ++a) {
            for (int b = 0; b < b_.record->record_state_count(); ++b) {
                if (is_done(a, b)) return true;
            }
        }
        return false;
    }

    static TimeSpan span_of(RecordState const& state, double origin) { return {origin + state.t1, origin + state.t2}; }
    [[nodiscard]] TimeSpan span_a(int state) const { return span_of(a_.record->record_states[state], origin_a_); }
    [[nodiscard]] TimeSpan span_b(int state) const { return span_of(b_.record->record_states[state], origin_b_); }

    /// Both boundaries coincide, or lie where one record has not yet begun or has already ended.
    [[nodiscard]] bool are_same_state(int state_a, int state_b) const {
        // An open boundary is the edge of a record, so the state may really have reached further
        // out. Say a begins with this state at 0.030 s and b is already in its second state: a
        // start of b at 0 s fits, but one at 0.060 s does not, because a was recording then and
        // saw no change.
        auto const boundary_fits = [](bool open_a, bool open_b, double a_further_inside) {
            constexpr double kCoinciding = 0.004;  // s
            return (open_a && (open_b || a_further_inside > 0.0)) || (open_b && a_further_inside < 0.0) ||
                   std::abs(a_further_inside) <= kCoinciding;
        };
        TimeSpan const a = span_a(state_a);
        TimeSpan const b = span_b(state_b);
        // The ends are subtracted the other way round, so that a positive value means a lies
        // further inside at either boundary.
        return boundary_fits(state_a == 0, state_b == 0, a.start - b.start) &&
               boundary_fits(state_a + 1 == a_.record->record_state_count(),
                             state_b + 1 == b_.record->record_state_count(), b.end - a.end);
    }

    bool adjust(int state_a, int state_b) {
        auto const nominal = nominal_level(*a_.channel->psd_channel);
        double const start_a = span_a(state_a).start;
        // The window of a begins with its own state even when b starts later. The phasors may thus
        // refer to different instants, which the rotation below makes up for.
        double const start_b = std::max(start_a, span_b(state_b).start);
        double const end = std::min(span_a(state_a).end, span_b(state_b).end);
        if (!nominal || end <= start_b) return false;
        auto const a = EstimateSyncPhasor(options_, a_, state_a, {start_a - origin_a_, end - origin_a_});
        auto const b = EstimateSyncPhasor(options_, b_, state_b, {start_b - origin_b_, end - origin_b_});
        if (!a || !b || !amplitudes_agree(*a, *b, *nominal)) return false;

        // Brought to the same instant, b leads a by the angle that belongs to the time by which the offset is short.
        double const omega = angular_frequency(a_.record->record_states[state_a].mean_frequency());
        // At 50 Hz, reference times 5 ms apart would by themselves look like an angle of 90
        // degrees.
        double const later = (origin_b_ + b->phase_reference) - (origin_a_ + a->phase_reference);
        double const angle = (cplx_rotate(b->value, -later * omega) * a->value.conj()).arg();
        double const angle_error = a->relative_error() + b->relative_error();
        if (!is_credible(angle, angle_error)) return false;

        RecordDelta const before = deltas_(a_.group, b_.group);
        // The correction is added to the old offset, while the uncertainty replaces the old one.
        // At 50 Hz omega is 314.16 rad/s: a lead of 0.1 rad adds 0.318 ms, and relative errors of
        // 0.01 on each side leave an uncertainty of 0.02 / 314.16 s, about 64 microseconds.
        deltas_.set(a_.group, b_.group,
                    {before.offset + angle / omega, angle_error / omega, refined(before.sync_kind)});
        QX_TRACE(2, "Offset adjustment between group %d and group %d: %6.4lf s, new accuracy=%6.4lf s\n", a_.group + 1,
                 b_.group + 1, angle / omega, angle_error / omega);
        return true;
    }

    Options const& options_;
    DeltaMatrix& deltas_;
    GroupChannel a_;
    GroupChannel b_;
    double origin_a_;
    double origin_b_;
};

/// The marked voltages of the groups from `first` to `last`.
std::vector<GroupChannel> synchronising_voltages(RecordSynchronisation const& sync, int first, int last) {
    auto const is_marked = [](AnalogChannel const& channel) { return channel.psd_channel->for_record_synchronisation; };
    std::vector<GroupChannel> voltages;
    for (int group = first; group <= last; ++group) {
        for (int const member : sync.groups[group].members) {
            std::ranges::copy(channels_of_member(sync, group, member, is_marked), std::back_inserter(voltages));
        }
    }
    return voltages;
}

// Nodes and branches are compared by identity. Two null pointers are no match, or channels without
// a described object would pair up by phase alone.
bool measure_the_same(PsdAnalogChannel const& a, PsdAnalogChannel const& b) {
    return a.phase == b.phase && ((a.monitored_node != nullptr && a.monitored_node == b.monitored_node) ||
                                  (a.monitored_branch != nullptr && a.monitored_branch == b.monitored_branch));
}

// The ranges rely on the order of the PsdPhase enumerators. The phase is the channel's own,
// whereas measure_the_same compares those of the psd_channel.
bool is_station_voltage(AnalogChannel const& channel) {
    using enum PsdPhase;
    return measured_station_node(channel) != nullptr && ((channel.phase >= kL1Ground && channel.phase <= kL3Ground) ||
                                                         (channel.phase >= kL1L2 && channel.phase <= kL3L1));
}

/// One adjustment at most for two records.
void sync_on_common_voltage(Options const& options, RecordSynchronisation& sync, std::span<GroupChannel const> first,
                            std::span<GroupChannel const> second) {
    for (auto const& a : first) {
        for (auto const& b : second) {
            if (!measure_the_same(*a.channel->psd_channel, *b.channel->psd_channel)) continue;
            QX_TRACE(2, "Record %d (in group %d) and record %d (in group %d) measure a common quantity\n", a.member + 1,
                     a.group + 1, b.member + 1, b.group + 1);
            if (VoltagePair{options, sync, a, b}.adjust_on_matching_states()) return;
        }
    }
}

/// Known well enough to tell the cycle, and not yet better than a phase angle can tell.
bool is_worth_refining(RecordDelta const& delta) {
    // At 50 Hz a cycle lasts 20 ms: one degree is 20 ms / 360 = 55.6 microseconds and a quarter
    // cycle 5 ms.
    constexpr double kOneDegree = 5.5e-5;    // s at 50 Hz
    constexpr double kQuarterCycle = 0.005;  // likewise
    return delta.sync_kind != SyncKind::kNone && delta.uncertainty >= kOneDegree && delta.uncertainty <= kQuarterCycle;
}

}  // namespace

PsdNetwork const* measured_network(PsdAnalogChannel const& described) {
    // The branch is asked when there is no node, and also when the node has no network.
    PsdNetwork const* network = described.monitored_node != nullptr ? described.monitored_node->network : nullptr;
    if (network == nullptr && described.monitored_branch != nullptr) network = described.monitored_branch->network;
    return network;
}

bool is_phase_to_earth(PsdPhase phase) {
    using enum PsdPhase;
    return (phase >= kL1 && phase <= kL3) || (phase >= kL1Ground && phase <= kL3Neutral);
}

std::optional<double> nominal_level(PsdAnalogChannel const& described) {
    using enum PsdPhase;
    PsdNetwork const* const network = measured_network(described);
    if (network == nullptr) return std::nullopt;
    PsdPhase const phase = described.phase;
    if (is_phase_to_earth(phase)) return network->nominal_voltage / kSqrt3;
    // Three phase-to-earth levels add up to 3 / sqrt(3) = sqrt(3) times the nominal voltage. A
    // network of 110 gives 63.5 to earth, 190.5 for a sum and 110 between phases.
    return network->nominal_voltage * (phase == kSum || phase == kMinusSum ? kSqrt3 : 1.0);
}

void FineSyncOnSynchronizingVoltages(Options const& options, RecordSynchronisation& sync) {
    QX_TRACE(2, "Attempting fine synchronization on common synchronizing voltages\n");
    int const last_group = sync.group_count() - 1;
    for (auto const& a : synchronising_voltages(sync, 0, last_group - 1)) {
        PsdAnalogChannel const& described = *a.channel->psd_channel;
        QX_TRACE(2, "  Find synchronizing voltage in group %d (rec #%d):%s (Monitored object=%s)\n", a.group + 1,
                 a.member + 1, a.channel->label.c_str(),
                 described.monitored_node != nullptr ? label_of(described.monitored_node)
                                                     : label_of(described.monitored_branch));
        // Looking only at later groups meets each pair of groups in one direction, lower index
        // first.
        for (auto const& b : synchronising_voltages(sync, a.group + 1, last_group)) {
            if (!measure_the_same(described, *b.channel->psd_channel)) continue;
            QX_TRACE(0, "    Find the same synchronizing voltage in group %d (rec #%d):%s\n", b.group + 1, b.member + 1,
                     b.channel->label.c_str());
            // A new object for each pair picks up the offset as earlier pairs left it.
            VoltagePair{options, sync, a, b}.adjust_on_first_states();
        }
    }
}

void FineSyncOnCommonVoltages(Options const& options, RecordSynchronisation& sync) {
    QX_TRACE(2, "Attempting fine synchronization on common voltages when applicable\n");
    for (int g = 0; g < sync.group_count(); ++g) {
        for (int h = g + 1; h < sync.group_count(); ++h) {
            // Asked once for two groups, before their records are compared. An adjustment by one
            // pair of records does not stop the others, which start from the new offset.
            if (!is_worth_refining(sync.group_deltas(g, h))) continue;
            for (int const i : sync.groups[g].members) {
                for (int const j : sync.groups[h].members) {
                    sync_on_common_voltage(options, sync, channels_of_member(sync, g, i, is_station_voltage),
                                           channels_of_member(sync, h, j, is_station_voltage));
                }
            }
        }
    }
}

}  // namespace qxeva
