/*
 * Turns the channels of the usable records into the list of global channels, each a copy tied to
 * one network element. A channel is first admitted and copied for the element it measures, then
 * shared with related elements: a phase current goes one step between feeder and breaker, a binary
 * signal may travel several. Binary states are put on the common time axis before the first copy
 * is made, so that the copies carry the same cleaned list. All copies count towards one limit, so
 * the order of registration decides which ones still find room.
 */
#include "eva/global_channels.hpp"

#include <cmath>
#include <memory>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "eva/breaker_pairs.hpp"
#include "eva/status_codes.hpp"
#include "frame/messages.hpp"
#include "preproc/system_states.hpp"
#include "psd/lookup.hpp"

namespace qxeva {
namespace {

/// Outside the span of its own record, no change of a binary channel is believed farther from the origin of the time
/// axis, in seconds.
constexpr double kLatestChange = 30;

/// What a channel is registered on. At most one link is set.
struct Target {
    // The type alone decides whether a target exists. A link can still be null although the head
    // is set, as for loads and line sections, so each link is checked before use.
    ElementHead head{};
    PsdBusbar const* busbar = nullptr;
    PsdFeeder const* feeder = nullptr;
    PsdSwitch const* psd_switch = nullptr;
    PsdDevice const* device = nullptr;

    [[nodiscard]] bool exists() const { return head.object_type != PsdObjectType::kUnspecified; }
    [[nodiscard]] bool is_switch(PsdSwitchType type) const {
        return psd_switch && psd_switch->branch->switch_type() == type;
    }
};

// Busbars and feeders are identified by their node, switches by their branch.
Target target_of(PsdBusbar const& busbar) {
    return {.head = {PsdObjectType::kBusbar, busbar.node_id}, .busbar = &busbar};
}
Target target_of(PsdFeeder const& feeder) {
    return {.head = {PsdObjectType::kFeeder, feeder.node_id}, .feeder = &feeder};
}
Target target_of(PsdSwitch const& breaker) {
    return {.head = {PsdObjectType::kSwitch, breaker.branch_id}, .psd_switch = &breaker};
}

Target channel_element(Psd const& psd, Channel const& channel) {
    ElementHead const head{channel.measured_object_type, channel.measured_object_id};
    switch (head.object_type) {
        case PsdObjectType::kBusbar: return {.head = head, .busbar = PsdFindBusbarById(psd, head.object_id)};
        case PsdObjectType::kFeeder: return {.head = head, .feeder = PsdFindFeederById(psd, head.object_id)};
        case PsdObjectType::kSwitch: return {.head = head, .psd_switch = PsdFindSwitchById(psd, head.object_id)};
        case PsdObjectType::kDevice: return {.head = head, .device = PsdFindDeviceById(psd, head.object_id)};
        case PsdObjectType::kLoad:
        case PsdObjectType::kLineSection: return {.head = head};
        // Other object types give an empty target, which admit turns away.
        default: return {};
    }
}

PsdBusbar const* busbar_at(Psd const& psd, PsdBranch const& branch) {
    for (PsdBusbar const& busbar : psd.busbars) {
        // The first busbar in list order that the branch touches is taken.
        if (touches(branch, busbar.node_id)) return &busbar;
    }
    return nullptr;
}

bool is_breaker_contact(PsdBinarySignal signal) {
    return signal == PsdBinarySignal::kBreakerOpen || signal == PsdBinarySignal::kBreakerClosed;
}

bool is_breaker_command(PsdBinarySignal signal) {
    using enum PsdBinarySignal;
    // Both tests are ranges over the enumerators, so they depend on the order in PsdBinarySignal:
    // a code inserted between the bounds counts as a command too.
    return (signal >= kProtectionGeneralTrip && signal <= kProtectionDiffTrip) ||
           (signal >= kProtectionReclose && signal <= kProtectionAutorecloseThreePole);
}

/// The record's samples on the common time axis, widened by one sampling interval against rounding.
TimeSpan span_of(QueuedFile const& record) {
    RecordTimes const& times = record.times;
    // An interval that is NaN or infinite would spoil both bounds, so it adds no slack. With a
    // last sample at 2.0 s, an offset of 0.5 s and an interval of 0.001 s, the span ends at 2.501
    // s.
    double const slack = std::isfinite(times.sample_interval) ? std::abs(times.sample_interval) : 0;
    return {common_origin(record) - slack, record.time_offset + times.last_sample_time + slack};
}

/// A state that its record holds is believed wherever the record lies on the time axis.
bool is_plausible(BinaryChange const& change, TimeSpan const& record) {
    // A state from 29.5 s lasting 1 s ends at 30.5 s, beyond the limit, and passes only if the
    // record's span covers it. Zero or negative durations and NaN times fail the comparisons
    // below, and so does a state above 1.
    double const end = change.start + change.duration;
    bool const near_origin = std::abs(change.start) <= kLatestChange && std::abs(end) <= kLatestChange;
    bool const in_record = change.start >= record.start && end <= record.end;
    return (near_origin || in_record) && end > change.start && change.state <= 1;
}

/// Puts the channel's states on the common time axis, up to the first one that makes no sense.
void build_change_list(QueuedFile const& record, BinaryChannel& channel) {
    std::vector<BinaryChange> changes(channel.changes.begin(), channel.changes.end());
    // Raw states are used only when the channel has no changes yet. Their times count from the
    // first sample: with that sample at 0.1 s and an offset of 2 s, a raw start of 0.05 s becomes
    // 2.15 s.
    if (changes.empty()) {
        double const origin = record.times.first_sample_time + record.time_offset;
        for (BinaryState const& raw : channel.raw_changes)
            changes.push_back({origin + raw.start_time, raw.duration, raw.value});
    }
    QX_TRACE(4, "  Transitions of channel %s (%zu states):\n", channel.label.c_str(), changes.size());
    TimeSpan const span = span_of(record);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        BinaryChange const change = changes[i];
        if (!is_plausible(change, span)) {
            QX_TRACE(0, "  Channel %s has an implausible transition; its %zu states are reduced to %zu\n",
                     channel.label.c_str(), changes.size(), i);
            // The number left out must be taken before the list shrinks. If the third of five
            // states is implausible, i is 2: two states are kept and three left out, even if the
            // last two would pass by themselves.
            channel.changes_left_out = changes.size() - i;
            channel.left_out_from = change.start;
            changes.resize(i);
            break;
        }
        QX_TRACE(4, "    from t=%5.3lf to %5.3lf : state is %d\n", change.start, change.start + change.duration,
                 change.state);
    }
    channel.changes = std::move(changes);
}

char const* kind_of(Channel const& channel) { return channel.IsAnalog() ? "Analog" : "Binary"; }

// Holds references to the network data and to the list being filled, so both must outlive it.
class ChannelRegistry {
public:
    ChannelRegistry(Psd const& psd, EvaElements& elements)
        : psd_{psd}, channels_{elements.global_channels}, pairs_{psd} {}

