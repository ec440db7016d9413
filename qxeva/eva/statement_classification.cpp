/*
 * Elects the one statement that best describes what a substation sees in a state. subst_rules_run
 * first marks the state as faulty or not; a Classifier then lets the rules for that case propose
 * candidates from the codes of the feeders and busbars in the current and the previous state. A
 * candidate carries the truth of its rule as likelihood and the weight of its statement, and the
 * one with the highest focus is written into the state. The states must be run in order of time,
 * since the choice of rules also reads the faulty mark of the previous state.
 */
#include "eva/statement_classification.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "eva/feeder_registration.hpp"
#include "eva/fuzzy_terms.hpp"
#include "eva/state_codes.hpp"
#include "eva/state_names.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"

namespace qxeva {
namespace {

using enum Quantifier;
using Statement = StatementCode;
using Flag = StateFlags;

// Short names for the rule conditions. Loaded means a feeder without a fault, open one that is
// cleared and sound, and open fault one that is cleared but still shows a fault.
constexpr FeederStateCode kLoaded = FeederStateCode::kNoFault;
constexpr FeederStateCode kFault = FeederStateCode::kFault;
constexpr FeederStateCode kOpen = FeederStateCode::kClearedSound;
constexpr FeederStateCode kOpenFault = FeederStateCode::kClearedFault;
constexpr BusbarStateCode kHealthy = BusbarStateCode::kHealthy;
constexpr BusbarStateCode kDrop = BusbarStateCode::kVoltageDrop;

// A candidate below this is still traced, but its focus becomes 0 and it cannot be elected.
constexpr float kSmallestLikelihood = 0.03F;
/// Of "System is faulty", which stands when no rule says more.
constexpr float kFallbackLikelihood = 0.2F;
// The largest difference between two magnitudes that still counts as equal, as a share of the
// larger one.
constexpr double kComparableRatio = 0.1;

// What one rule proposes. The index counts within the feeders or the busbars, depending on the
// element type, and means nothing for the substation as a whole.
struct SubstationCandidate {
    int rule = 0;  ///< names it in the trace
    Statement statement = Statement::kUnrecognized;
    ElementType element_type = ElementType::kSubstation;
    int element_index = kNoElementIndex;
    std::optional<int> second_feeder{};
    float likelihood = 0;
    float weight = 0;
};

/// The leading phase of a fault that involves earth or all phases.
std::optional<ComponentPhase> subst_reference_phase(FeederStateResult const& result) {
    // Without a phase selection there is no type to go by. Faults between two phases without earth
    // end in the default and give no phase either, so the rules for parallel lines that need one
    // do not fire for them.
    if (!has_result(result.ps_level)) return std::nullopt;
    switch (result.ps_fault_type) {
        case FaultType::kL1G:
        case FaultType::kL1L2G:
        case FaultType::kL1L2L3: return ComponentPhase::kL1;
        case FaultType::kL2G:
        case FaultType::kL2L3G: return ComponentPhase::kL2;
        case FaultType::kL3G:
        case FaultType::kL3L1G: return ComponentPhase::kL3;
        default: return std::nullopt;
    }
}

// The change of the phase current from the state before to this one. The state must be at least 1;
// this holds because only the rules for a faulty state get here, and subst_state_faulty excludes
// state 0.
Complex subst_superimposed_phasor(EvaFeeder const& feeder, StateIndex state, ComponentPhase phase) {
    auto const current = [&](StateIndex at) {
        // A missing phasor counts as zero, so a feeder without current phasors in both states
        // gives a change of exactly zero.
        return component_get_phasor(feeder.states[at].components, ComponentKind::kCurrent, phase).value_or(Complex{});
    };
    return current(state) - current(state - 1);
}

// Compares magnitudes only, not angles. With 100 and 91 the difference of 9 is within 10 and they
// match; with 100 and 89 it is 11 and they do not. Two zeros match, which the caller has to
// exclude.
bool subst_phasors_comparable(Complex a, Complex b) {
    return std::abs(a.abs() - b.abs()) <= kComparableRatio * std::max(a.abs(), b.abs());
}

/// The other feeders of the substation that lead to where this one does, or back to it.
std::vector<int> subst_parallel_feeders(Psd const& psd, EvaSubstation const& substation, int feeder) {
    std::vector<std::uint32_t> const ends = far_end_feeder_ids(psd, *substation.feeders[feeder]);
    auto const is_end = [&](std::uint32_t id) { return std::ranges::count(ends, id) > 0; };
    std::vector<int> parallel;
    for (int k = 0; k < std::ssize(substation.feeders); ++k) {
        EvaFeeder const& other = *substation.feeders[k];
        // Either the other feeder is itself a far end of this one, as for a line that returns to
        // the substation, or the two have a far end in common.
        if (k != feeder &&
            (is_end(other.head.object_id) || std::ranges::any_of(far_end_feeder_ids(psd, other), is_end)))
            parallel.push_back(k);
    }
    return parallel;
}

struct LoadChange {
    Statement statement = Statement::kSystemSound;
    std::vector<int> feeders{};  ///< the outgoing ones whose power changed
};

// Goes through the outgoing and supplying feeders and sums up which way the load moved. Without
// any change the statement stays "System is sound".
LoadChange subst_load_change(EvaSubstation const& substation, StateIndex state) {
    LoadChange change;
    bool increase = false;
    bool decrease = false;
    for (int k = 0; k < std::ssize(substation.feeders); ++k) {
        EvaFeeder const& feeder = *substation.feeders[k];
        PowerChange const power = feeder.states[state].result.power_change;
        bool const changed = power == PowerChange::kIncrease || power == PowerChange::kDecrease;
        if (!changed || !has_any(feeder.kind, FeederKind::kLineOrTransformer | FeederKind::kLoad)) continue;
        change.statement = Statement::kLoadChange;
        // Listed before the test for meshed feeders, so an outgoing meshed feeder is named
        // although it has no say in the direction.
        if (!feeder.is_feeding()) change.feeders.push_back(k);
        // Power counts into the feeder, so a supply sees more load as a decrease; a meshed feeder cannot tell.
        if (has_any(feeder.role, FeederRole::kMeshed | FeederRole::kWeaklyMeshed)) continue;
        // A load that takes more gives true != false, thus more load. A supply whose power
        // decreases gives false != true, again more load, while a supply whose power increases
        // gives true != true, thus less.
        bool const more_load = (power == PowerChange::kIncrease) != feeder.is_feeding();
        (more_load ? increase : decrease) = true;
    }
    // Feeders that contradict each other, or meshed ones alone, leave the neutral "Load change".
    if (increase != decrease) change.statement = increase ? Statement::kLoadIncrease : Statement::kLoadDecrease;
    return change;
}

/// The first state has nothing to be compared with, so the rules for faults are not for it.
bool subst_state_faulty(EvaSubstation const& substation, StateIndex state) {
    return state > 0 && substation.states[state].faulty;
}

// Holds one step from the previous to the current state and collects what the rules propose for
// it. It keeps references to the description and the substation, which must outlive it.
class Classifier {
public:
    Classifier(Psd const& psd, EvaSubstation const& substation, std::optional<StateIndex> previous, StateIndex current)
        : psd_{psd},
          substation_{substation},
          previous_{previous},
          current_{current},
          step_{substation, previous, current} {}

