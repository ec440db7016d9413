/*
 * Sorts the channels of all records by the element they measure and turns them into the binary
 * channel lists and per-state component lists of busbars, feeders and switchgear. Analog channels
 * pass through three steps for each state: their summaries become components, duplicates are
 * reduced to the better one, and phasors that were not measured are derived from those that were.
 * The results hold plain pointers to the channels in `global_channels`, which must therefore
 * outlive them.
 */
#include "eva/measurement_dispatch.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "frame/messages.hpp"
#include "records/queued_file.hpp"

namespace qxeva {
namespace {

struct ElementChannels {
    std::vector<AnalogChannel const*> analog;
    std::vector<BinaryChannel const*> binary;
};

using ChannelsByElement = std::map<std::pair<PsdObjectType, std::uint32_t>, ElementChannels>;

// Type and id together form the key, as the same id under another type is another group.
// `IsAnalog` alone decides which static cast is made, so it must agree with the channel's real
// class.
ChannelsByElement group_by_element(EvaElements const& elements) {
    ChannelsByElement groups;
    for (auto const& channel : elements.global_channels) {
        ElementChannels& group = groups[{channel->object_type, channel->object_id}];
        if (channel->IsAnalog()) {
            group.analog.push_back(static_cast<AnalogChannel const*>(channel.get()));
        } else {
            group.binary.push_back(static_cast<BinaryChannel const*>(channel.get()));
        }
    }
    return groups;
}

ChannelList dispatch_binary_channels(std::span<BinaryChannel const* const> channels) {
    ChannelList list;
    for (BinaryChannel const* channel : channels) {
        // A channel repeats an earlier one if it has the same code and their times touch, ends
        // included. Beside a kept channel from 0 to 10 s, one from 10 to 20 s is skipped, while
        // one from 11 to 20 s is registered. The first in the list wins, and skipped channels are
        // not compared with later ones.
        bool const known = std::ranges::any_of(list, [&](BinaryChannel const* earlier) {
            return earlier->information_code == channel->information_code && earlier->start_time <= channel->end_time &&
                   channel->start_time <= earlier->end_time;
        });
        unsigned const code = to_underlying(channel->information_code);
        if (known) {
            QX_TRACE(2, "  \"%s\" (code:%u) skipped (this info is already available in a previous channel)\n",
                     channel->label.c_str(), code);
        } else {
            list.push_back(channel);
            QX_TRACE(4, "  \"%s\" (code:%u) registered\n", channel->label.c_str(), code);
        }
    }
    return list;
}

ComponentPhase component_phase(PsdPhase phase) {
    switch (phase) {
        case PsdPhase::kL1:
        case PsdPhase::kL1Ground:
        case PsdPhase::kL1Neutral: return ComponentPhase::kL1;
        case PsdPhase::kL2:
        case PsdPhase::kL2Ground:
        case PsdPhase::kL2Neutral: return ComponentPhase::kL2;
        case PsdPhase::kL3:
        case PsdPhase::kL3Ground:
        case PsdPhase::kL3Neutral: return ComponentPhase::kL3;
        case PsdPhase::kL1L2: return ComponentPhase::kL1L2;
        case PsdPhase::kL2L3: return ComponentPhase::kL2L3;
        case PsdPhase::kL3L1: return ComponentPhase::kL3L1;
        // These three share one phase and so compete as duplicates later; the opposite sign of
        // `kSum` is evened out in `add_channel_components`.
        case PsdPhase::kNeutral:
        case PsdPhase::kMinusSum:
        case PsdPhase::kSum: return ComponentPhase::kNeutral;
        default: return ComponentPhase::kOther;
    }
}

void add_channel_components(AnalogChannel const& channel, int record_state, ComponentList& list) {
    ChannelStateSummary const& summary = channel.state_summaries[record_state];
    // Channel and record state stay with the component, so that `is_better` and
    // `unexplained_share` can look up the summary it came from.
    Component const measured{.origin = ComponentOrigin::kPrivate,
                             .channel = &channel,
                             .record_state = record_state,
                             .kind = channel.is_voltage() ? ComponentKind::kVoltage : ComponentKind::kCurrent,
                             .phase = component_phase(channel.phase),
                             .detector_flags = summary.detector_flags};
    if (summary.rms_valid) {
        Component rms = measured;
        rms.type = ComponentType::kRms;
        rms.harmonic = 0;
        rms.re = summary.rms;
        add_one_component(list, rms);
    }
    if (summary.phasor_kind == PhasorKind::kNone) return;

    // The neutral quantities are minus the sum of the phases.
    float const sign = channel.phase == PsdPhase::kSum ? -1 : 1;
    for (PhasorComponent const& term : channel.phasor_components[record_state]) {
        if (term.kind != SignalTerm::kSinusoid) continue;
        Component phasor = measured;
        phasor.harmonic = term.harmonic;
        phasor.omega = term.omega;
        phasor.damping = term.damping;
        // A sum channel's term 3 + 1j is stored as -3 - 1j. The RMS value above needs no sign,
        // being a magnitude.
        phasor.re = sign * term.re;
        phasor.im = sign * term.im;
        // The amplitude error is passed on for the fundamental alone; other harmonics carry 0.
        phasor.uncertainty = term.harmonic == kFundamental ? summary.amplitude_error : 0;
        add_one_component(list, phasor);
    }
}

ComponentList dispatch_analog_channels(std::span<AnalogChannel const* const> channels, std::size_t state) {
    ComponentList list;
    for (AnalogChannel const* channel : channels) {
        std::vector<int> const& record_states = channel->owner_record->system_to_record_state;
        // `state` counts the system's states, while summaries are indexed by the record's own. A
        // state that the record's table does not reach, or maps to a negative number, gets nothing
        // from this channel, but other records may still supply it.
        int const record_state = state < record_states.size() ? record_states[state] : -1;
        if (record_state >= 0 && std::cmp_less(record_state, channel->state_summaries.size())) {
            add_channel_components(*channel, record_state, list);
        }
    }
    // Duplicates go first, so that the derivation works on the better measurement of each
    // quantity.
    remove_duplicate_components(list);
    derive_components(list);
    return list;
}

template <typename Element>
void dispatch_to(std::vector<Element>& list, char const* kind, ChannelsByElement& groups) {
    for (Element& element : list) {
        // An element without channels gets an empty group here, which is why the map is not const.
        // Its lists are then assigned empty.
        ElementChannels const& channels = groups[{element.head.object_type, element.head.object_id}];
        QX_TRACE(2, "Registering binary channels for %s %s\n", kind, element.name.c_str());
        element.binary_channels = dispatch_binary_channels(channels.binary);
        for (std::size_t state = 0; state < element.states.size(); ++state) {
            QX_TRACE(2, "Registering analog channels for %s %s on state %zu\n", kind, element.name.c_str(), state + 1);
            // The whole list is replaced, not extended. `discard_dead_currents` clears bits in
            // these components, so it has to run after this dispatch, or its effect would be lost.
            element.states[state].components = dispatch_analog_channels(channels.analog, state);
        }
    }
}

// An unsaturated channel beats a saturated one, whatever their residuals. Where both or neither
// are saturated, the smaller residual wins: 0.2 beats 0.5. A tie, or a component without a
// channel, gives false.
bool is_better(Component const& a, Component const& b) {
    bool const a_saturated = has_any(a.detector_flags, DetectorFlags::kAdcRange);
    bool const b_saturated = has_any(b.detector_flags, DetectorFlags::kAdcRange);
    if (a_saturated != b_saturated) return b_saturated;
    auto const residual = [](Component const& c) { return c.channel->state_summaries[c.record_state].residual_rms; };
    return a.channel && b.channel && residual(a) < residual(b);
}

struct Operand {
    ComponentPhase phase = ComponentPhase::kOther;
    double factor = 0;  ///< 0 ends the list
};

/// One phasor as a sum of others of the same kind.
struct Derivation {
    ComponentKind kind;
    ComponentPhase result;
    std::array<Operand, 3> terms;