    void register_analog_channel(QueuedFile const& record, AnalogChannel& channel) {
        // create reads the record's times through this pointer, so it must be set before any copy
        // is made.
        channel.owner_record = &record;
        Target const target = channel_element(psd_, channel);
        if (!admit(channel, target, channel.is_voltage() || channel.is_current(), "no supported quantity")) return;
        create(channel, target);
        QX_TRACE(3, "Creating global channel %zu (analog): \"%s\"\n", channels_.size(), channel.label.c_str());

        // Only currents of the single phases are shared; voltages and other currents stay with the
        // element they measure. The test relies on L1 to L3 being consecutive in PsdPhase.
        if (!channel.is_current() || channel.phase < PsdPhase::kL1 || channel.phase > PsdPhase::kL3) return;
        if (target.feeder) {
            share(channel, pairs_.only_breaker_of_feeder(*target.feeder), "circuit breaker", target);
        } else if (target.is_switch(PsdSwitchType::kCircuitBreaker)) {
            share(channel, feeder_behind(*target.psd_switch), "feeder", target);
        }
    }

    /// The signal is passed along a chain: from a relay to its feeder, and on to that feeder's breaker.
    void register_binary_channel(QueuedFile const& record, BinaryChannel& channel) {
        channel.owner_record = &record;
        Target target = channel_element(psd_, channel);
        if (!admit(channel, target, channel.information_code != PsdBinarySignal::kUndefined, "no information code"))
            return;
        // Comes after admit, so a skipped channel keeps its states untouched, and before create,
        // which copies the channel as it is now.
        build_change_list(record, channel);
        create(channel, target);

        // The steps below must keep this order, since each starts from the target that the one
        // before has reached. A trip signal of a relay can so end up in three global channels: on
        // the relay, on its feeder and on that feeder's breaker. Where a step finds no element,
        // the target stays and the next step tries from there.
        if (target.device && target.device->monitored_node) {
            target =
                share(channel, PsdFindFeederById(psd_, target.device->monitored_node->id), "monitored feeder", target);
        }
        if (target.is_switch(PsdSwitchType::kShunter)) {
            target = share(channel, busbar_at(psd_, *target.psd_switch->branch), "busbar", target);
        }
        if (target.is_switch(PsdSwitchType::kCircuitBreaker) && is_breaker_contact(channel.information_code)) {
            target = share(channel, feeder_behind(*target.psd_switch), "feeder", target);
        }
        if (target.feeder && is_breaker_command(channel.information_code)) {
            QX_TRACE(4,
                     "Looking for a series circuit breaker connected to feeder \"%s\" for virtual channel creation\n",
                     target.feeder->node->label.c_str());
            share(channel, pairs_.only_breaker_of_feeder(*target.feeder), "circuit breaker", target);
        }
    }

private:
    [[nodiscard]] bool is_full() const { return channels_.size() >= kMaxGlobalChannels; }