    /// In the order that decides between equal foci.
    std::vector<SubstationCandidate> candidates() && {
        // The faulty marks of both states must already be set, as they decide which groups of
        // rules run.
        if (subst_state_faulty(substation_, current_)) {
            // Keeps a faulty state from ending without a statement. With a likelihood of 0.2 and a
            // weight of 0.25 it gives way to any rule with a higher focus.
            propose(1, Statement::kSystemFaulty, Term{kFallbackLikelihood});
            fault_inceptions();
            shunt_shots_and_double_faults();
            reclosures_on_fault();
            evolving_faults();
            parallel_lines();
        } else {
            sound_system();
            // What follows a fault is judged as a clearance; switching is considered only between
            // two states without a fault.
            if (previous_ && subst_state_faulty(substation_, *previous_)) {
                fault_clearances();
            } else if (previous_) {
                switching();
            }
        }
        // Moves the list out, which is why the method can be called only on a temporary or moved
        // classifier.
        return std::move(candidates_);
    }

private:
    /// Proposes a statement, if the term holds, about its first element of that type and, for a pair, its second.
    void propose(int rule, Statement statement, Term const& term, ElementType about = ElementType::kSubstation,
                 float factor = 1) {
        // A term that does not hold may have no elements, so this test must precede the access to
        // the first one.
        if (!term) return;
        SubstationCandidate candidate{.rule = rule,
                                      .statement = statement,
                                      .element_type = about,
                                      .likelihood = term.truth,
                                      .weight = factor * state_code_name(statement).weight};
        // For a feeder or a busbar the term must name at least one element. With the elements 0
        // and 2 the candidate is about feeder 0, with 2 as the second; the trace counts from one
        // and shows FEEDER 1 and FEEDER 3.
        if (about != ElementType::kSubstation) candidate.element_index = term.elements.front();
        if (about != ElementType::kSubstation && term.elements.size() == 2)
            candidate.second_feeder = term.elements.back();
        candidates_.push_back(candidate);
    }

