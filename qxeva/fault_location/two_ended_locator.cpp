/*
 * Locates a fault from the phasors of both line ends by trying every combination of section states
 * and every candidate fault position. For each hypothesis the locator minimises the mismatch
 * between the voltages computed from the two ends, then derives the fault's voltages, currents and
 * cost. The hypotheses are then filtered by cost and active power, and the cheapest is checked
 * against a second point that may fit a balanced fault equally well. The line model is shared and
 * changed in place while the combinations are stepped through, so the states of the chosen
 * solution must be put back before anything more is computed from it.
 */
#include "fault_location/two_ended_locator.hpp"

#include <algorithm>
#include <cmath>

#include "elements/components.hpp"
#include "fault_location/costs.hpp"
#include "fault_location/error_budget.hpp"
#include "fault_location/phasor_trace.hpp"
#include "fault_location/two_ended_trace.hpp"
#include "frame/strings.hpp"
#include "numerics/minimisers.hpp"

namespace qxeva {
namespace {

// Spreads the points evenly over the section: point 0 gives 0 and point kCostCurvePoints - 1 gives
// exactly 1.
double curve_position(std::size_t point) { return static_cast<double>(point) / (kCostCurvePoints - 1); }

/// What the fault consumes, VA.
Complex fault_power(TeflSolution const& solution) {
    // The factor 0.5 belongs to peak phasors, the same convention that makes `report` multiply by
    // kPeakToRms.
    return 0.5 * CVec3Dot(solution.fault.v, CVec3Conj(solution.fault.i));
}

/// False for a sound line too: a fault just outside it must not be drawn in by a search for another point.
bool is_balanced_fault(TeflSolution const& solution, LineModel const& line) {
    // With 1000 A of positive sequence, 80 A of negative sequence still counts as balanced and 120
    // A does not. The comparison is strict, so a fault without any current fails it as well.
    constexpr double kLargestUnbalance = 0.1;
    CVec3 const currents = to_sequence(solution.fault.i);
    return currents[kNegativeSequence].abs() < kLargestUnbalance * currents[kPositiveSequence].abs() &&
           tefl_solution_phase_selection(solution.fault, line, kFaultPeriod).count() > 0;
}

/// A fault consumes active power; a solution that delivers much of it is none.
bool obeys_power_rule(TeflSolution const& solution, LineModel const& line) {
    // Both limits are fractions of the rated power. At 110 kV and 1000 A the base is about 190.5
    // MVA, so a solution is discarded once the fault seems to deliver more than about 19 MW.
    constexpr double kActiveLimit = -0.1;
    constexpr double kReactiveLimit = 0.3;
    constexpr double kMega = 1e6;
    double const base = kSqrt3 * line.nominal_voltage * line.nominal_current / kMega;
    Complex const power = fault_power(solution) / kMega;
    QX_TRACE(3, "Solution #%d:\n  Fault power: %lg + j. %lg MVA\n  Base power: %lg MVA\n", solution.number, power.re,
             power.im, base);
    if (power.re < kActiveLimit * base) {
        QX_TRACE(3, "  Solution discarded: active fault power %lg MVA < %lg MVA\n", power.re, kActiveLimit * base);
        return false;
    }
    // Excess reactive power is only traced and does not reject the solution; reactive power
    // decides between candidates in `resolve_ambiguity`.
    if (std::abs(power.im) > kReactiveLimit * base) {
        QX_TRACE(3, "  Solution should be discarded: reactive fault power %lg MVA, limit is %lg MVA\n", power.im,
                 kReactiveLimit * base);
    }
    QX_TRACE(3, "  Solution accepted as far as power rules are concerned.\n");
    return true;
}

/// Leaves the acceptable solutions, the best one first.
void tefl_select_solutions(ZepOptions const& options, LineModel const& line, std::vector<TeflSolution>& solutions) {
    // Costs that are not finite have to go before the sort, because a NaN has no place in an
    // ordering and would make its result meaningless.
    std::erase_if(solutions, [&line](TeflSolution const& solution) {
        return !std::isfinite(solution.cost_db) || !obeys_power_rule(solution, line);
    });
    // Being stable, the sort keeps hypotheses of equal cost in the order in which they were tried,
    // so the earliest of them wins.
    std::ranges::stable_sort(solutions, {}, &TeflSolution::cost_db);
    if (!solutions.empty()) {
        // The stricter of two limits applies. With a best cost of 10 dB, a margin of 3 dB and an
        // absolute limit of 12 dB, the cut is made at 12 dB, not 13 dB.
        double const margin_limit = solutions.front().cost_db + options.AcceptanceCostMargin;
        cut_at_cost(solutions, &TeflSolution::cost_db, std::min<double>(options.TeflAcceptanceCost, margin_limit), 3);
    }
    QX_TRACE(3, solutions.empty() ? "Sorted solutions:\nNONE\n" : "Sorted solutions:\n");
    for (TeflSolution const& solution : solutions)
        QX_TRACE(3, "  #%d: K=%3.1lf dB\n", solution.number, solution.cost_db);
}

// Keeps references to the options, line and synchronisation, so these must outlive it. After
// `fit_all_hypotheses` the caller restores the section states of the solution it picked;
// `resolve_ambiguity` and `report` both read them from the line.
class TwoEndedLocator {
public:
    // The phasors are chosen once, here, so all hypotheses are fitted to the same measurements and
    // their costs can be compared.
    TwoEndedLocator(ZepOptions const& options, LineModel& line, Synchronisation const& sync)
        : options_{options}, line_{line}, sync_{sync} {
        choose_phasors();
    }

