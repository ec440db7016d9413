/*
 * Goes through the states of a substation and, where the faulted feeder lacks phase currents,
 * derives them from the balance at its busbar. The states found before and after the fault decide
 * which variant of the model runs; each variant subtracts the load of the other unmeasured
 * feeders, or widens the tolerance when no load state exists. Results go back into the feeder's
 * component lists, marked as computed or guessed. A faulted feeder with measured currents only
 * gets its load state noted.
 */
#include "eva/currents_by_model.hpp"

#include <algorithm>
#include <string>

#include "eva/busbar_balance.hpp"
#include "eva/locators.hpp"
#include "eva/requalification.hpp"
#include "eva/state_codes.hpp"
#include "frame/messages.hpp"

namespace qxeva {
namespace {

// The balance yields one sum for the unmeasured feeders, so the fault current can be assigned only
// when a single feeder is faulted. Feeding feeders are exempt from the radial condition.
bool model_applies(EvaSubstation const& substation) {
    int const faulted = count_faulted_feeders(substation);
    auto const meshed = std::ranges::count_if(substation.feeders,
                                              [](EvaFeeder const* f) { return !f->is_feeding() && !is_radial(*f); });
    if (faulted != 1) {
        QX_TRACE(2, "The maximum number of faulted feeders is %d, which is different from 1.\n", faulted);
    } else if (meshed > 0) {
        QX_TRACE(2, "The substation contains %td feeder(s) of a non-radial type.\n", meshed);
    } else {
        return true;
    }
    QX_TRACE(2, "Calculation of missing feeder currents by model is not possible.\n");
    return false;
}

/// While the shunt breaker earths the faulted phase, the fault current flows through it and not into the feeder.
bool is_bypassed_by_shunt(EvaFeeder const& feeder, StateIndex state) {
    ChannelMask const earthed = feeder.states[state].result.shunt_phases;
    if (!is_single_phase(earthed)) return false;
    // Only the nearest earlier faulted state counts: the loop returns there, whether it matches or
    // not. Its fault type must be the one that belongs to the phase now earthed. For the first
    // state the loop does not run and the answer is false.
    for (StateIndex earlier = state - 1; earlier >= 0; --earlier) {
        FeederStateResult const& result = feeder.states[earlier].result;
        if (is_faulted(feeder.states[earlier]))
            return has_result(result.ps_level) && result.ps_fault_type == fault_type_of(earthed, true);
    }
    return false;
}

// Also called with a state after the fault, when that one has to show the load.
void note_load_state(FeederStateResult& result, StateIndex state) {
    result.prefault_valid = true;
    result.prefault_state = state;
}

// States count from 0 inside and from 1 in messages, so index 0 prints as "1".
std::string state_number(std::optional<StateIndex> state) { return state ? std::to_string(*state + 1) : "none"; }

Triple difference(Triple minuend, Triple const& subtrahend) {
    minuend.add(subtrahend, -1);
    return minuend;
}

/// The faulted feeder of one fault state, at the busbar that it is associated with.
class CurrentModel {
public:
    CurrentModel(EvaSubstation& substation, int feeder, int busbar, StateIndex fault)
        : substation_{substation}, feeder_{*substation.feeders[feeder]}, busbar_{busbar}, fault_{fault} {}

    /// Once the feeder has tripped, the rest is the load of the other unmeasured feeders alone.
    void with_both(StateIndex prefault, StateIndex postfault) {
        // All balances and load conversions come before the first store, so a failure on the way
        // leaves the feeder's components untouched.
        auto const during = balance("fault", fault_, prefault, postfault);
        if (!during) return;
        auto const before = balance("prefault", prefault, fault_, postfault);
        if (!before) return;
        auto const after = balance("postfault", postfault, fault_, prefault);
        if (!after) return;

        // With in-phase currents of 900 A during, 300 A before and 200 A after the fault, and no
        // voltages known, the feeder gets 900 - 200 = 700 A for the fault and 300 - 200 = 100 A
        // before it.
        std::optional<Triple> others_during = after->current;
        std::optional<Triple> others_before = after->current;
        // All three voltages are required together. Otherwise `load_in` could scale the load for
        // one state and return it unchanged for the other, and the two differences would rest on
        // unlike loads.
        if (voltages(fault_) && voltages(prefault) && voltages(postfault)) {
            others_during = load_in(fault_, after->current, postfault, "healthy feeders during fault");
            if (!others_during) return;
            others_before = load_in(prefault, after->current, postfault, "healthy feeders before fault");
            if (!others_before) return;
        }
        store_computed(fault_, difference(during->current, *others_during), "fault");
        store_computed(prefault, difference(before->current, *others_before), "PREfault");
    }