    void of_feeder(int rule, Statement statement, Term const& term) {
        propose(rule, statement, term, ElementType::kFeeder);
    }
    void of_busbar(int rule, Statement statement, Term const& term) {
        propose(rule, statement, term, ElementType::kBusbar);
    }

    [[nodiscard]] FeederStateResult const& now(int feeder) const {
        return substation_.feeders[feeder]->states[current_].result;
    }

    /// Null without a previous state, and for the first system state, whose verdicts rest on less.
    [[nodiscard]] FeederStateResult const* before(int feeder) const {
        return previous_ && *previous_ > 0 ? &substation_.feeders[feeder]->states[*previous_].result : nullptr;
    }

    // False also when one of the states has no phase selection or both have found no fault type,
    // so evolving_faults treats an unknown type like a changed one.
    [[nodiscard]] bool same_fault_phases(int feeder) const {
        FeederStateResult const* const earlier = before(feeder);
        return earlier && has_result(earlier->ps_level) && has_result(now(feeder).ps_level) &&
               earlier->ps_fault_type == now(feeder).ps_fault_type && earlier->ps_fault_type != FaultType::kNone;
    }

    // Demands open poles in both states; without them there is no position to compare and the
    // answer is false.
    [[nodiscard]] bool same_breaker_position(int feeder) const {
        FeederStateResult const* const earlier = before(feeder);
        return earlier && earlier->has_open_poles() && now(feeder).has_open_poles() &&
               earlier->breaker_open == now(feeder).breaker_open;
    }

    // True when the fault and the shunt shot share at least one conductor: a fault from L1 to
    // earth meets a shot on L1, but not one on L2.
    [[nodiscard]] bool fault_phases_meet(int feeder, int busbar) const {
        BusbarStateResult const& shot = substation_.busbars[busbar]->states[current_].result;
        return has_result(now(feeder).ps_level) && shot.has_shunt_shot() &&
               has_any(conductors_of(now(feeder).ps_fault_type), shot.shunt_shot_phases);
    }

    void fault_inceptions() {
        // Rules 2 and 3 look only at the current state, so they also hold while a fault lasts;
        // rules 7 and 8 need the change from loaded to fault.
        of_feeder(2, Statement::kFaultAwayFromElement, step_.are(kOne, kFault, Flag::kAway));
        of_feeder(3, Statement::kFaultOnElement, step_.are(kOne, kFault, Flag::kFaulted));
        // One breaker has opened while at least one other feeder went from fault back to a sound
        // load.
        of_feeder(4, Statement::kLocalBreakerOpening,
                  step_.go(kOne, kFault, kOpen, Flag::kCleared) & step_.go(kAtLeastOne, kFault, kLoaded, Flag::kSound));
        // When all feeders see the fault behind them, it lies on none of them. What remains is the
        // busbar or a feeder that is not described, so the statement is about the substation.
        propose(6, Statement::kFaultOnBusbarOrUndescribedFeeder, step_.go(kAll, kLoaded, kFault, Flag::kReverse));
        // Holds only if no feeder has at the same time found the new fault on itself, since that
        // one would then be the better answer.
        of_feeder(7, Statement::kFaultAwayFromElement,
                  step_.go(kOne, kLoaded, kFault, Flag::kAway) & step_.go(kNo, kLoaded, kFault, Flag::kFaulted));
        of_feeder(8, Statement::kFaultOnElement, step_.go(kOne, kLoaded, kFault, Flag::kFaulted));
    }