    [[nodiscard]] std::span<Operand const> operands() const {
        // Only the last term is tested, so a rule has either two or three operands. The rules with
        // two leave the third term value-initialised, with factor 0.
        return {terms.data(), terms.back().factor == 0 ? 2U : 3U};
    }
};

// All rules follow from two identities: the phases and the neutral add up to zero, and so do the
// three phase-to-phase voltages. With L1 = 1, L2 = 2 and L3 = 3 the neutral is -6, and L3 comes
// back as -1 - 2 + 6 = 3. Likewise L1L2 = -1 and L2L3 = -1 give L3L1 = 1 + 1 = 2, the same as 3 -
// 1.
constexpr auto kDerivations = [] {
    constexpr ComponentKind kCurrent = ComponentKind::kCurrent;
    constexpr ComponentKind kVoltage = ComponentKind::kVoltage;
    using enum ComponentPhase;
    return std::to_array<Derivation>({
        {kCurrent, kNeutral, {{{kL1, -1}, {kL2, -1}, {kL3, -1}}}},
        {kCurrent, kL3, {{{kL1, -1}, {kL2, -1}, {kNeutral, -1}}}},
        {kCurrent, kL1, {{{kL2, -1}, {kL3, -1}, {kNeutral, -1}}}},
        {kCurrent, kL2, {{{kL3, -1}, {kL1, -1}, {kNeutral, -1}}}},
        {kVoltage, kNeutral, {{{kL1, -1}, {kL2, -1}, {kL3, -1}}}},
        {kVoltage, kL3, {{{kL1, -1}, {kL2, -1}, {kNeutral, -1}}}},
        {kVoltage, kL1, {{{kL2, -1}, {kL3, -1}, {kNeutral, -1}}}},
        {kVoltage, kL2, {{{kL1, -1}, {kL3, -1}, {kNeutral, -1}}}},
        {kVoltage, kL1L2, {{{kL1, 1}, {kL2, -1}}}},
        {kVoltage, kL2L3, {{{kL2, 1}, {kL3, -1}}}},
        {kVoltage, kL3L1, {{{kL3, 1}, {kL1, -1}}}},
        {kVoltage, kL3L1, {{{kL1L2, -1}, {kL2L3, -1}}}},
        {kVoltage, kL1L2, {{{kL2L3, -1}, {kL3L1, -1}}}},
        {kVoltage, kL2L3, {{{kL3L1, -1}, {kL1L2, -1}}}},
    });
}();

// Every operand must be in the list, as the lookups are dereferenced unchecked;
// `derive_components` tests that first. Frequency and damping are taken from the first operand.
// The result is returned by value, so the references into the list are no longer in use when the
// caller adds to it.
Component derive(Derivation const& rule, ComponentList const& list) {
    Component const& first = *component_find(list, rule.kind, rule.terms.front().phase);
    Component derived{.origin = ComponentOrigin::kDerived,
                      .kind = rule.kind,
                      .phase = rule.result,
                      .omega = first.omega,
                      .damping = first.damping};
    Complex sum;
    for (auto const& [phase, factor] : rule.operands()) {
        Component const& operand = *component_find(list, rule.kind, phase);
        sum += factor * operand.phasor();
        derived.origin |= operand.origin;
        // As the factors are 1 or -1, the plain sum bounds the error: operands uncertain by 2, 1
        // and 1 give 4. The flags are merged as well, so one saturated operand marks the derived
        // phasor too.
        derived.uncertainty += operand.uncertainty;
        derived.detector_flags |= operand.detector_flags;
    }
    derived.set_phasor(sum);
    return derived;
}

}  // namespace

// Keeps one component for each combination of kind, phase, type and harmonic, at the place where
// the first of them stood.
void remove_duplicate_components(ComponentList& list) {
    std::vector<Component> kept;
    for (Component const& later : list.components) {
        auto const earlier = std::ranges::find_if(kept, [&](Component const& c) {
            return c.kind == later.kind && c.phase == later.phase && c.type == later.type &&
                   c.harmonic == later.harmonic;
        });
        if (earlier == kept.end()) {
            // The earlier component stays only if it is strictly better, so on equal residuals the
            // later one takes its place.
            kept.push_back(later);
        } else if (!is_better(*earlier, later)) {
            *earlier = later;
        }
    }
    list.components = std::move(kept);
}

void derive_components(ComponentList& list) {
    // Taken once, before the loop: the rules draw on what the list held at the start, not on
    // phasors derived along the way. A quantity already in the list is not replaced by a derived
    // one.
    ChannelMask const known = component_mask_compute(list);
    for (Derivation const& rule : kDerivations) {
        auto const is_known = [&](ComponentPhase phase) { return has_any(known, channel_bit(rule.kind, phase)); };
        if (!is_known(rule.result) && std::ranges::all_of(rule.operands(), is_known, &Operand::phase)) {
            add_one_component(list, derive(rule, list));
        }
    }
    // Brings the list's own mask up to date with the components just added.
    component_mask_update(list);
}

// The elements and their states must exist beforehand, since this fills them and creates none.
// Groups whose element is in none of the three lists are dropped with the map.
void dispatch_measurements(EvaElements& elements) {
    QX_TRACE(1, "EVA measurement dispatching\n");
    trace_flush();
    ChannelsByElement groups = group_by_element(elements);
    dispatch_to(elements.busbars, "busbar", groups);
    dispatch_to(elements.feeders, "feeder", groups);
    dispatch_to(elements.switchgear, "switchgear", groups);
}

}  // namespace qxeva
