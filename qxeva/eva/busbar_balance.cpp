/*
 * Works out a current that is not measured at a busbar from the currents of the other feeders
 * connected to it, and estimates how a load current follows the voltage. The balance sums the
 * feeders on all coupled busbars and keeps apart what it cannot know, as a tolerance or as the
 * rating of unmeasured feeders. The reference search finds a state before or after the fault whose
 * connections and feeders allow a comparison with the fault state. All of it reads the
 * substation's link matrices through Link, which sums up one connection over several states.
 */
#include "eva/busbar_balance.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace qxeva {
namespace {

using enum ConnectionStatus;

constexpr double kCollapsedVoltage = 0.001;  // V

/// The power of the voltage with which a load's power changes, and how well that is known.
struct Exponent {
    double value;
    double uncertainty;
};
// Active power is taken as proportional to the voltage, reactive power as proportional to its
// square, the latter with far less certainty.
constexpr Exponent kActiveExponent{1, 0.7};
constexpr Exponent kReactiveExponent{2, 2.5};

/// One link of the substation in several states.
class Link {
public:
    // The matrix is passed as a pointer to member, so one class serves the links between busbars
    // as well as those to feeders. A row is a busbar in both cases.
    Link(EvaSubstation const& substation, ConnectionMatrix SubstationState::*matrix, std::size_t row,
         std::size_t column, std::initializer_list<StateIndex> states) {
        for (StateIndex const state : states)
            seen_[to_underlying((substation.states[state].*matrix)[row][column].status)] = true;
    }

    [[nodiscard]] bool ever(ConnectionStatus status) const { return seen_[to_underlying(status)]; }
    // Open in one of the states and closed in another, so the network differs between them.
    [[nodiscard]] bool switched() const { return ever(kOpen) && ever(kClosed); }
    // Closed at least once and never open; an unknown status in another of the states does not
    // count against it.
    [[nodiscard]] bool connects() const { return ever(kClosed) && !ever(kOpen); }

private:
    std::array<bool, 3> seen_{};
};

constexpr auto kBusbarLinks = &SubstationState::busbar_links;
constexpr auto kFeederLinks = &SubstationState::feeder_links;

// Gives nothing unless all three phase currents are present.
std::optional<Triple> currents_of(EvaFeeder const& feeder, StateIndex state) {
    return triple_of(feeder.states[state].components, ComponentKind::kCurrent);
}

double mean_tolerance(Triple const& triple) {
    return (triple.tolerances[0] + triple.tolerances[1] + triple.tolerances[2]) / 3.0;
}

/// How far a state without fault can be trusted to show the load of the fault state.
struct Doubts {
    float cost = 0;               ///< the ratings of the feeders that may or may not be connected
    bool unknown_states = false;  ///< a connected feeder is in an unknown state
};

// Walks away from the fault state one state at a time, backwards or, with after_ set, forwards.
// The first state without any doubt ends the search; failing that, the one with the lowest cost is
// taken.
class ReferenceSearch {
public:
    ReferenceSearch(EvaSubstation const& substation, int feeder, int busbar, StateIndex fault, bool after)
        : substation_{substation}, feeder_{feeder}, busbar_{busbar}, fault_{fault}, after_{after} {}

    [[nodiscard]] std::optional<StateIndex> best() const {
        std::optional<StateIndex> found;
        float least_cost = 0;
        int const step = after_ ? 1 : -1;
        // Starts beside the fault state, so the nearest candidates come first. Before state 0
        // there is nothing to visit, and the result is empty.
        for (StateIndex state = fault_ + step; state >= 0 && state < std::ssize(substation_.states); state += step) {
            auto const doubts = doubts_about(state);
            if (!doubts) continue;
            if (doubts->cost == 0 && !doubts->unknown_states) return state;
            // A strict comparison keeps the nearer state on a tie: costs of 300, 100 and 100 lead
            // to the second candidate. A free state with a feeder in unknown state is only noted,
            // as a later one without doubts is still preferred.
            if (!found || doubts->cost < least_cost) {
                found = state;
                least_cost = doubts->cost;
            }
        }
        return found;
    }

private:
    /// Nothing for a state that cannot serve.
    [[nodiscard]] std::optional<Doubts> doubts_about(StateIndex state) const {
        FeederState const& own = substation_.feeders[feeder_]->states[state];
        Doubts doubts{.unknown_states = own.state_code == FeederStateCode::kUnknown};
        bool const suits = after_ ? own.state_code == FeederStateCode::kClearedSound
                                  : (own.state_code == FeederStateCode::kNoFault || doubts.unknown_states) &&
                                        own.associated_busbar == busbar_;
        if (!suits) return std::nullopt;

        for (std::size_t j = 0; j < substation_.busbars.size(); ++j) {
            // The loop includes the busbar itself, so its own feeders are checked only if the
            // matrix shows it as closed onto itself.
            Link const coupling{substation_, kBusbarLinks, static_cast<std::size_t>(busbar_), j, {state, fault_}};
            // A coupling operated between the two states means a different group of feeders, so
            // the loads cannot be compared.
            if (coupling.switched()) return std::nullopt;
            // Every uncertain coupling adds the ratings at the own busbar, because it is open how
            // much of that load is shared.
            if (coupling.ever(kUnknown)) doubts.cost += rating_at_own_busbar(state);
            if (coupling.connects() && !feeders_suit(j, state, doubts)) return std::nullopt;
        }
        return doubts;
    }