    void shunt_shots_and_double_faults() {
        // One busbar whose voltage drops because of a shunt shot. If no feeder has a fault of its
        // own beside it, the shot has cleared the fault (rule 9).
        Term const shot = step_.are(kOne, kDrop, Flag::kShunt);
        of_busbar(9, Statement::kShuntShotFaultCleared, shot & step_.are(kNo, kFault, Flag::kFaulted));
        // The feeder term stands on the left because the first element of the result is read as
        // the feeder. The busbar is taken from `shot` itself.
        if (Term const remains = step_.are(kOne, kFault, Flag::kFaulted) & shot) {
            // The statement is the same in both cases; only the rule number in the trace tells
            // whether the shot was on a faulted phase.
            of_feeder(fault_phases_meet(remains.elements.front(), shot.elements.front()) ? 12 : 13,
                      Statement::kShuntShotFaultRemains, remains);
        }

        Term const two = step_.are(kTwo, kFault, Flag::kFaulted);
        of_feeder(14, Statement::kDoubleFault, two);
        Term const first = step_.were(kOne, kFault, Flag::kFaulted);
        // A second inception needs one faulted feeder before and the same feeder among the two
        // now. Two others, or two at once, remain a plain double fault.
        if (!first || std::ranges::count(two.elements, first.elements.front()) == 0) return;
        of_feeder(15, Statement::kSecondFaultInception, two & first);
        // The same busbar must have been under the shunt shot in the previous state already. The
        // weight rises from 0.7 over 0.9 to 1.0 with rules 14 to 16, so at equal likelihood the
        // most specific one counts most.
        if (shot && step_.was(shot.elements.front(), kDrop, Flag::kShunt))
            of_feeder(16, Statement::kSecondFaultDuringShuntShot, two & first & shot);
    }

    void reclosures_on_fault() {
        // Covers a fault that is detected without being placed, and only while no feeder sees it
        // as its own or as away. Rules 18 and 19 take the placed ones.
        of_feeder(17, Statement::kReclosureOnFault,
                  step_.go(kOne, kOpen, kFault, Flag::kDetect) & step_.are(kNo, kFault, Flag::kAway | Flag::kFaulted));
        of_feeder(18, Statement::kReclosureOnFault, step_.go(kOne, kOpen, kFault, Flag::kAway));
        of_feeder(19, Statement::kReclosureOnFault, step_.go(kOne, kOpen, kFault, Flag::kFaulted));
    }

    void evolving_faults() {
        // The fault lasts over both states and now lies on the feeder itself. What it was before
        // decides the statement; the same place with the same phases proposes nothing, as nothing
        // has evolved.
        if (Term const own = step_.go(kOne, kFault, kFault, Flag::kFaulted)) {
            int const feeder = own.elements.front();
            bool const same = same_fault_phases(feeder);
            if (step_.was(feeder, kFault, Flag::kFaulted)) {
                if (!same) of_feeder(20, Statement::kFaultTypeEvolved, own);
            } else if (step_.was(feeder, kFault, Flag::kAway)) {
                // From away to the feeder itself: with the same phases the fault has moved onto
                // the element (rule 22), with others its type has changed as well (rule 21).
                of_feeder(same ? 22 : 21, same ? Statement::kFaultEvolvedOntoElement : Statement::kFaultTypeEvolved,
                          own);
            }
        }
        // The opposite case, a fault that is now away. It is of interest only with changed phases,
        // wherever it was before.
        if (Term const away = step_.go(kOne, kFault, kFault, Flag::kAway);
            away && !same_fault_phases(away.elements.front())) {
            if (step_.was(away.elements.front(), kFault, Flag::kFaulted)) {
                of_feeder(23, Statement::kFaultTypeEvolved, away);
            } else if (step_.was(away.elements.front(), kFault, Flag::kAway)) {
                of_feeder(24, Statement::kFaultTypeEvolved, away);
            }
        }
    }