    // Appends one solution per combination of section states and fault position. The first failing
    // fit ends the search, and the line keeps the states it had at that moment.
    Status fit_all_hypotheses(std::vector<TeflSolution>& solutions) {
        reset_hypothesis(line_);
        // Numbers follow from the list's size, so they start at 1, and the number traced for a
        // case is that of the first solution fitted in it.
        auto const next_number = [&solutions] { return static_cast<int>(solutions.size()) + 1; };
        // The test comes last because the combination set by `reset_hypothesis` must itself be
        // fitted before moving on to the next.
        do {
            MessageContext const context{"Case"};
            if (tracing(2)) trace_tefl_case("SolutionNumber", next_number(), line_);
            for (FaultPosition const position : fault_positions(line_.sections)) {
                TeflSolution solution;
                solution.number = next_number();
                solution.position = position;
                if (Status const status = fit_hypothesis(solution); status != kOk) return status;
                solutions.push_back(std::move(solution));
            }
            trace_flush();
        } while (next_section_states(line_.sections, PhaseMask::kAll));
        return kOk;
    }

    /// With the angle free, a balanced fault offers only the magnitude of one voltage. That equation is quadratic in
    /// the position, so a fault with resistance has a second point that fits just as well. The fault itself takes no
    /// reactive power, whereas the other point seems to take about 2 R/X (of the line) of the active power.
    void resolve_ambiguity(TeflSolution& best) const {
        // The first replacement must take less than half the reactive power of the best solution;
        // later ones only have to beat the last one taken. From 40 Mvar, a point needs less than
        // 20 Mvar; once one with 12 Mvar is accepted, the next needs less than 12 Mvar.
        constexpr double kClearlyLess = 0.5;
        // A known angle leaves no such freedom, because the voltages must then agree in phase as
        // well as in magnitude.
        if (sync_.found || !is_balanced_fault(best, line_)) return;

        double reactive_limit = kClearlyLess * std::abs(fault_power(best).im);
        for (std::size_t s = 0; s < line_.sections.size(); ++s) {
            if (!line_.sections[s].is_line()) continue;
            TeflModel const model = model_of(s);
            for (double const x : model.equal_magnitude_positions()) {
                TeflSolution other;
                // The number stays that of the original hypothesis, since the other point is found
                // under the same section states.
                other.number = best.number;
                other.position = {s, x};
                // Where the magnitudes are equal, this rotation makes the two positive-sequence
                // voltages coincide, so no search over the angle is needed.
                other.delta = model.aligning_angle(x);
                // Must come before the tests below, which read the fault quantities and the cost
                // that it fills in.
                evaluate(model, other);
                double const reactive = std::abs(fault_power(other).im);
                bool const better = reactive < reactive_limit && other.cost_db <= options_.TeflAcceptanceCost;
                if (!better || !is_balanced_fault(other, line_) || !obeys_power_rule(other, line_)) continue;

                QX_TRACE(1, "Balanced fault: x_rel=%lg in section %zu fits too and takes less reactive power\n", x,
                         s + 1);
                // Computed afresh because the other point may lie in another section, to which the
                // curve of the previous best would not apply.
                if (options_.PlotCostFunction) other.curve_costs = cost_curve(model);
                reactive_limit = reactive;
                best = std::move(other);
            }
        }
    }

