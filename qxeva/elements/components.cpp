/*
 * Keeps the quantities of one element state in a list and answers questions about them by kind,
 * phase and harmonic. Entries are appended at the end, while the mask is a separate summary that a
 * rebuild derives from the main phasors. The getters share one linear lookup that returns the
 * first match, so the order of insertion decides between two entries for the same quantity. What
 * is missing comes back as null or an empty optional, not as zero.
 */
#include "elements/components.hpp"

#include <algorithm>
#include <utility>

#include "elements/flag_names.hpp"
#include "frame/messages.hpp"
#include "records/channels.hpp"

namespace qxeva {
namespace {

/// The mark belongs to the trace, and lasts as long as the process does. No result depends on it.
void trace_longest_list(std::size_t length) {
    static std::size_t longest = 0;
    // Lengths of 1, 2, 3 and then 1 for a new list trace three messages at most, as the last is no
    // new maximum.
    if (length <= longest) return;
    longest = length;
    trace_printf(true, ":::::in add_one_component, max_nb_components increased to %zu\n", longest);
}

/// The main phasor, if it is the element's own measurement.
Component const* own_main_phasor(ComponentList const& list, ComponentKind kind, ComponentPhase phase) {
    // Just the first match is tested: if that is an inherited copy, the result is null even when
    // an own measurement follows. A non-null result has a channel, so the callers may dereference
    // it.
    Component const* component = component_find(list, kind, phase);
    return component && component->is_own_measurement() ? component : nullptr;
}

}  // namespace

void add_one_component(ComponentList& list, Component const& component) {
    list.components.push_back(component);
    trace_longest_list(list.components.size());
}

void component_inherit(ComponentPhase phase, ComponentKind kind, ComponentList const& source, ComponentList& target) {
    // By position, so that source and target may be one list.
    for (std::size_t i = 0, count = source.components.size(); i < count; ++i) {
        // Copied by value, because the append below may reallocate the vector it was read from.
        // The count is taken before the loop: in a single list of 3, the copies land at index 3
        // and up and are not copied again.
        Component copy = source.components[i];
        if (copy.kind != kind || copy.phase != phase) continue;
        // Earlier flags stay, so a private measurement goes from 1 to 3, and `is_own_measurement`,
        // which wants exactly 1, rejects the copy.
        copy.origin |= ComponentOrigin::kInherited;
        add_one_component(target, copy);
    }
    component_mask_update(target);
}

bool draws_on(ComponentList const& list, QueuedFile const& record) {
    // Records are compared by address. Inherited copies keep their channel pointer and count as
    // well.
    return std::ranges::any_of(list.components, [&record](Component const& component) {
        return component.channel != nullptr && component.channel->owner_record == &record;
    });
}

ChannelMask component_mask_compute(ComponentList const& list) {
    ChannelMask mask = ChannelMask::kNone;
    for (Component const& component : list.components) {
        // Harmonics and RMS values set no bit, so a phase with nothing but an RMS value is absent
        // from the mask.
        if (component.is_main_phasor()) mask |= channel_bit(component.kind, component.phase);
    }
    return mask;
}

void component_mask_update(ComponentList& list) { list.mask = component_mask_compute(list); }

DetectorFlags component_detector_flags(ComponentList const& list) {
    DetectorFlags flags{};
    for (Component const& component : list.components) flags |= component.detector_flags;
    return flags;
}

Component const* component_find(ComponentList const& list, ComponentKind kind, ComponentPhase phase, int harmonic) {
    if (phase == ComponentPhase::kResidual) phase = ComponentPhase::kNeutral;
    auto const found = std::ranges::find_if(list.components, [&](Component const& component) {
        // An RMS entry answers to -1 alone, whatever its own `harmonic` holds; a request for 0
        // does not find it.
        return component.kind == kind && component.phase == phase &&
               (component.type == ComponentType::kRms ? harmonic == kRmsValue : harmonic == component.harmonic);
    });
    return found == list.components.end() ? nullptr : &*found;
}

Component* component_find(ComponentList& list, ComponentKind kind, ComponentPhase phase, int harmonic) {
    // `std::as_const` picks the const overload; without it this function would call itself without
    // end.
    return const_cast<Component*>(component_find(std::as_const(list), kind, phase, harmonic));
}

std::optional<Complex> component_get_phasor(ComponentList const& list, ComponentKind kind, ComponentPhase phase,
                                            int harmonic) {
    Component const* component = component_find(list, kind, phase, harmonic);
    // A request for `kRmsValue` can find an entry, but its `re` is a magnitude and not part of a
    // phasor.
    if (!component || component->type != ComponentType::kPhasor) return std::nullopt;
    return component->phasor();
}

std::optional<CVec3> component_get_phasors(ComponentList const& list, ComponentKind kind) {
    CVec3 phasors{};
    for (ComponentPhase const phase : kPhases) {
        Component const* component = component_find(list, kind, phase);
        // One missing phase drops the whole result, so that a default zero cannot pass for a
        // measurement.
        if (!component) return std::nullopt;
        phasors[phase_index(phase)] = component->phasor();
    }
    return phasors;
}

std::optional<DetectorFlags> component_get_channel_bits(ComponentList const& list, ComponentKind kind,
                                                        ComponentPhase phase) {
    Component const* component = component_find(list, kind, phase);
    return component ? std::optional{component->detector_flags} : std::nullopt;
}

std::optional<float> component_get_variance(ComponentList const& list, ComponentKind kind, ComponentPhase phase) {
    Component const* component = component_find(list, kind, phase);
    return component ? std::optional{component->uncertainty} : std::nullopt;
}

std::optional<float> component_get_rms(ComponentList const& list, ComponentKind kind, ComponentPhase phase) {
    if (Component const* rms = component_find(list, kind, phase, kRmsValue)) return rms->re;
    // A phasor of 30 + 40i has an amplitude of 50 and gives about 35.36.
    if (Component const* main = component_find(list, kind, phase)) return static_cast<float>(rms_of(main->phasor()));
    return std::nullopt;
}

std::optional<SignalStatistics> component_get_channel_record(ComponentList const& list, ComponentKind kind,
                                                             ComponentPhase phase) {
    Component const* component = own_main_phasor(list, kind, phase);
    if (!component) return std::nullopt;
    auto const& summaries = component->channel->state_summaries;
    // With 4 summaries, states 0 to 3 pass; anything else gives nothing instead of a read outside
    // the list.
    if (component->record_state < 0 || component->record_state >= std::ssize(summaries)) return std::nullopt;
    return summaries[component->record_state].statistics();
}

std::optional<float> component_get_channel_limit(ComponentList const& list, ComponentKind kind, ComponentPhase phase) {
    Component const* component = own_main_phasor(list, kind, phase);
    if (!component || !component->channel->scaled) return std::nullopt;
    return component->channel->factor_f32;
}

std::string origin_flags_text(ComponentOrigin origin) {
    using enum ComponentOrigin;
    static constexpr FlagName<ComponentOrigin> kNames[] = {
        {kPrivate, "PRIVATE"}, {kInherited, "INHERITED"}, {kDerived, "DERIVED"},
        {kByModel, "BYMODEL"}, {kGuess, "GUESS"},
    };
    return join_flag_names(origin, kNames, ",");
}

}  // namespace qxeva