    template <typename Predicate>
    [[nodiscard]] bool any_parallel_to(Term const& term, Predicate holds) const {
        // The term is tested first because its front element exists only when it holds. The
        // predicate receives the index of each parallel feeder.
        return term && std::ranges::any_of(subst_parallel_feeders(psd_, substation_, term.elements.front()), holds);
    }

    /// When the far end opens, the current that came through it moves over to the parallel line.
    [[nodiscard]] bool took_over_current(int feeder, int parallel) const {
        auto const phase = subst_reference_phase(now(feeder));
        // The parallel feeder must see the fault behind it in both states; a line that merely
        // changes its current does not count.
        if (!phase || !step_.went(parallel, kFault, kFault, Flag::kReverse)) return false;
        Complex const own = subst_superimposed_phasor(*substation_.feeders[feeder], current_, *phase);
        // The change must differ from zero, because two feeders without phasors would otherwise be
        // comparable. Changes of 100 and 95 then count as the same current moving from one line to
        // the other.
        return own != Complex{} && subst_phasors_comparable(own, subst_superimposed_phasor(
                                                                     *substation_.feeders[parallel], current_, *phase));
    }

    void parallel_lines() {
        // Shared by rules 25 and 27: one feeder has gone from fault to open.
        Term const tripped = step_.go(kOne, kFault, kOpen, Flag::kCleared);
        // The breaker has opened, yet a parallel line goes on seeing the fault away from itself.
        // The reference phase is taken from the state before, as the opened feeder shows the fault
        // there.
        if (any_parallel_to(tripped, [&](int k) { return step_.went(k, kFault, kFault, Flag::kAway); })) {
            FeederStateResult const* const earlier = before(tripped.elements.front());
            if (earlier && subst_reference_phase(*earlier))
                of_feeder(25, Statement::kBreakerOperationFaultOnParallelLine, tripped);
        }
        // The local breaker stays closed and the fault remains on the feeder, while a parallel
        // line takes over as much current as this one has changed by: the far end has opened.
        Term const faulted = step_.go(kOne, kFault, kFault, Flag::kFaulted);
        if (any_parallel_to(faulted, [&](int k) { return took_over_current(faulted.elements.front(), k); })) {
            of_feeder(26, Statement::kRemoteBreakerOpeningFaultRemains, faulted);
        }
        // The parallel line was merely loaded and shows a fault only after the opening, so the
        // current has moved over to it.
        if (any_parallel_to(tripped,
                            [&](int k) { return step_.went(k, kLoaded, kFault, Flag::kFaulted | Flag::kAway); })) {
            of_feeder(27, Statement::kLocalBreakerOpeningLoadTransfer, tripped);
        }
    }

    /// The fewer elements say so, the less the statement weighs.
    void sound_system() {
        auto const busbars = [&](Quantifier quantifier) { return step_.are(quantifier, kHealthy, Flag::kSound); };
        auto const feeders = [&](Quantifier quantifier) { return step_.are(quantifier, kLoaded, Flag::kSound); };
        struct Evidence {
            int rule;
            float factor;
            Term term;
        };
        // Ordered from the strongest evidence to the weakest. With the statement's weight of 0.1,
        // rule 101 proposes 0.1 and rule 104 only 0.06.
        Evidence const ranked[] = {
            {101, 1.0F, busbars(kAll) & feeders(kAll)},
            {102, 0.9F, busbars(kAll) & feeders(kAtLeastHalf)},
            {103, 0.8F, busbars(kAtLeastOne) & feeders(kAtLeastOne)},
            {104, 0.6F, busbars(kAtLeastOne) | feeders(kAtLeastOne)},
        };
        for (auto const& [rule, factor, term] : ranked) {
            propose(rule, Statement::kSystemSound, term, ElementType::kSubstation, factor);
            // The first rule that holds ends the search, since the weaker ones would hold mostly
            // for the same elements.
            if (term) return;
        }
    }

