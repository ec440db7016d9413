/*
 * Reviews the fault states of a substation's feeders against each other and withdraws those that
 * another cause explains better. Dead supplies and faults on the high-voltage side are dealt with
 * first, then shunt shots, closing breakers and finally weak or secondhand detections. The steps
 * work directly on the feeder states, so each sees what the earlier ones changed and their order
 * matters. A verdict over all states of a feeder is worked out afresh whenever it is needed and
 * steers which feeders a step may touch.
 */
#include "eva/requalification.hpp"

#include <algorithm>
#include <optional>
#include <span>

#include "eva/state_codes.hpp"
#include "eva/voltage_inheritance.hpp"
#include "frame/messages.hpp"

namespace qxeva {
namespace {

/// What all the states of a feeder together say about it.
enum class Verdict {
    kSound,    ///< never faulted, never cleared
    kSuspect,  ///< faulted on weak evidence only, and not cleared afterwards
    kFaulted,  ///< faulted on good evidence, or cleared
};

// Looks at the flags alone. The state code tells that a fault is seen, the flags whether the
// feeder claims it as its own, so a demoted state fails this test while its code remains.
bool is_flagged_faulted(FeederState const& state) { return state.state_flags == StateFlags::kFaulted; }

bool sees_fault_without_direction(FeederState const& state) {
    return state.state_code == FeederStateCode::kFault && state.state_flags == StateFlags::kDetect;
}

bool is_cleared(FeederState const& state) { return state.state_code == FeederStateCode::kClearedSound; }

// One good detection in a faulted state settles the matter at once. Otherwise the last faulted or
// cleared state decides: a weak fault followed by a clearing gives kFaulted, a clearing followed
// by a weak fault gives kSuspect. Slots of states that are not faulted are ignored.
Verdict feeder_fault_verdict(EvaFeeder const& feeder) {
    auto const is_sure = [](ResultSlot slot) { return slot.detected && slot.level == QualityLevel::kGood; };
    Verdict verdict = Verdict::kSound;
    for (FeederState const& state : feeder.states) {
        if (is_faulted(state)) {
            if (std::ranges::any_of(state.result.slots, is_sure)) return Verdict::kFaulted;
            verdict = Verdict::kSuspect;
        } else if (is_cleared(state)) {
            verdict = Verdict::kFaulted;
        }
    }
    return verdict;
}

/// The state becomes one without a fault.
void cancel_fault(FeederState& state) {
    // The state flags and the detection slots are left as they are; callers that need them changed
    // do so themselves.
    state.state_code = FeederStateCode::kNoFault;
    state.result.fault_detected = false;
    state.result.ps_fault_type = FaultType::kNone;
    state.result.dir_level = QualityLevel::kNone;
    state.result.direction = FaultDirection::kUnset;
}

/// The same, and the fault detection is left without a result.
void withdraw_detection(FeederState& state) {
    cancel_fault(state);
    state.result.fd_level = QualityLevel::kNone;
    state.result.fd_specific = false;
}

// Takes the slot of phase L1 and derives those of the other phases from it, so pass the L1 member
// of a group.
void clear_phase_slots(FeederStateResult& result, DetectionSlot slot_of_l1) {
    for (ComponentPhase const phase : kPhases)
        state_result_slot_set(result, phase_slot(slot_of_l1, phase), false, QualityLevel::kNone);
}

/// The feeder still sees the fault but no longer claims it.
bool demote_faulted_state(FeederState& state) {
    // The mark is set by shunt_shot_elimination(), which therefore has to run before the steps
    // that demote.
    if (!is_flagged_faulted(state) || state.result.shunt_shot_mark) return false;
    state.state_flags = StateFlags::kDetect;
    state.result.direction = FaultDirection::kBackward;
    return true;
}

// Returns the lowest index whose link is known to be closed; an uncertain link is not enough.
// `feeder` is the position in the substation's list.
std::optional<std::size_t> busbar_closed_onto(SubstationState const& links, std::size_t feeder) {
    for (std::size_t busbar = 0; busbar < links.feeder_links.size(); ++busbar) {
        if (links.feeder_links[busbar][feeder].status == ConnectionStatus::kClosed) return busbar;
    }
    return std::nullopt;
}

// A dead supply

void recognise_dead_supply(EvaFeeder& supply) {
    for (FeederState& state : supply.states) {
        // Both quantities must vanish in all phases; a supply without load that still has voltage
        // is not dead.
        if (!all_phases_vanish(state.components, ComponentKind::kCurrent) ||
            !all_phases_vanish(state.components, ComponentKind::kVoltage))
            continue;
        withdraw_detection(state);
        // Missing voltage is what a dead supply looks like, so it must not stay behind as a sign
        // of a fault.
        clear_phase_slots(state.result, DetectionSlot::kUndervoltageL1);
        state.result.dead_level = QualityLevel::kGood;
        state.result.dead_value = true;
        QX_TRACE(2, "Feeder declared DEAD after requalification %s \n", supply.name.c_str());
    }
}

// A fault on the high-voltage side

/// A voltage drop that the supply's own current does not explain, and that no earth fault causes.
bool shows_upstream_fault(FeederState const& state) {
    // Phases with undervoltage but no weak overcurrent count as unexplained: undervoltage on L1
    // and L2 with overcurrent on L2 leaves L1, which is enough. The exception covers earth faults
    // of a single phase; a two-phase fault with earth can still pass.
    FeederStateResult const& result = state.result;
    bool const earth_fault = involves_earth(result.ps_fault_type) && is_single_phase(phases_of(result.ps_fault_type));
    ChannelMask const unexplained = phases_detected(result, DetectionSlot::kUndervoltageL1) &
                                    ~phases_detected(result, DetectionSlot::kWeakOvercurrentL1);
    return sees_fault_without_direction(state) && !earth_fault && unexplained != ChannelMask::kNone;
}

// Goes from the supplied busbar over its links to other busbars and on to their feeders. Anything
// but a link known to be open counts as connected, so feeders with uncertain links are acquitted
// too.
void acquit_feeders_of(EvaSubstation& substation, std::size_t supplied_busbar, std::size_t state) {
    SubstationState const& links = substation.states[state];
    for (std::size_t busbar = 0; busbar < substation.busbars.size(); ++busbar) {
        if (links.busbar_links[supplied_busbar][busbar].status == ConnectionStatus::kOpen) continue;
        for (std::size_t k = 0; k < substation.feeders.size(); ++k) {
            if (links.feeder_links[busbar][k].status == ConnectionStatus::kOpen) continue;
            FeederState& acquitted = substation.feeders[k]->states[state];
            withdraw_detection(acquitted);
            // Empties all slots, not just those for undervoltage, so that no good detection
            // survives to make a later verdict kFaulted.
            acquitted.result.slots = {};
            QX_TRACE(2, "HTB fault recognised feeder %s requalified ! \n", substation.feeders[k]->name.c_str());
        }
    }
}

void recognise_upstream_faults(EvaSubstation& substation, std::size_t supply_index) {
    EvaFeeder const& supply = *substation.feeders[supply_index];
    for (std::size_t state = 0; state < supply.states.size(); ++state) {
        if (!shows_upstream_fault(supply.states[state])) continue;
        QX_TRACE(2, "HTB fault recognised through analysis of feeder %s\n", supply.name.c_str());
        auto const busbar = busbar_closed_onto(substation.states[state], supply_index);
        if (!busbar) {
            QX_TRACE(2, "impossible to find a busbar connected to the feeding feeder:%s\n", supply.name.c_str());
            return;
        }
        acquit_feeders_of(substation, *busbar, state);
    }
}

// A fault that a shunt shot ends

/// Protects the faulted states before a successful shot from demotion.
bool shunt_shot_elimination(EvaSubstation const& substation, EvaFeeder& feeder) {
    auto& states = feeder.states;
    auto const first_shot =
        std::ranges::find_if(states, [](FeederState const& s) { return s.result.shunt_phases != ChannelMask::kNone; });
    auto const shot = static_cast<std::size_t>(first_shot - states.begin());
    // The shot needs a state on either side. If there is none, `shot` equals the number of states
    // and the second test refuses it, before any neighbour is read.
    if (shot == 0 || shot + 1 >= states.size()) return false;
    // The claim must stand right before the shot and be gone right after it: faulted, shot, sound
    // qualifies with the shot at index 1.
    if (!is_flagged_faulted(states[shot - 1]) || is_flagged_faulted(states[shot + 1])) return false;

    // A shot that also ends the fault of a surer feeder proves nothing for this one.
    auto const ended_too = [&](EvaFeeder const* other) {
        return other != &feeder && feeder_fault_verdict(*other) == Verdict::kFaulted &&
               !is_flagged_faulted(other->states[shot + 1]);
    };
    if (std::ranges::any_of(substation.feeders, ended_too)) return false;
    // Marks every claimed state before the shot, not just the last one, so that
    // demote_faulted_state() leaves them alone.
    for (FeederState& earlier : std::span{states}.first(shot)) {
        if (is_flagged_faulted(earlier)) earlier.result.shunt_shot_mark = true;
    }
    return true;
}

// Inrush on closing

bool has_phase_currents(EvaFeeder const& feeder, std::size_t state) {
    return component_get_phasors(feeder.states[state].components, ComponentKind::kCurrent).has_value();
}

/// True when the supplies of the feeder's busbars are measured in both states.
bool busbar_currents_comparable(EvaSubstation const& substation, std::size_t feeder, std::size_t before,
                                std::size_t after) {
    SubstationState const& p = substation.states[before];
    SubstationState const& q = substation.states[after];
    auto const own = busbar_closed_onto(p, feeder);
    if (!own) {
        QX_TRACE(3, "State %zu skipped, cannot find a busbar surely connected to the faulted feeder.\n", before + 1);
        return false;
    }
    // Stays false when no supply is found, so a lack of supplies does not pass for comparable
    // currents.
    bool supplied = false;
    for (std::size_t busbar = 0; busbar < substation.busbars.size(); ++busbar) {
        // The path between the busbars must not be open in either state, whereas a supply counts
        // if it is connected in at least one. A single such supply without phase currents in one
        // of the states spoils the comparison.
        if (p.busbar_links[*own][busbar].status == ConnectionStatus::kOpen ||
            q.busbar_links[*own][busbar].status == ConnectionStatus::kOpen)
            continue;
        for (std::size_t k = 0; k < substation.feeders.size(); ++k) {
            EvaFeeder const& supply = *substation.feeders[k];
            if (!supply.is_feeding() || (!p.feeder_links[busbar][k].connected && !q.feeder_links[busbar][k].connected))
                continue;
            if (!has_phase_currents(supply, before) || !has_phase_currents(supply, after)) return false;
            supplied = true;
        }
    }
    return supplied;
}

/// Without a breaker position only the load before and after could reveal a closing. More load is too little to
/// acquit a faulted feeder, so this merely tells in the trace when even that evidence is missing.
void trace_missing_load_evidence(EvaSubstation const& substation, std::size_t index) {
    EvaFeeder const& feeder = *substation.feeders[index];
    auto const& states = feeder.states;
    // The first claimed state. If there is none, the index equals the number of states and the
    // next line returns.
    auto const fault = static_cast<std::size_t>(std::ranges::find_if(states, is_flagged_faulted) - states.begin());
    if (fault == 0 || fault + 1 >= states.size()) return;
    if (states[fault - 1].state_flags != StateFlags::kSound && states[fault + 1].state_flags != StateFlags::kSound)
        return;
    if (has_phase_currents(feeder, fault - 1) && has_phase_currents(feeder, fault + 1)) return;
    if (!busbar_currents_comparable(substation, index, fault - 1, fault + 1))
        QX_TRACE(3, "  impossible to compare pre-state and poststate\n");
}

/// Demotes the faulted states of a feeder whose breaker closes and stays closed. True when there were any.
bool closing_recognition(EvaSubstation& substation, std::size_t index) {
    auto& states = substation.feeders[index]->states;
    // A closing needs a breaker that starts open in all phases. The caller asks this for suspect
    // feeders, which have at least one state, so front() exists.
    if (states.front().result.breaker_open != ChannelMask::kAllPhases) return false;
    bool closed = false;
    for (FeederState const& state : std::span{states}.subspan(1)) {
        // States without a good breaker position are skipped and keep what is known so far. Open,
        // closed, unknown, closed is a closing; open, closed, open is not, since the breaker did
        // not stay closed.
        if (state.result.breaker_level != QualityLevel::kGood) continue;
        // A breaker with just some phases open counts as closed here.
        bool const open = state.result.breaker_open == ChannelMask::kAllPhases;
        if (open && closed) return false;
        closed = !open;
    }
    if (!closed) {
        trace_missing_load_evidence(substation, index);
        return false;
    }
    bool demoted = false;
    // All claimed states are demoted, wherever the closing lies among them, except those protected
    // by a shunt shot.
    for (FeederState& state : states) {
        if (!demote_faulted_state(state)) continue;
        QX_TRACE(3, "closing recognised on feeder:%zu\n", index);
        demoted = true;
    }
    return demoted;
}

// Unlike a demotion this leaves no trace of a fault: the state counts as sound and its slots are
// emptied.
void take_for_inrush(FeederState& state) {
    cancel_fault(state);
    state.state_flags = StateFlags::kSound;
    state.result.slots = {};
}

// Gives up if any other feeder is faulted, since the detections may then stem from a real fault.
// The closing feeder is left out of this test; its claimed states have already been demoted.
void cancel_inrush(EvaSubstation& substation, EvaFeeder& closing) {
    auto const is_faulted_other = [&](EvaFeeder const* other) {
        return other != &closing && std::ranges::any_of(other->states, is_faulted);
    };
    if (std::ranges::any_of(substation.feeders, is_faulted_other)) return;
    for (std::size_t state = 0; state < closing.states.size(); ++state) {
        for (EvaFeeder* other : substation.feeders) {
            // Both feeders must see a fault without direction in the same state; a detection at
            // another time is not put down to this inrush.
            if (other == &closing || !sees_fault_without_direction(closing.states[state]) ||
                !sees_fault_without_direction(other->states[state]))
                continue;
            QX_TRACE(2,
                     "Requalifying faulted feeder %s: inrush on closing feeder %s is likely, fault detection is "
                     "cancelled!\n",
                     other->name.c_str(), closing.name.c_str());
            take_for_inrush(other->states[state]);
        }
        QX_TRACE(2, "Requalifying closing feeder %s: inrush is likely, fault detection is cancelled!\n",
                 closing.name.c_str());
        // Comes after the inner loop, because the comparisons there still need the closing
        // feeder's state as it was.
        take_for_inrush(closing.states[state]);
    }
}

// A load step that looks like a three-phase fault

bool has_only_weak_overcurrent(FeederStateResult const& result) {
    // A strong overcurrent or a trip signal on its own is enough to keep the fault.
    return phases_detected(result, DetectionSlot::kWeakOvercurrentL1) != ChannelMask::kNone &&
           phases_detected(result, DetectionSlot::kStrongOvercurrentL1) == ChannelMask::kNone &&
           !slot_detected(result, DetectionSlot::kTripBinaries);
}

// Deals with the first faulted feeder in the list and leaves the rest, which fits its use when at
// most one feeder was faulted at a time.
void cancel_weak_three_phase_faults(EvaSubstation& substation) {
    auto const first = std::ranges::find_if(
        substation.feeders, [](EvaFeeder const* f) { return std::ranges::any_of(f->states, is_faulted); });
    if (first == substation.feeders.end()) return;
    EvaFeeder& feeder = **first;
    for (std::size_t s = 0; s < feeder.states.size(); ++s) {
        FeederState& state = feeder.states[s];
        if (!is_faulted(state) || state.result.ps_fault_type != FaultType::kL1L2L3 ||
            !has_only_weak_overcurrent(state.result))
            continue;
        QX_TRACE(
            2,
            "triphased fault recognised only by weak overcurrent on feeder %s during state %zu : STATE REQUALIFIED \n",
            feeder.name.c_str(), s + 1);
        withdraw_detection(state);
        // The flags become kNone rather than kSound: the claim is dropped, but the feeder is not
        // declared sound.
        state.state_flags = StateFlags::kNone;
        clear_phase_slots(state.result, DetectionSlot::kWeakOvercurrentL1);
    }
}

// A fault that one feeder clears

/// The first state from `from` on in which the feeder is cleared by its own breaker rather than by a supply's.
std::optional<std::size_t> find_clearing_state(EvaSubstation const& substation, EvaFeeder const& feeder,
                                               std::size_t from) {
    for (std::size_t state = from; state < feeder.states.size(); ++state) {
        // If a supply with a confirmed fault is cleared in the same state, the feeder may have
        // lost its fault through that trip, so this state is passed over and the search goes on.
        auto const supply_tripped = [&](EvaFeeder const* other) {
            return other->is_feeding() && is_cleared(other->states[state]) &&
                   feeder_fault_verdict(*other) == Verdict::kFaulted;
        };
        if (is_cleared(feeder.states[state]) && std::ranges::none_of(substation.feeders, supply_tripped)) return state;
    }
    return std::nullopt;
}

/// A suspect whose fault vanishes when another feeder trips has only seen that feeder's fault.
void demote_bystanders(EvaSubstation& substation, EvaFeeder const& culprit) {
    // Suppose the culprit is faulted in states 0 and 1 and cleared in state 2. A suspect that no
    // longer claims a fault in state 2 has its claims in states 0 and 1 demoted; one that still
    // claims it there is left alone.
    for (std::size_t state = 0; state < culprit.states.size(); ++state) {
        auto const clearing =
            is_faulted(culprit.states[state]) ? find_clearing_state(substation, culprit, state) : std::nullopt;
        if (!clearing) continue;
        for (EvaFeeder* other : substation.feeders) {
            if (feeder_fault_verdict(*other) != Verdict::kSuspect || is_flagged_faulted(other->states[*clearing]))
                continue;
            // The span ends before the clearing state, so that state and later ones are not
            // touched.
            for (FeederState& earlier : std::span{other->states}.first(*clearing)) {
                if (is_faulted(earlier)) demote_faulted_state(earlier);
            }
        }
    }
}

}  // namespace

// Counts the feeders faulted at the same time and takes the highest count of any state. Two
// feeders faulted in different states give 1, two in the same state give 2; without states the
// result is 0.
int count_faulted_feeders(EvaSubstation const& substation) {
    std::ptrdiff_t most = 0;
    for (std::size_t state = 0; state < substation.states.size(); ++state) {
        most = std::max(most, std::ranges::count_if(substation.feeders,
                                                    [&](EvaFeeder const* f) { return is_faulted(f->states[state]); }));
    }
    return static_cast<int>(most);
}

void requalify_states(EvaSubstation& substation) {
    auto const& feeders = substation.feeders;
    for (EvaFeeder* feeder : feeders) {
        if (feeder->is_feeding()) recognise_dead_supply(*feeder);
    }
    for (std::size_t k = 0; k < feeders.size(); ++k) {
        if (feeders[k]->is_feeding()) recognise_upstream_faults(substation, k);
    }

    // Taken after the supplies have been dealt with but before the steps below withdraw any
    // claims, which could lower the count and change the branch taken at the end.
    int const faulted = count_faulted_feeders(substation);
    for (EvaFeeder* feeder : feeders) {
        // Supplies are left out here, while the closing test below takes them in.
        if (!feeder->is_feeding() && feeder_fault_verdict(*feeder) == Verdict::kSuspect &&
            shunt_shot_elimination(substation, *feeder)) {
            QX_TRACE(2, "Fault eliminate by CB_shunt shot, on feeder:%s\n", feeder->name.c_str());
        }
    }
    for (std::size_t k = 0; k < feeders.size(); ++k) {
        // The verdict is asked anew for each feeder, because cancelling an inrush can change the
        // states of feeders that come later in the loop.
        if (feeder_fault_verdict(*feeders[k]) == Verdict::kSuspect && closing_recognition(substation, k))
            cancel_inrush(substation, *feeders[k]);
    }

    // With fewer than two feeders faulted at once there is no bystander to look for, so the lone
    // fault is checked for a mere load step instead.
    if (faulted < 2) {
        cancel_weak_three_phase_faults(substation);
        return;
    }
    // Confirmed feeders act as culprits and suspects give way to them, so two confirmed feeders do
    // not demote each other.
    for (EvaFeeder const* feeder : feeders) {
        if (!feeder->is_feeding() && feeder_fault_verdict(*feeder) == Verdict::kFaulted)
            demote_bystanders(substation, *feeder);
    }
}

}  // namespace qxeva
