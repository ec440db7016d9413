/*
 * Computes how badly a set of parameters fits the measurement under one hypothesis. The
 * constructor carries the sending end phasors up to the faulted section once; each evaluation then
 * goes on to the fault, takes out the fault current and walks to the remote end. The equations of
 * the fault and of the remote network leave residuals in a shared evaluation state, and bounds
 * that are exceeded add a penalty. The steps of sefl_equations depend on each other in that order,
 * and topology_cost reads the state of the last evaluation.
 */
#include "fault_location/single_ended_model.hpp"

#include "fault_location/costs.hpp"
#include "fault_location/phasor_trace.hpp"
#include "fault_location/status_codes.hpp"

namespace qxeva {
namespace {

/// The remote source is only a guess, so its equations weigh little.
constexpr double kRemoteSourceWeight = 0.05;

/// A current of that magnitude in phase with the voltage.
Complex in_phase_with(Complex const& voltage, double magnitude) {
    // A voltage of 3+4i and a magnitude of 10 give 6+8i. A zero voltage has no angle, so the
    // current is made real instead of dividing by zero.
    double const modulus = voltage.abs();
    return modulus > 0.0 ? voltage * (magnitude / modulus) : Complex{magnitude, 0.0};
}

void trace_coupling(LineModel const& line, FlengSection const& section, Period period, LineState const& without,
                    LineState const& with) {
    for (FlengCoupling const& coupling : section.couplings) {
        Complex const i0 = coupling_current(line, coupling, kSendingEnd, period);
        trace_printf(!coupling.unusable, "Io=%g (%g\260) ", i0.abs(), degrees_of(i0));
    }
    trace_text(true, "X_fault with section coupling\n");
    for (std::size_t k = 0; k < 3; ++k) {
        trace_printf(true, "X_fault[%zu]=%g (%g\260) after line coupling %g (%g\260) \n", k, without.v[k].abs(),
                     degrees_of(without.v[k]), with.v[k].abs(), degrees_of(with.v[k]));
    }
}

}  // namespace

// Taking the mean and not the sum keeps hypotheses with different numbers of equations comparable.
double SeflEvaluation::cost() const { return floored_cost(mean_square(residuals()) + penalty); }

// Moves each parameter back to its nearest bound, in place, and returns what the excursions cost.
// Parameters that the method does not fit are left out for the currents and for `er`.
double sefl_bounds_penalty(SeflProblem const& problem, double nominal_voltage, double z_weight,
                           SeflParameters& parameters) {
    constexpr double kLowestCurrent = 50.0;
    constexpr double kHighestCurrent = 80000.0;
    constexpr double kLowestEr = 0.4;
    constexpr double kHighestEr = 1.6;
    constexpr double kErWithoutAngle = 0.001;

    double penalty = 0.0;
    double const resistance_weight = 40.0 * nominal_voltage / z_weight;
    clamp_with_penalty(parameters.x, 0.0, 1.0, position_weight(nominal_voltage), penalty);
    clamp_with_penalty(parameters.rp, kLowestFaultResistance, kHighestFaultResistance, resistance_weight, penalty);
    clamp_with_penalty(parameters.rg, kLowestFaultResistance, kHighestFaultResistance, resistance_weight, penalty);

    // When magnitudes are fitted, the real part is a length along the direction of the voltage, so
    // it must stay positive. Otherwise it is one component of a phasor and may have either sign.
    double const lowest_part =
        problem.method == SeflMethod::kResistanceAndMagnitudes ? kLowestCurrent : -kHighestCurrent;
    for (std::size_t k = 0; fits_currents(problem.method) && k < problem.current_count(); ++k) {
        clamp_with_penalty(parameters.currents[k].re, lowest_part, kHighestCurrent, z_weight, penalty);
        clamp_with_penalty(parameters.currents[k].im, -kHighestCurrent, kHighestCurrent, z_weight, penalty);
    }
    if (problem.fits_er()) {
        double const nominal = peak_phase_voltage(nominal_voltage);
        double const modulus = parameters.er.abs();
        double clamped = modulus;
        clamp_with_penalty(clamped, kLowestEr * nominal, kHighestEr * nominal, 1.0, penalty);
        // Only the modulus is limited and the angle is kept: at twice the nominal voltage, er is
        // scaled by 1.6 / 2 = 0.8. Close to zero the angle means nothing and the division would
        // blow up, so er stays as it is and only the penalty tells.
        if (modulus > kErWithoutAngle) parameters.er *= clamped / modulus;
    }
    return penalty;
}

// Prepares everything that does not depend on the position within the faulted section. With the
// fault in section 2 of 0 to 4, the states are carried across 0 and 1, and 3 and 4 are kept for
// the walk beyond the fault.
SeflModel::SeflModel(LineModel const& line, SeflSetup const& setup, SeflProblem const& problem)
    : line_{line},
      setup_{setup},
      problem_{problem},
      periods_{std::span{kPeriods}.last(problem.superimposed ? 2 : 1)},
      behind_fault_{line.sections[problem.position.section], 1.0} {
    for (Period const period : periods_) {
        // Must be filled before the first cross_section, which looks up its drop here.
        for (LineEnd const end : kLineEnds) drops_[end][period] = coupling_drops(line, end, period);
        LineState state = line.entering(kSendingEnd, line.phasors(kSendingEnd, period));
        for (std::size_t s = 0; s < problem.position.section; ++s) {
            state = cross_section(s, {line.sections[s], 1.0}, state, period, kSendingEnd);
        }
        at_section_[period] = state;
    }
    for (std::size_t s = problem.position.section + 1; s < line.sections.size(); ++s) {
        beyond_fault_.emplace_back(line.sections[s], 1.0);
    }
}

/// Always towards the remote end. A parallel line's current that is measured there flows against this walk.
LineState SeflModel::cross_section(std::size_t section, SectionPart const& part, LineState const& start, Period period,
                                   LineEnd measured_at) const {
    // The sections up to the fault use the parallel current measured at the sending end, those
    // after it the one from the receiving end, whose drop is reversed to suit the direction of the
    // walk.
    Complex const drop = drops_[measured_at][period][section];
    LineState const state = cross(part, start, measured_at == kSendingEnd ? drop : -drop);
    if (tracing(3) && measured_at == kSendingEnd && !part.section().couplings.empty()) {
        trace_coupling(line_, part.section(), period, part.carry(start), state);
    }
    return state;
}

LineState SeflModel::walk_to_remote_end(LineState state, Period period) const {
    // The counter goes along with `beyond_fault_`, so that each part gets the drop of its own
    // section. It is raised before use because the rest of the faulted section has been crossed
    // already.
    std::size_t section = problem_.position.section;
    state = cross_section(section, behind_fault_, state, period, kReceivingEnd);
    for (SectionPart const& part : beyond_fault_) state = cross_section(++section, part, state, period, kReceivingEnd);
    return state;
}

// Splits the faulted section at x: at 0.3, the near part takes 0.3 of it and the far part 0.7.
void SeflModel::move_fault_to(double x) {
    std::size_t const s = problem_.position.section;
    x_ = x;
    SectionPart const before{line_.sections[s], x};
    behind_fault_ = {line_.sections[s], 1.0 - x};
    for (Period const period : periods_) {
        state_.at_fault[period] = cross_section(s, before, at_section_[period], period, kSendingEnd);
    }
    // No fault current flows before the fault, so this state depends on x alone and can be settled
    // here. That of the fault period has to wait for the fault currents.
    if (problem_.superimposed) {
        state_.at_remote_end[kPrefaultPeriod] = walk_to_remote_end(state_.at_fault[kPrefaultPeriod], kPrefaultPeriod);
    }
}

CVec3 SeflModel::fault_currents(SeflParameters const& parameters) const {
    SeflFaultKind const kind = problem_.fault_kind();
    std::size_t const count = problem_.current_count();
    std::size_t const k = problem_.phase(0);
    std::size_t const m = problem_.phase(1);
    CVec3 const& v = state_.at_fault[kFaultPeriod].v;

    CVec3 currents{};
    if (!fits_currents(problem_.method)) {
        // Without superposition the prefault state is all zero.
        CVec3 const i = state_.at_fault[kFaultPeriod].i - state_.at_fault[kPrefaultPeriod].i;
        // These methods have no current among their unknowns, so what arrives from the sending
        // end, less its prefault part, stands in for the fault current.
        for (std::size_t n = 0; n < count; ++n) currents[problem_.phase(n)] = i[problem_.phase(n)];
        if (kind == SeflFaultKind::kPhaseEarth) currents[k] = CVec3Sum(i);
        // Half the difference removes what both phases have in common: 200 and -180 give 190, and
        // the other phase receives -190 below.
        if (kind == SeflFaultKind::kPhasePhase) currents[k] = 0.5 * (i[k] - i[m]);
    } else if (problem_.method == SeflMethod::kResistanceAndMagnitudes) {
        // The far side of each current's path: earth, the other phase, or the common point of the faulted phases.
        Complex far_side = kind == SeflFaultKind::kPhasePhase ? v[m] : Complex{};
        // Each phase reaches the common point through rp, and that point reaches earth through rg.
        // With two phases at 10 and 5, rp = 1 and rg = 2, the share is 0.4 and the point lies at
        // 6. The currents are then 4 and -1, and their sum 3 through rg gives 6 again.
        double const share = parameters.rg / (static_cast<double>(count) * parameters.rg + parameters.rp);
        for (std::size_t n = 0; count > 1 && n < count; ++n) far_side += share * v[problem_.phase(n)];
        for (std::size_t n = 0; n < count; ++n) {
            currents[problem_.phase(n)] = in_phase_with(v[problem_.phase(n)] - far_side, parameters.currents[n].re);
        }
    } else {
        for (std::size_t n = 0; n < count; ++n) currents[problem_.phase(n)] = parameters.currents[n];
    }
    // A fault between two phases has one independent current; what leaves one phase comes back in
    // the other.
    if (kind == SeflFaultKind::kPhasePhase) currents[m] = -currents[k];
    return currents;
}

void SeflModel::add_voltage_residuals(double rp, double rg) {
    CVec3 const& v = state_.at_fault[kFaultPeriod].v;
    CVec3 const& i = state_.fault_currents;
    std::size_t const k = problem_.first_phase();
    // Each equation is Ohm's law around the faulted loop, so the residuals are voltages. With
    // several phases to earth, rg carries the sum of the currents and couples the equations.
    switch (problem_.fault_kind()) {
        case SeflFaultKind::kPhaseEarth: state_.add_residual(v[k] - rg * i[k]); break;
        case SeflFaultKind::kPhasePhase: state_.add_residual(v[k] - v[problem_.phase(1)] - rp * i[k]); break;
        default:
            for (std::size_t n = 0; n < problem_.current_count(); ++n) {
                state_.add_residual(v[problem_.phase(n)] - rp * i[problem_.phase(n)] - rg * CVec3Sum(i));
            }
    }
}

/// A fault is a resistance: it takes active power and no reactive power.
void SeflModel::add_power_residual(double sf_weight) {
    // Dividing by the largest current turns the power into a voltage-like quantity, comparable
    // with the other residuals. The floor of 100 keeps a vanishing current from inflating it.
    constexpr double kSmallestCurrent = 100.0;
    CVec3 const& i = state_.fault_currents;
    double const largest = std::sqrt(std::max({i[0].norm(), i[1].norm(), i[2].norm()}));
    Complex const power =
        CVec3Dot(state_.at_fault[kFaultPeriod].v, CVec3Conj(i)) * (sf_weight / std::max(largest, kSmallestCurrent));
    state_.add_residual(power.im);
    // Negative active power would make the fault a generator, which no resistance can be. It is
    // punished as a penalty and not as a residual, because any positive value is acceptable.
    if (power.re < 0.0) state_.penalty += squared(power.re);
}

/// The current that leaves the line must be what the remote network takes, or nothing at an open pole.
void SeflModel::add_remote_end_residuals(Complex const& er) {
    // An open breaker is a certainty and not a guess, so its three currents keep the full weight.
    if (problem_.remote_cb == RemoteCbState::kOOO) {
        for (Complex const& i : state_.at_remote_end[kFaultPeriod].i) state_.add_residual(setup_.z_weight * i);
        return;
    }

    // Without superposition the prefault part is zero, and the difference is the plain fault
    // state.
    LineState const remote = state_.at_remote_end[kFaultPeriod] - state_.at_remote_end[kPrefaultPeriod];
    CVec3 local = line_.phasors(kSendingEnd, kFaultPeriod).v;
    CVec3 source{};
    if (problem_.superimposed) {
        local -= line_.phasors(kSendingEnd, kPrefaultPeriod).v;
    } else {
        // Superposition cancels the source voltage, which is the same before and during the fault.
        // Without it, the source has to be modelled, with er as its only nonzero component.
        source = to_phases({Complex{}, er, {}});
    }
    CVec3 const surplus = remote.i + setup_.ysr * (local - remote.v) + setup_.yr * (source - remote.v);

    double const weight = kRemoteSourceWeight * setup_.z_weight;
    if (problem_.remote_cb == RemoteCbState::kCCC) {
        for (Complex const& i : surplus) state_.add_residual(weight * i);
        return;
    }
    // The voltage behind the open pole is unknown, and drops out of the difference of the two others.
    std::size_t const open = open_pole(problem_.remote_cb);
    // For an open pole 1, the current of phase 1 must vanish, and the second equation compares
    // phases 2 and 0.
    state_.add_residual(setup_.z_weight * remote.i[open]);
    state_.add_residual(weight * (surplus[(open + 1) % 3] - surplus[(open + 2) % 3]));
}

Status SeflModel::sefl_equations(SeflParameters& parameters, double sf_weight) {
    if (problem_.superimposed && has_one_open_pole(problem_.remote_cb)) return kSuperpositionWithOpenPole;
    if (!has_position(line_.sections[problem_.position.section], parameters.x)) return kPositionNotOnALine;

    // Only the currents enter the equations clamped, so that the cost keeps a slope beyond the other bounds.
    SeflParameters used = parameters;
    // The residuals and penalty of the previous evaluation must go first, as the add functions
    // only append and accumulate.
    state_.clear();
    state_.penalty = sefl_bounds_penalty(problem_, line_.nominal_voltage, setup_.z_weight, parameters);
    used.currents = parameters.currents;

    // Crossing the line is the costly part and depends only on x, so trials that vary just the
    // currents or resistances reuse the state at the fault.
    if (x_ != used.x) move_fault_to(used.x);
    state_.fault_currents = fault_currents(used);
    // The voltage is common to both sides of the fault; only the current changes, by what the
    // fault takes. The remote end state must be in place before its residuals are formed.
    LineState onward = state_.at_fault[kFaultPeriod];
    onward.i -= state_.fault_currents;
    state_.at_remote_end[kFaultPeriod] = walk_to_remote_end(onward, kFaultPeriod);

    if (fits_resistances(problem_.method)) {
        add_voltage_residuals(used.rp, used.rg);
    } else {
        add_power_residual(sf_weight);
    }
    if (fits_currents(problem_.method)) add_remote_end_residuals(used.er);
    return kOk;
}

// Charges a hypothesis for currents that its fault type or breaker state does not explain. Methods
// that fit the currents have equations for this at the remote end and pay nothing here.
double SeflModel::topology_cost() const {
    constexpr double kDominantCurrentRatio = 5.0;
    if (fits_currents(problem_.method)) return 0.0;

    auto const weighted = [this](double current) { return squared(setup_.z_weight * current); };
    std::size_t const k = problem_.phase(0);
    std::size_t const m = problem_.phase(1);
    std::size_t const n = problem_.phase(2);
    CVec3 const& i = state_.at_fault[kFaultPeriod].i;
    LineState const change = state_.at_fault[kFaultPeriod] - state_.at_fault[kPrefaultPeriod];
    double const earth_current = weighted(CVec3Sum(change.i).abs());
    // Without superposition the sound phase still carries load current, which is no evidence
    // against the fault type.
    double const sound_phase = problem_.superimposed ? weighted(change.i[n].abs()) : 0.0;

    double cost = 0.0;
    if (problem_.remote_cb == RemoteCbState::kOOO) {
        for (Complex const& current : state_.at_remote_end[kFaultPeriod].i) cost += weighted(current.abs());
    }
    switch (problem_.fault_kind()) {
        case SeflFaultKind::kPhaseEarth:
            // A faulted phase with 3000 against 300 and 200 in the others exceeds 5 * 500 and
            // settles the matter. Otherwise the two sound phases must have changed alike, in
            // current and in voltage.
            if (!problem_.superimposed || i[k].abs() >= kDominantCurrentRatio * (i[m].abs() + i[n].abs())) return cost;
            return cost + weighted((change.i[m] - change.i[n]).abs()) + (change.v[m] - change.v[n]).norm();
        case SeflFaultKind::kPhasePhase: return cost + sound_phase + earth_current;
        case SeflFaultKind::kPhasePhaseEarth:
            if (problem_.superimposed) return cost + sound_phase;
            // The sound phase may carry up to the nominal current, or the fault current if that is
            // larger. With 800 in it, a nominal 600 and fault currents of 2000 and 500, the
            // ceilings are 2000 and 600, and only the second adds a cost, for 200.
            for (std::size_t const faulted : {k, m}) {
                double const ceiling = std::max(state_.fault_currents[faulted].abs(), line_.nominal_current);
                cost += weighted(std::max(i[n].abs() - ceiling, 0.0));
            }
            return cost;
        case SeflFaultKind::kThreePhase: return cost + earth_current;
    }
    return cost;
}

}  // namespace qxeva