    void switching() {
        LoadChange const load = subst_load_change(substation_, current_);
        // The truth comes from the feeders that stay loaded, the elements from the load change.
        // Only a single changed feeder is named; with none or several the statement is about the
        // substation and the list is not read.
        propose(105, load.statement, {step_.go(kAll, kLoaded, kLoaded, Flag::kSound).truth, load.feeders},
                load.feeders.size() == 1 ? ElementType::kFeeder : ElementType::kSubstation);
        of_feeder(106, Statement::kLocalBreakerOpening, step_.go(kOne, kLoaded, kOpen, Flag::kCleared));
        // Without an opening or a reclosure the system has simply stayed sound.
        propose(107, Statement::kSystemSound,
                step_.go(kNo, kOpen, kLoaded, Flag::kSound) & step_.go(kNo, kLoaded, kOpen, Flag::kCleared));
        of_feeder(108, Statement::kReclosureOnSoundState, step_.go(kOne, kOpen, kLoaded, Flag::kSound));
        of_busbar(109, Statement::kBusbarSwitchingOff, step_.go(kOne, kHealthy, kDrop, Flag::kSound));
        of_busbar(110, Statement::kBusbarSwitchingOn, step_.go(kOne, kDrop, kHealthy, Flag::kSound));
    }

    void fault_clearances() {
        of_feeder(111, Statement::kReclosureOnSoundState, step_.go(kOne, kOpen, kLoaded, Flag::kSound));
        // The fault on the feeder itself comes first, then the one away from it. The first entry
        // spells out the pair, so that the type of the list can be deduced.
        for (auto const& [rule, flag] : {std::pair{112, Flag::kFaulted}, {113, Flag::kAway}}) {
            Term const gone = step_.were(kOne, kFault, flag) & step_.are(kNo, kFault, Flag::kAny);
            // The feeder still carries its load, so the fault has gone without its breaker
            // opening.
            if (gone && step_.is(gone.elements.front(), kLoaded, Flag::kSound))
                of_feeder(rule, Statement::kFaultExtinction, gone);
        }

        constexpr Statement kCleared = Statement::kFaultClearedByLocalBreaker;
        // For a breaker that opens in two steps: part of its poles were open with the fault still
        // showing, and now the feeder is cleared and sound while another feeder has returned to
        // load.
        Term const last_poles =
            step_.go(kOne, kOpenFault, kOpen, Flag::kCleared) & step_.go(kAtLeastOne, kFault, kLoaded, Flag::kSound);
        // The same open poles in both states mean that the breaker has not moved in this step, so
        // the clearance is not credited to it.
        if (last_poles && !same_breaker_position(last_poles.elements.front())) of_feeder(114, kCleared, last_poles);
        Term const tripped = step_.go(kOne, kFault, kOpen, Flag::kCleared);
        // Tries the best placed fault first and stops at the first match, so one trip is proposed
        // once. The rule number tells how the feeder saw the fault.
        for (auto const& [rule, flag] : {std::pair{115, Flag::kFaulted}, {116, Flag::kAway}, {117, Flag::kDetect}}) {
            if (!tripped || !step_.was(tripped.elements.front(), kFault, flag)) continue;
            of_feeder(rule, kCleared, tripped);
            break;
        }
        // Also covers several feeders that open together, where the rules for exactly one do not
        // apply.
        Term const several = step_.go(kAtLeastOne, kFault, kOpen, Flag::kCleared);
        auto const first = std::ranges::find_if(several.elements, [&](int k) {
            return step_.was(k, kFault, Flag::kFaulted | Flag::kAway | Flag::kDetect);
        });
        // Names the first feeder that saw the fault but keeps the truth of the whole term, so a
        // term that does not hold is still dropped by propose.
        if (first != several.elements.end()) of_feeder(118, kCleared, {several.truth, {*first}});
        of_busbar(120, Statement::kShuntShotFaultCleared, step_.are(kOne, kDrop, Flag::kShunt));
    }