    // Fills the result from the chosen solution and returns the status of the error estimate. A
    // failure there leaves the fields written before it in place.
    Status report(TeflSolution const& best, FlengResult& result) const {
        FaultedConductors const conductors = tefl_solution_phase_selection(best.fault, line_, kFaultPeriod);
        describe_fault(line_, best.position.section, best.position.x, conductors, result);
        // The two ends decide where the fit holds the fault; the reactance at this end only tells a fault at a station
        // from one that fits no point of the line.
        if (reach_line_end(line_, conductors.mask, result) != HeldAt::kNowhere) result.held_at = result.line_end;
        result.method = FlengMethod::kTwoEnded;
        result.final_cost = static_cast<float>(best.cost_db);
        // Both currents are those of the fault period, even if superimposed components were
        // fitted, and the receiving end's are not turned by the fitted angle.
        result.sending_currents = kPeakToRms * line_.phasors(kSendingEnd, kFaultPeriod).i;
        result.receiving_currents = kPeakToRms * line_.phasors(kReceivingEnd, kFaultPeriod).i;
        for (std::size_t k = 0; k < 3; ++k) {
            result.fault_currents_rms[k] = static_cast<float>(rms_of(best.fault.i[k]));
            result.fault_voltages_rms[k] = static_cast<float>(rms_of(best.fault.v[k]));
        }
        // A curve is either absent or has kCostCurvePoints values, so a single test covers the
        // whole loop.
        bool const has_curve = !best.curve_costs.empty();
        for (std::size_t i = 0; i < kCostCurvePoints; ++i) {
            result.cost_positions[i] = has_curve ? static_cast<float>(curve_position(i)) : kNotEstimated;
            result.cost_values[i] = has_curve ? best.curve_costs[i] : kNoCost;
        }
        // When the angle was fitted here, it has no cost of its own and shares that of the
        // solution.
        result.sync_cost = sync_.found ? sync_.cost_db : result.final_cost;
        result.sync_angle = static_cast<float>(best.delta);
        // A negative variance means that none is known; it must not reach the square root.
        bool const has_variance = sync_.found && sync_.delta_variance >= 0.0;
        result.sync_angle_deviation =
            has_variance ? static_cast<float>(std::sqrt(sync_.delta_variance)) : kNotEstimated;

        if (tracing(1)) trace_tefl_best(line_, best, !sync_.found, conductors);
        // Comes last because it may replace the angle deviation set above with one from the error
        // budget.
        return options_.ErrorComputation != 0 ? estimate_errors(best, result) : kOk;
    }

private:
    /// Superimposed components cancel the load, but need a line that is the same before and during the fault.
    void choose_phasors() {
        // A single series capacitor among the sections is enough to rule the superimposed
        // components out.
        bool const applicable =
            std::ranges::count(line_.sections, SectionType::kSeriesCapacitor, &FlengSection::type) == 0;
        bool const available = line_.has_both_ends(kPrefaultPeriod);
        superimposed_ = applicable && available;
        // The plain fault phasors are the default; they are replaced only if both conditions hold,
        // as the differences need prefault data from both ends.
        ends_ = line_.both_ends(kFaultPeriod);
        if (superimposed_) ends_ = {line_.superimposed(kSendingEnd), line_.superimposed(kReceivingEnd)};

        if (tracing(2)) trace_tefl_input(line_, sync_, superimposed_);
        // Indexed by applicable first and available second: a line with a series capacitor and
        // complete prefault data selects [0][1], "not applicable".
        constexpr char const* kChoices[2][2] = {
            {"Superimposed components are neither applicable nor available.\n",
             "Superimposed components are not applicable.\n"},
            {"Superimposed components are not available.\n", "Using superimposed components.\n"}};
        trace_text(tracing(1), options_.TeflUseEarthMode ? "Using earth mode for estimation.\n"
                                                         : "Using only aerial modes for estimation.\n");
        trace_text(tracing(1), kChoices[applicable ? 1 : 0][available ? 1 : 0]);
    }

    bool on_a_line(TeflSolution const& solution) const { return line_.sections[solution.position.section].is_line(); }

    // Binds the model to the section states the line has now, so a model must be made anew after
    // these change.
    TeflModel model_of(std::size_t section) const {
        return {line_, ends_, superimposed_, options_.TeflUseEarthMode, section};
    }

