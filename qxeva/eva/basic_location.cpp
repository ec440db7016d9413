/*
 * Runs the simple single-ended fault location for one feeder in one state. It narrows the feeder's
 * activation key to the faulted loop, adds a phase current guessed from the residual current where
 * that is justified, and takes out voltages that an arrester or a shunt breaker shot has spoilt.
 * The rows of the algorithm table then run with this key, and the best of their answers becomes
 * the state's location. The caller gets back the voltages that were taken out. A guess is also
 * stored among the state's components, so it outlasts the call.
 */
#include <algorithm>
#include <span>

#include "elements/loop_quantities.hpp"
#include "eva/locators.hpp"
#include "eva/walkers.hpp"
#include "eva_algorithms/algorithm_tables.hpp"
#include "frame/messages.hpp"

namespace qxeva {
namespace {

/// Above this multiple of the nominal current, the load is small beside an earth-fault current.
constexpr double kDominantResidualRatio = 1.5;

// An arrester has probably failed when a phase collapses after such an overvoltage; multiples of the phase voltage.
constexpr double kArresterOvervoltage = 1.9;
constexpr double kCollapsedVoltage = 0.25;

// Meant for the three phases alone, whose indices 0 to 2 pick the letter.
char letter_of(ComponentPhase phase) { return "ABC"[phase_index(phase)]; }

/// On a radial feeder the residual current of an earth fault is the fault current, so it can stand in for that of the
/// faulted phase. Returns the bit of the current that it has guessed.
ChannelMask guess_phase_current(EvaFeeder const& feeder, FeederState& state) {
    // The search compares the whole phase set of the fault with the bit of one phase, so only a
    // single-phase fault matches. A fault on two phases has two bits set, equals none of them and
    // gives no guess.
    FeederStateResult const& result = state.result;
    auto const faulted = std::ranges::find(kPhases, phases_of(result.ps_fault_type), current_bit);
    if (!has_result(result.ps_level) || faulted == kPhases.end() || !is_radial(feeder) || result.has_shunt_shot())
        return ChannelMask::kNone;

    Component const* const neutral =
        component_find(state.components, ComponentKind::kCurrent, ComponentPhase::kNeutral);
    // The residual current must have one of these origins. One that is itself merely a guess would
    // be no basis for another.
    constexpr ComponentOrigin kMeasured =
        ComponentOrigin::kPrivate | ComponentOrigin::kInherited | ComponentOrigin::kDerived;
    // With a nominal current of 400 the residual current has to exceed 600; exactly 600 is not
    // enough.
    if (!neutral || !has_any(neutral->origin, kMeasured) ||
        rms_of(neutral->phasor()) <= kDominantResidualRatio * feeder.nominal_current)
        return ChannelMask::kNone;

    // The neutral current counts against the sum of the phase currents, hence the reversed signs.
    // The load of the faulted phase is left out of the guess, so its largest value is added to the
    // uncertainty.
    Component const guess{.origin = ComponentOrigin::kGuess,
                          .kind = ComponentKind::kCurrent,
                          .phase = *faulted,
                          .omega = neutral->omega,
                          .re = -neutral->re,
                          .im = -neutral->im,
                          .uncertainty = neutral->uncertainty + feeder.max_load_current,
                          .detector_flags = neutral->detector_flags};
    // A guess may replace an earlier guess, but a current of any other origin is kept, and the
    // function then reports that it has guessed nothing.
    Component* const present = component_find(state.components, ComponentKind::kCurrent, *faulted);
    if (!present) {
        add_one_component(state.components, guess);
    } else if (present->origin == ComponentOrigin::kGuess) {
        *present = guess;
    } else {
        return ChannelMask::kNone;
    }
    // Keeps the mask in step with the components, since other steps judge by the mask which
    // channels exist.
    state.components.mask |= current_bit(*faulted);
    QX_TRACE(2, "Phase current guessed using the last-chance algorithm\n");
    return current_bit(*faulted);
}

// Marks a phase whose voltage is collapsed now and was excessive in an earlier state. With a phase
// voltage of 12 kV, that means below 3 kV now and above 22.8 kV before. All voltages that involve
// the phase are given up, not just its own.
ChannelMask voltages_behind_arresters(EvaFeeder const& feeder, StateIndex state) {
    ChannelMask unusable = ChannelMask::kNone;
    for (ComponentPhase const phase : kPhases) {
        // The whole RMS value: an overvoltage that an arrester meets is seldom of the fundamental alone.
        auto const voltage = [phase](FeederState const& in) {
            return component_get_rms(in.components, ComponentKind::kVoltage, phase);
        };
        // A phase without a voltage in this state cannot be judged and is passed over.
        auto const now = voltage(feeder.states[state]);
        if (!now || *now >= kCollapsedVoltage * feeder.phase_voltage()) continue;
        auto const stressed = [&](FeederState const& earlier) {
            // An earlier state without this voltage counts as zero, hence as not stressed.
            return voltage(earlier).value_or(0.0F) > kArresterOvervoltage * feeder.phase_voltage();
        };
        // Looks only at states before this one. For state 0 the span is empty, so no voltage is
        // given up there.
        if (std::ranges::none_of(std::span{feeder.states}.first(state), stressed)) continue;
        QX_TRACE(2,
                 "Fault location disabled for phase %c because a severe voltage drop takes place on this phase after "
                 "an overvoltage: probably due to a surge arrester.\n",
                 letter_of(phase));
        unusable |= voltages_involving(phase);
    }
    return unusable;
}

// Applies only when the shunt breaker has earthed exactly one phase. The test for the end of
// kPhases must stay before the slot lookup, which dereferences the iterator. If a weak overcurrent
// is detected on that phase, its voltages stay in use.
ChannelMask voltages_earthed_by_shunt(FeederStateResult const& result) {
    auto const earthed = std::ranges::find(kPhases, result.shunt_phases, current_bit);
    if (!result.has_shunt_shot() || earthed == kPhases.end() ||
        slot_detected(result, phase_slot(DetectionSlot::kWeakOvercurrentL1, *earthed)))
        return ChannelMask::kNone;
    QX_TRACE(2, "Fault location disabled for phase %c because a shunt CB shot takes place on this phase.\n",
             letter_of(*earthed));
    return voltages_involving(*earthed);
}

// Level 3 adds the origin of each current still in the key, which shows whether the location rests
// on a measured or a guessed one.
void trace_key(ComponentList const& list, ChannelMask key) {
    QX_TRACE(2, "Modified analog activation key for basic FL: %s\n", channel_mask_text(key).c_str());
    if (!tracing(3)) return;
    QX_TRACE(3, "Details of current channels:\n");
    for (ComponentPhase const phase :
         {ComponentPhase::kL1, ComponentPhase::kL2, ComponentPhase::kL3, ComponentPhase::kNeutral}) {
        Component const* const current = component_find(list, ComponentKind::kCurrent, phase);
        if (!current || !has_any(key, current_bit(phase))) continue;
        QX_TRACE(3, "  %s(%s)\n", channel_mask_text(current_bit(phase)).c_str(),
                 origin_flags_text(current->origin).c_str());
    }
}

// Called once for each answer of the rows. The comparison is strict, so of two answers with equal
// quality the first stays. The fault type comes from the phase selection of the state, not from
// the locator.
void take_location(BasicLocation const& found, float line_length, FeederStateResult& result) {
    FlResult& fl = result.fl;
    if (found.quality <= fl.quality) return;
    result.fl_valid = true;
    fl_result_set_locator(fl, "{|Simple S-E FL|}", "{|Simple single-ended fault location|}");
    set_distance(fl, found.distance, line_length);
    fl.quality = found.quality;
    fl.tolerance = found.tolerance;
    fl.fault_type = result.ps_fault_type;
    fl.loop_phase = found.loop;
    fl.fault_resistance = found.fault_resistance;
    fl.fault_current = found.fault_current;
    fl.estimated = found.estimated;
}

}  // namespace

ChannelMask run_basic_location(AnalysisContext const& context, StateIndex state, EvaFeeder& feeder) {
    FeederState& faulted = feeder.states[state];
    FeederStateResult& result = faulted.result;
    FeederProfile profile = feeder_profile(feeder, state);
    profile.level = result.superposition ? 1 : 0;
    if (result.has_open_poles()) profile.key = eva_clear_activation_bits(result.breaker_open, profile.key);
    profile.key = narrowed_to_fault(profile.key, result.ps_fault_type);
    QX_TRACE(2, "Forward fault; activation key for basic FL: %s\n", channel_mask_text(profile.key).c_str());

    // Follows the narrowing, so that the bit of the guessed current is not filtered out again. It
    // is tried only while the residual current is still in the key.
    if (has_any(profile.key, ChannelMask::kIN)) profile.key |= guess_phase_current(feeder, faulted);
    ChannelMask unusable = voltages_behind_arresters(feeder, state);
    unusable |= voltages_earthed_by_shunt(result);
    profile.key &= ~unusable;
    trace_key(faulted.components, profile.key);

    MessageContext const step{"BasicFaultLocation"};
    // An old location has to go first; otherwise its quality would compete with the new answers in
    // take_location and could keep them out.
    drop_location(result);
    run_rows(feeder_rows::basic_fault_location(), context, feeder, state, profile,
             [&](BasicLocation const& found) { take_location(found, feeder.length, result); });
    if (!result.fl_valid) {
        QX_TRACE(2, "Conclusion of Simple single-ended fault location: no result\n");
    } else if (tracing(2)) {
        fl_result_print(result.fl);
    }
    return unusable;
}

}  // namespace qxeva