    Psd const& psd_;
    EvaSubstation const& substation_;
    std::optional<StateIndex> previous_;
    StateIndex current_;
    Transition step_;
    std::vector<SubstationCandidate> candidates_;
};

/// True when any element sees a fault.
bool subst_overview(EvaSubstation const& substation, StateIndex state) {
    std::size_t const all = substation.feeders.size() + substation.busbars.size();
    std::size_t faulted = 0;
    std::size_t healthy = 0;
    for (EvaFeeder const* feeder : substation.feeders) {
        // An open feeder that still shows a fault counts as faulted, and one cleared in a sound
        // state as healthy. No element falls into both counts, so the subtraction below cannot go
        // under zero.
        FeederStateCode const code = feeder->states[state].state_code;
        if (shows_fault(code)) ++faulted;
        if (code == kLoaded || code == kOpen) ++healthy;
    }
    for (EvaBusbar const* busbar : substation.busbars) {
        if (busbar->states[state].state_code == kDrop) ++faulted;
        if (busbar->states[state].state_code == kHealthy) ++healthy;
    }
    QX_TRACE(2, "  Substation elements overview: %zu faulted, %zu healthy, %zu unknown/invalid\n", faulted, healthy,
             all - faulted - healthy);
    if (faulted > 0) {
        QX_TRACE(2, "  Substation is faulty (fault detected on %zu of %zu elements)\n", faulted, all);
    } else {
        QX_TRACE(2, "  Substation is not faulty\n");
    }
    // One element with a fault is enough, however many are healthy.
    return faulted > 0;
}

void trace_candidate(std::size_t number, SubstationCandidate const& candidate) {
    char const* const name = state_code_name(candidate.statement).name;
    std::string const figures =
        str_printf("(a_priori_importance=%.3f,likelihood=%.3f)", candidate.weight, candidate.likelihood);
    std::string const element =
        candidate.element_type == ElementType::kSubstation
            ? "OTHER"
            : str_printf("%s %d", candidate.element_type == ElementType::kFeeder ? "FEEDER" : "BUSBAR",
                         candidate.element_index + 1);
    QX_TRACE(2, "  (%zu) Rule %d (%s) triggered on %s %s\n", number, candidate.rule, name, element.c_str(),
             figures.c_str());
    if (candidate.second_feeder) {
        QX_TRACE(2, "  Same Rule %d (%s) triggered on FEEDER %d %s\n", candidate.rule, name,
                 *candidate.second_feeder + 1, figures.c_str());
    }
    if (candidate.likelihood < kSmallestLikelihood)
        QX_TRACE(2, "- rule not used (likelihood .LT. %.3f)\n", kSmallestLikelihood);
}

// The figure by which candidates compete, from weight and likelihood together. A likelihood of
// 0.02 is below 0.03 and gives 0, whatever the weight.
float focus_of(SubstationCandidate const& candidate) {
    return candidate.likelihood < kSmallestLikelihood ? 0 : quality_scale(candidate.weight, candidate.likelihood);
}

}  // namespace

void subst_rules_run(Psd const& psd, EvaSubstation& substation, std::optional<StateIndex> previous,
                     StateIndex current) {
    QX_TRACE(2, "Effective state %d:\n", current + 1);
    SubstationState& state = substation.states[current];
    // Set first, so that a state for which no rule fires reads as unrecognized.
    state.statement = Statement::kUnrecognized;
    // Must come before the classifier runs, which reads this mark to choose its rules.
    state.faulty = subst_overview(substation, current);

    std::vector<SubstationCandidate> const candidates = Classifier{psd, substation, previous, current}.candidates();
    for (std::size_t i = 0; tracing(2) && i < candidates.size(); ++i) trace_candidate(i + 1, candidates[i]);
    // Among equal foci the first one wins, so the order in which the rules propose is part of the
    // result.
    auto const best = std::ranges::max_element(candidates, {}, focus_of);
    // The test for the end must come first, because an empty list has no best candidate. A best
    // focus of 0 means that all candidates were too unlikely or without weight.
    if (best == candidates.end() || focus_of(*best) <= 0) {
        QX_TRACE(2, "  No rule has been fired -> no Elected event\n");
        return;
    }
    state.statement = best->statement;
    state.element_type = best->element_type;
    state.element_index = best->element_index;
    state.second_element_type = best->second_feeder ? ElementType::kFeeder : ElementType::kNone;
    // Without a second feeder the index is 0, which is also a valid index; the type kNone above
    // tells the two apart.
    state.second_element_index = best->second_feeder.value_or(0);
    state.likelihood = best->likelihood;
    state.importance = best->weight;
    QX_TRACE(2, "  Elected event is (%td) (focus:%.3f)\n", best - candidates.begin() + 1, focus_of(*best));
}

}  // namespace qxeva