    /// Completes a solution from its position and angle.
    void evaluate(TeflModel const& model, TeflSolution& solution) const {
        // This copy is what lets the caller bring the line back to this hypothesis after the
        // search has moved on.
        solution.section_states = section_states_of(line_.sections);
        solution.residuals = model.tefl_equations(solution.position.x, solution.delta);
        // Uses the full phasors of the fault period even when superimposed ones are fitted,
        // because the power rule and the reported values need the real voltages and currents at
        // the fault.
        solution.fault = tefl_fault_point(line_, kFaultPeriod, solution.position, solution.delta);
        solution.cost = floored_cost(mean_square(solution.residuals));
        solution.cost_db = cost_in_db(solution.cost, line_.nominal_voltage);
    }

    /// Fits the position on a line, and the angle when it was not given.
    Status fit_unknowns(TeflModel const& model, TeflSolution& solution) const {
        constexpr double kStartPosition = 0.5;
        constexpr double kStartAngle = 1.0;
        constexpr int kMaxEvaluations = 1000;

        // The position goes in first and the angle last, so `front()` and `back()` find them
        // whether one or both are present.
        std::vector<double> unknowns;
        bool const fit_position = on_a_line(solution);
        if (fit_position) unknowns.push_back(kStartPosition);
        if (!sync_.found) unknowns.push_back(kStartAngle);
        auto const x_of = [&](std::span<double const> u) { return fit_position ? u.front() : solution.position.x; };
        auto const delta_of = [&](std::span<double const> u) { return sync_.found ? sync_.delta : u.back(); };
        auto const cost = [&](std::span<double const> u) { return model.tefl_cost(x_of(u), delta_of(u)); };

        Minimum minimum;
        // A free angle calls for the simplex, with or without a position. The position alone is
        // searched on the interval from 0 to 1. With neither unknown there is nothing to minimise,
        // and the cost is only evaluated for the trace.
        if (!sync_.found) {
            minimum = min_simplex(cost, unknowns, kFitTolerance, kMaxEvaluations);
        } else if (fit_position) {
            minimum = min_on_unit_interval(cost, unknowns.front());
        }
        if (Status const status = tolerate_evaluation_limit(minimum.status); status != kOk) return status;
        if (unknowns.empty()) {
            QX_TRACE(4, "Equation test -> cost=%lg\n", cost(unknowns));
        } else {
            QX_TRACE(4, "Minimization (%zu unknowns): %d iterations -> final cost=%lg, return code=%d\n",
                     unknowns.size(), minimum.effort, minimum.value, kOk);
        }
        // The cost penalises positions outside the section but does not forbid them, so the
        // simplex may stop slightly beyond a border: 1.003 becomes 1.
        solution.position.x = std::clamp(x_of(unknowns), 0.0, 1.0);
        solution.delta = delta_of(unknowns);
        return kOk;
    }

    Status fit_hypothesis(TeflSolution& solution) const {
        // Solution 3 in the section with index 1 is called "Sol3FS2"; sections are counted from 1
        // in the trace.
        std::string const name = str_printf("Sol%dFS%zu", solution.number, solution.position.section + 1);
        MessageContext const context{name, tracing(2)};
        if (tracing(2)) trace_tefl_section(line_, solution.position);

        TeflModel const model = model_of(solution.position.section);
        if (Status const status = fit_unknowns(model, solution); status != kOk) return status;

        double const x = solution.position.x;
        evaluate(model, solution);
        // The same cost is obtained in two ways. The position has been clamped already, so no
        // penalty enters and both values, floored alike, should agree.
        check_costs_match(floored_cost(model.tefl_cost(x, solution.delta)), solution.cost, name);
        // Other sections have no position to vary, so their curve stays empty and `report` writes
        // the placeholders.
        if (options_.PlotCostFunction && on_a_line(solution)) solution.curve_costs = cost_curve(model);

        QX_TRACE(2, "x_rel=%lg\nDelta=%lg\nK=%lg V2 (%3.1lf dB)\n", x, solution.delta, solution.cost, solution.cost_db);
        if (tracing(2)) trace_residual_moduli("EE= ", solution.residuals);
        return kOk;
    }