    [[nodiscard]] bool admit(Channel const& channel, Target const& target, bool meaningful, char const* defect) const {
        if (!target.exists() || !meaningful) {
            QX_TRACE(4, "%s channel \"%s\" is skipped for element registration (%s)\n", kind_of(channel),
                     channel.label.c_str(), target.exists() ? defect : "no associated PSD element");
            return false;
        }
        // Reported for each otherwise acceptable channel that finds the list full; share stops
        // without this message.
        if (is_full()) {
            msg_number_printf(kTooManyGlobalChannels, MsgLevel::kUnspecified, "Max. %zu virtual channels are allowed",
                              kMaxGlobalChannels);
        }
        return !is_full();
    }

    PsdFeeder const* feeder_behind(PsdSwitch const& breaker) {
        QX_TRACE(4, "Looking for a feeder fed through series circuit breaker \"%s\" for virtual channel creation\n",
                 breaker.branch->label.c_str());
        return pairs_.only_feeder_of_breaker(breaker);
    }

    template <typename RecordChannel>
    void create(RecordChannel const& channel, Target const& target) {
        // The copy keeps the recorded data, while the links below are all overwritten, so a
        // virtual channel does not point back to the element it was shared from.
        auto copy = std::make_unique<RecordChannel>(channel);
        copy->object_type = target.head.object_type;
        copy->object_id = target.head.object_id;
        copy->object_busbar = target.busbar;
        copy->object_feeder = target.feeder;
        copy->object_switch = target.psd_switch;
        if constexpr (std::is_same_v<RecordChannel, BinaryChannel>) copy->object_device = target.device;
        // emplace reports true only for a new pair of type and id. Of two channels on the same
        // feeder the first gets true and the second false, whether analog or binary.
        copy->first_of_element = seen_.emplace(target.head.object_type, target.head.object_id).second;
        QueuedFile const& record = *channel.owner_record;
        copy->start_time = record.times.first_sample_time + record.time_offset;
        copy->end_time = record.times.last_sample_time + record.time_offset;
        channels_.push_back(std::move(copy));
    }

    /// Registers a virtual channel on `element`, if there is one, and returns where the signal has arrived.
    template <typename RecordChannel, typename Element>
    Target share(RecordChannel const& channel, Element const* element, char const* element_kind, Target const& from) {
        // Returning the old target lets the caller's chain go on from where the signal already
        // was.
        if (!element || is_full()) return from;
        QX_TRACE(4, "%s channel \"%s\" also associated to %s; creating a virtual channel\n", kind_of(channel),
                 channel.label.c_str(), element_kind);
        Target const target = target_of(*element);
        create(channel, target);
        return target;
    }

    Psd const& psd_;
    std::vector<std::unique_ptr<Channel>>& channels_;
    BreakerPairs pairs_;
    // Must last for the whole run: with one registry per record, each record would mark its own
    // first channel of an element.
    std::set<std::pair<PsdObjectType, std::uint32_t>> seen_;
};

}  // namespace

void register_global_channels(AnalysisContext const& context, EvaElements& elements) {
    MessageContext const step{"VirtualChannels", tracing(3)};
    ChannelRegistry registry{context.psd, elements};
    for (QueuedFile* record : context.preprocessed.usable_records) {
        // Analog channels go first, so within a record they take the remaining room, and the mark
        // of first channel, ahead of the binary ones.
        for (AnalogChannel& channel : record->analog_channels) registry.register_analog_channel(*record, channel);
        for (BinaryChannel& channel : record->binary_channels) registry.register_binary_channel(*record, channel);
    }
}

}  // namespace qxeva