    /// The feeder gets all that the fault added, and a share of the load by its rating.
    void with_prefault(StateIndex prefault) {
        // There is only one other state to compare with, so it fills both parameters.
        auto const during = balance("fault", fault_, prefault, prefault);
        if (!during) return;
        auto const before = balance("prefault", prefault, fault_, fault_);
        if (!before) return;
        auto const load = load_in(fault_, before->current, prefault, "healthy feeders during fault");
        if (!load) return;

        Share const share = share_of(*during);
        // With a share of 0.25, 900 A during the fault and an in-phase load of 300 A, this gives
        // 900 - 300 = 600 A of added current plus 75 A of own load, 675 A in all.
        Triple own = difference(during->current, *load);
        own.phasors += share.ratio * load->phasors;
        own.widen(share.tolerance);
        // The guess starts from the triple as stored, so it keeps those tolerances and saturation
        // flags; only the phasors are replaced by the feeder's share of the prefault load.
        Triple guess = store_computed(fault_, own, "fault");
        guess.phasors = share.ratio * before->current.phasors;
        store(prefault, guess, ComponentOrigin::kGuess, "prefault");
    }

    /// The state after the trip also has to stand in for the feeder's load.
    void with_postfault(StateIndex postfault) {
        auto const during = balance("fault", fault_, postfault, postfault);
        if (!during) return;
        auto const after = balance("postfault", postfault, fault_, fault_);
        if (!after) return;
        auto const others = load_in(fault_, after->current, postfault, "faulted feeder during fault");
        if (!others) return;
        store_computed(fault_, difference(during->current, *others), "fault");

        // Reached only without a prefault state, so this does not overwrite one noted by
        // `compute_currents`.
        note_load_state(feeder_.states[fault_].result, postfault);
        QX_TRACE(0, "State %d used to compute the model of the load.\n", postfault + 1);
        Share const share = share_of(*during);
        // The share of the load seen after the trip serves as the feeder's own load. Unlike the
        // guess in `with_prefault`, its tolerances are set afresh, to the feeder's rating in all
        // phases.
        Triple guess = after->current;
        guess.phasors = share.ratio * guess.phasors;
        guess.tolerances.fill(share.tolerance);
        store(postfault, guess, ComponentOrigin::kGuess, "fault");
        feeder_.states[postfault].result.currents_by_model = true;
    }

    /// The load of the other unmeasured feeders can only go into the tolerance.
    void with_fault_alone() {
        auto during = balance("fault", fault_, fault_, fault_);
        if (!during) return;
        // Nothing is subtracted here, so the uncertainty has to grow by the rating of all that the
        // balance leaves unmeasured.
        during->current.widen(during->rating);
        store_computed(fault_, during->current, "fault");
    }

private:
    struct Share {
        double ratio = 1;
        float tolerance = 0;
    };

    [[nodiscard]] Share share_of(UnmeasuredCurrent const& rest) const {
        // A rating of 100 out of 400 gives a ratio of 0.25 and a tolerance of 100. Without any
        // rating the default avoids a division by zero and assigns the whole current to this
        // feeder.
        return rest.rating == 0 ? Share{} : Share{rating_of(feeder_) / rest.rating, rating_of(feeder_)};
    }

    std::optional<UnmeasuredCurrent> balance(char const* role, StateIndex state, StateIndex compared,
                                             StateIndex also_compared) {
        auto rest = compute_feeding_current(substation_, busbar_, state, compared, also_compared);
        if (rest) {
            // Kept for `store`, which gives it to each component it writes. The last successful
            // balance wins, so in `with_both` that is the postfault one.
            omega_ = rest->current.omega;
        } else {
            QX_TRACE(3, "  compute_feeding_current() fails for the %s state\n", role);
        }
        return rest;
    }

    [[nodiscard]] std::optional<Triple> voltages(StateIndex state) const {
        return triple_of(substation_.busbars[busbar_]->states[state].components, ComponentKind::kVoltage);
    }

    /// Carries a load current over from the state `from`; unchanged when the voltages are not known.
    [[nodiscard]] std::optional<Triple> load_in(StateIndex state, Triple const& current, StateIndex from,
                                                char const* purpose) const {
        auto const reference = voltages(from);
        auto const target = voltages(state);
        // Missing voltages are no failure: the load passes unscaled. An empty result means that
        // the conversion itself failed, and the callers then give up.
        if (!reference || !target) return current;
        auto load = load_current_by_voltage(*reference, current, *target);
        if (!load) QX_TRACE(3, "  cannot compute voltage-dependent load current for %s\n", purpose);
        return load;
    }

    /// Returns the currents as they were stored.
    Triple store_computed(StateIndex state, Triple currents, char const* period) {
        // Must precede `store`, and the adjusted triple is returned, so that a guess built on it
        // agrees with what the feeder holds.
        adjust_to_residual_current(currents, feeder_.states[state].components);
        store(state, currents, ComponentOrigin::kByModel, period);
        feeder_.states[state].result.currents_by_model = true;
        return currents;
    }