    std::vector<float> cost_curve(TeflModel const& model) const {
        MessageContext const context{"CostFunction", tracing(2)};
        if (sync_.found) {
            QX_TRACE(2, "Calculation of the cost function plot; the fault position is the only unknown.\n");
        } else {
            QX_TRACE(2,
                     "Calculation of the cost function plot; the fault position is varied; the other unknown "
                     "(delta=%lg) remains constant.\n",
                     sync_.delta);
        }
        QX_TRACE(3, "Tabulated cost as a function of the relative fault position:\nx\tK\n");
        // The length must stay kCostCurvePoints, because `report` indexes the curve up to that
        // count.
        std::vector<float> costs(kCostCurvePoints);
        for (std::size_t i = 0; i < costs.size(); ++i) {
            double const cost_db = cost_in_db(model.tefl_cost(curve_position(i), sync_.delta), line_.nominal_voltage);
            costs[i] = static_cast<float>(cost_db);
            QX_TRACE(3, "%lg\t%.10lg\n", curve_position(i), cost_db);
        }
        return costs;
    }

    // Carries the uncertainty of the inputs over to the position and, if it was fitted, the angle.
    // What was computed is stored even when the status reports a failure.
    Status estimate_errors(TeflSolution const& best, FlengResult& result) const {
        constexpr double kLumpedDeviation = 0.1;
        BudgetSettings settings{options_.ZWeight, kLumpedDeviation, on_a_line(best), std::nullopt};
        // Setting this variance marks the angle as given, not fitted. An unknown, negative
        // variance is entered as zero.
        if (sync_.found) settings.given_delta_variance = std::max(sync_.delta_variance, 0.0);
        // Builds a new model from the inputs passed in, so that changes to the line or phasors
        // reach the residuals; the section and the choice of modes stay those of the best
        // solution.
        auto const residuals = [&](FitInputs const& in) {
            TeflModel const model{in.line, in.ends, superimposed_, options_.TeflUseEarthMode, best.position.section};
            TeflResiduals const e = model.tefl_equations(in.x, in.delta);
            return std::vector<double>(e.begin(), e.end());
        };
        UnknownVariances variances;
        Status const status =
            compute_error_budget({line_, ends_, best.position.x, best.delta}, settings, residuals, variances);
        // The position is relative, so its deviation is scaled by the section length: a variance
        // of 0.0001 on 50 km gives 0.01 * 50 = 0.5 km.
        if (variances.x) {
            result.tolerance =
                static_cast<float>(std::sqrt(*variances.x) * line_.sections[best.position.section].length);
            QX_TRACE(1, "FaultPositionStd=%g (km) (estimated standard deviation of the estimated position)\n",
                     result.tolerance);
        }
        if (variances.delta) {
            result.sync_angle_deviation = static_cast<float>(std::sqrt(*variances.delta));
            QX_TRACE(1, "DeltaStd=%lg (rad) (estimated standard deviation of the synchronization angle)\n",
                     result.sync_angle_deviation);
        }
        return status;
    }

    ZepOptions const& options_;
    // Not const, because the hypotheses are tried by changing the section states in place.
    LineModel& line_;
    Synchronisation const& sync_;
    bool superimposed_ = false;
    PerEnd<EndMeasurement> ends_;  ///< The phasors that are fitted.
};

}  // namespace

// A kOk status with an empty result means that no hypothesis was acceptable. Conversely, a failed
// error estimate returns its status with the result already set.
Status zep_two_ended_fault_location(ZepOptions const& options, LineModel& line, Synchronisation const& sync,
                                    std::optional<FlengResult>& result) {
    MessageContext const context{"TEFL"};
    result.reset();
    if (Status const status = check_sections(line.sections); status != kOk) return status;

    TwoEndedLocator locator{options, line, sync};
    std::vector<TeflSolution> solutions;
    Status status = locator.fit_all_hypotheses(solutions);
    if (status != kOk) return status;
    tefl_select_solutions(options, line, solutions);

    MessageContext const best_context{"BestSolution"};
    if (solutions.empty()) {
        QX_TRACE(1, "Exists=0\nNO SOLUTION to the two-ended fault location problem\n");
    } else {
        QX_TRACE(1,
                 "Exists=1\nThe two-ended fault location problem has (at least) one acceptable solution as far as "
                 "residual costs are concerned.\n");
        TeflSolution& best = solutions.front();
        // The search has left the line in the last combination it tried. Without this step the
        // second point, the conductors and the distance would be computed for the wrong states.
        restore_section_states(line.sections, best.section_states);
        locator.resolve_ambiguity(best);
        status = locator.report(best, result.emplace());
    }
    trace_flush();
    return status;
}

}  // namespace qxeva