    [[nodiscard]] float rating_at_own_busbar(StateIndex state) const {
        float rating = 0;
        for (std::size_t k = 0; k < substation_.feeders.size(); ++k) {
            // Everything but an open link counts, so feeders with an unknown link are included.
            if (substation_.states[state].feeder_links[busbar_][k].status != kOpen)
                rating += rating_of(*substation_.feeders[k]);
        }
        return rating;
    }

    bool feeders_suit(std::size_t busbar, StateIndex state, Doubts& doubts) const {
        for (std::size_t k = 0; k < substation_.feeders.size(); ++k) {
            EvaFeeder const& feeder = *substation_.feeders[k];
            bool const own = std::cmp_equal(k, feeder_);
            // After the fault the own feeder is expected to have been disconnected, so neither its
            // changed link nor its state code rules the state out.
            bool const tripped = own && after_;
            Link const link{substation_, kFeederLinks, busbar, k, {state, fault_}};
            if (link.switched() && !tripped) return false;
            if (link.ever(kUnknown)) doubts.cost += rating_of(feeder);
            if (!link.connects()) continue;

            FeederStateCode const code = feeder.states[state].state_code;
            if (code == FeederStateCode::kUnknown && !own) {
                doubts.unknown_states = true;
            } else if (code != FeederStateCode::kNoFault && !tripped) {
                return false;
            }
            // A supply without measured currents would leave the balance without result, so the
            // state is of no use as a reference.
            if (feeder.is_feeding() && !currents_of(feeder, state)) return false;
        }
        return true;
    }

    EvaSubstation const& substation_;
    int feeder_;
    int busbar_;
    StateIndex fault_;
    bool after_;
};

}  // namespace

// The factor applies to the phasors alone. Tolerances add up even when a current is subtracted,
// since errors do not cancel.
void Triple::add(Triple const& other, double factor) {
    phasors += factor * other.phasors;
    for (std::size_t p = 0; p < phasors.size(); ++p) {
        tolerances[p] += other.tolerances[p];
        flagged[p] = flagged[p] || other.flagged[p];
    }
}

// All three phases or nothing; the frequency is that of L1.
std::optional<Triple> triple_of(ComponentList const& list, ComponentKind kind) {
    Triple triple;
    for (ComponentPhase const phase : kPhases) {
        Component const* const component = component_find(list, kind, phase);
        if (!component) return std::nullopt;
        triple.phasors[phase_index(phase)] = component->phasor();
        triple.tolerances[phase_index(phase)] = component->uncertainty;
        triple.flagged[phase_index(phase)] = component->detector_flags != DetectorFlags::kNone;
        if (phase == ComponentPhase::kL1) triple.omega = component->omega;
    }
    return triple;
}

// The currents at a node sum to zero, so what the known feeders leave over is the negative of
// their sum. Without a connected supply there is no result. Feeders that cannot be subtracted are
// reported by their total rating.
std::optional<UnmeasuredCurrent> compute_feeding_current(EvaSubstation const& substation, int busbar, StateIndex state,
                                                         StateIndex compared, StateIndex also_compared) {
    UnmeasuredCurrent rest;
    bool supplied = false;
    std::vector<bool> counted(substation.feeders.size());  // a feeder may be closed onto two coupled busbars
    for (std::size_t j = 0; j < substation.busbars.size(); ++j) {
        Link const coupling{substation, kBusbarLinks, static_cast<std::size_t>(busbar), j, {state, compared}};
        // A coupling seen open in one of the two states excludes that busbar. An unknown one is
        // followed, but each closed feeder behind it widens the tolerance by its rating.
        if (coupling.ever(kOpen)) continue;
        for (std::size_t k = 0; k < substation.feeders.size(); ++k) {
            EvaFeeder const& feeder = *substation.feeders[k];
            if (coupling.ever(kUnknown) && Link{substation, kFeederLinks, j, k, {state, compared}}.ever(kClosed))
                rest.current.widen(rating_of(feeder));
            Link const link{substation, kFeederLinks, j, k, {state, compared, also_compared}};
            if (!link.ever(kClosed)) continue;
            // Stands before the test for counted feeders, so a second uncertain link widens the
            // tolerance again, while the current itself is taken once.
            if (link.ever(kUnknown)) rest.current.widen(rating_of(feeder));
            if (counted[k]) continue;
            counted[k] = true;

            auto const currents = currents_of(feeder, state);
            if (feeder.is_feeding()) {
                if (!currents) return std::nullopt;
                if (!supplied) rest.current.omega = currents->omega;
                supplied = true;
            }
            // A feeder without supply is subtracted only if its currents are known in all three
            // states; otherwise whether it is in the balance would hinge on this state alone.
            // Failing that, its rating is noted.
            if (currents &&
                (feeder.is_feeding() || (currents_of(feeder, compared) && currents_of(feeder, also_compared)))) {
                rest.current.add(*currents, -1);
            } else {
                rest.rating += rating_of(feeder);
            }
        }
    }
    if (!supplied) return std::nullopt;
    return rest;
}