    void store(StateIndex state, Triple const& currents, ComponentOrigin origin, char const* period) {
        ComponentList& list = feeder_.states[state].components;
        QX_TRACE(2, "  computed currents for the faulted feeder during %s:\n", period);
        for (ComponentPhase const phase : kPhases) {
            std::size_t const p = phase_index(phase);
            Component current{
                .origin = origin,
                .kind = ComponentKind::kCurrent,
                .phase = phase,
                .omega = omega_,
                .uncertainty = currents.tolerances[p],
                .detector_flags = currents.flagged[p] ? DetectorFlags::kAdcSaturation : DetectorFlags::kNone};
            current.set_phasor(currents.phasors[p]);
            add_one_component(list, current);
            QX_TRACE(2, "  IL%zu=%4.2f A, %4.2f\260 ~%g A\n", p + 1, rms_of(currents.phasors[p]),
                     to_degrees(cplx_arg(currents.phasors[p])), currents.tolerances[p]);
        }
        // Rebuilding the mask would bring back the measurements that were found implausible.
        list.mask |= ChannelMask::kPhaseCurrents;
    }

    // Holds the same feeder that `feeder_` changes, so a stored current is visible to any later
    // balance. Each variant finishes its balances before its first store; keep that order.
    EvaSubstation const& substation_;
    EvaFeeder& feeder_;
    int busbar_;
    StateIndex fault_;
    float omega_ = 0;
};

void find_load_of_measured_feeder(EvaSubstation& substation, int feeder, StateIndex fault) {
    FeederState& faulted = substation.feeders[feeder]->states[fault];
    QX_TRACE(3, "State %d skipped, just look for a prefault-state.\n", fault + 1);
    // A negative index stands for no associated busbar, and the search for a load state needs one.
    if (faulted.associated_busbar < 0) return;
    if (auto const prefault = find_prefault_state(substation, feeder, faulted.associated_busbar, fault)) {
        note_load_state(faulted.result, *prefault);
        QX_TRACE(0, "State %d used as prefault.\n", *prefault + 1);
    } else {
        QX_TRACE(0, "no prefault-state found");
    }
}

void compute_currents(EvaSubstation& substation, int feeder, StateIndex fault) {
    FeederState& faulted = substation.feeders[feeder]->states[fault];
    int const busbar = faulted.associated_busbar;
    // The index is used unchecked in `CurrentModel::voltages`, so a negative one must not get past
    // this point.
    if (busbar < 0) {
        QX_TRACE(3, "State %d skipped, cannot find a busbar surely connected to the faulted feeder.\n", fault + 1);
        return;
    }
    auto const prefault = find_prefault_state(substation, feeder, busbar, fault);
    auto const postfault = find_postfault_state(substation, feeder, busbar, fault);
    // Both notes are made before the model runs and remain even if it gives up.
    if (prefault) note_load_state(faulted.result, *prefault);
    if (postfault) {
        faulted.result.postfault_valid = true;
        faulted.result.postfault_state = *postfault;
    }
    QX_TRACE(3, "State combination: prefault=%s, fault=%d, postfault=%s\n", state_number(prefault).c_str(), fault + 1,
             state_number(postfault).c_str());

    CurrentModel model{substation, feeder, busbar, fault};
    // For load in state 0, the fault in state 1 and the trip in state 2, `with_both(0, 2)` runs;
    // the trace shows these as 1, 2 and 3.
    if (prefault && postfault) {
        model.with_both(*prefault, *postfault);
    } else if (prefault) {
        model.with_prefault(*prefault);
    } else if (postfault) {
        model.with_postfault(*postfault);
    } else {
        model.with_fault_alone();
    }
}

}  // namespace

void subst_missing_currents(EvaSubstation& substation) {
    if (!model_applies(substation)) return;
    auto const& feeders = substation.feeders;
    for (StateIndex state = 0; state < std::ssize(substation.states); ++state) {
        // Taking the first match is enough, since `model_applies` has admitted only substations
        // with one faulted feeder.
        auto const faulted =
            std::ranges::find_if(feeders, [&](EvaFeeder const* f) { return is_faulted(f->states[state]); });
        auto const index = static_cast<int>(faulted - feeders.begin());
        // This test has to come first, as the later branches dereference `faulted`. The shunt test
        // precedes the one for measured currents, so a bypassed state is skipped even when its
        // currents are known.
        if (faulted == feeders.end()) {
            QX_TRACE(3, "State %d of %zu skipped, no feeder is faulted.\n", state + 1, substation.states.size());
        } else if (is_bypassed_by_shunt(**faulted, state)) {
            QX_TRACE(3, "State %d skipped, SHUNT CB shot detected on the faulted feeder.\n", state + 1);
        } else if (triple_of((*faulted)->states[state].components, ComponentKind::kCurrent)) {
            find_load_of_measured_feeder(substation, index, state);
        } else {
            compute_currents(substation, index, state);
        }
    }
}

}  // namespace qxeva