// Takes the load's admittance from the reference state and adapts it to the present voltage. Power
// goes with the voltage to the power m and with admittance times voltage squared, so the
// admittance changes with the ratio to the power m - 2. At half voltage the real part doubles,
// which gives half the active power, and the imaginary part stays the same.
std::optional<Triple> load_current_by_voltage(Triple const& reference, Triple const& current, Triple const& voltages) {
    Complex const u_ref = to_sequence(reference.phasors)[kPositiveSequence];
    Complex const i_ref = to_sequence(current.phasors)[kPositiveSequence];
    CVec3 const sequence = to_sequence(voltages.phasors);
    Complex const u1 = sequence[kPositiveSequence];
    Complex const u2 = sequence[kNegativeSequence];
    // Both voltages serve as divisors below, and the logarithm of their ratio is taken, so neither
    // may be near zero.
    if (u_ref.abs() < kCollapsedVoltage || u1.abs() < kCollapsedVoltage) return std::nullopt;

    Complex const y = i_ref / u_ref;
    double const ratio = u1.abs() / u_ref.abs();
    auto const factor = [ratio](Exponent m) { return std::pow(ratio, m.value - 2); };
    Complex const y1{y.re * factor(kActiveExponent), y.im * factor(kReactiveExponent)};

    // The errors of the measurements and of the exponents, carried through to first order.
    double const du_ref = mean_tolerance(reference);
    double const du = mean_tolerance(voltages);
    double const dy = (mean_tolerance(current) * u_ref - du_ref * i_ref).abs() / u_ref.norm();
    double const dratio = (du * u_ref - du_ref * u1).abs() / u1.norm();
    // The uncertainty of the exponent enters through the logarithm of the ratio. It adds nothing
    // at unchanged voltage; at half voltage it contributes 0.693 times 0.7, about 0.49 of the
    // active part, before the factor.
    auto const error = [&](double part, Exponent m) {
        return factor(m) * (dy + part * ((m.value - 2) * dratio / ratio + std::log(ratio) * m.uncertainty));
    };
    double const dy1 = std::hypot(error(y.re, kActiveExponent), error(y.im, kReactiveExponent));

    // The zero sequence is set to zero, so the estimated currents have no residual part. The
    // negative sequence uses the unadapted admittance.
    Triple load{.phasors = to_phases({Complex{}, y1 * u1, y * u2}), .omega = current.omega};
    load.widen(static_cast<float>((du * y1 + dy1 * u1).abs() + (du * y + dy * u2).abs()));
    for (std::size_t p = 0; p < load.flagged.size(); ++p)
        load.flagged[p] = reference.flagged[p] || current.flagged[p] || voltages.flagged[p];
    return load;
}

// Spreads the mismatch evenly, so that afterwards the phase currents sum to the negative of the
// measured neutral current. With a sum of 30 and a neutral current of -21, each phase gives up 3
// and the sum becomes 21. Without a neutral current nothing changes.
void adjust_to_residual_current(Triple& currents, ComponentList const& measured) {
    Component const* const neutral = component_find(measured, ComponentKind::kCurrent, ComponentPhase::kNeutral);
    if (!neutral) return;
    Complex const excess = (CVec3Sum(currents.phasors) + neutral->phasor()) / 3;
    for (Complex& phasor : currents.phasors) phasor -= excess;
    currents.widen(neutral->uncertainty / 3);
    // Every phase has received a share of the neutral current, so its flags affect all three.
    if (neutral->detector_flags != DetectorFlags::kNone) currents.flagged.fill(true);
}

// Looks for the nearest usable load state before the fault, in which the feeder is still on the
// given busbar.
std::optional<StateIndex> find_prefault_state(EvaSubstation const& substation, int feeder, int busbar,
                                              StateIndex fault) {
    return ReferenceSearch{substation, feeder, busbar, fault, false}.best();
}

// Looks forward instead, for a state in which the feeder's fault is cleared and the remaining
// feeders are without fault.
std::optional<StateIndex> find_postfault_state(EvaSubstation const& substation, int feeder, int busbar,
                                               StateIndex fault) {
    return ReferenceSearch{substation, feeder, busbar, fault, true}.best();
}

}  // namespace qxeva
