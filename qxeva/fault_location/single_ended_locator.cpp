/*
 * Tries one hypothesis after another, each made of a remote breaker state, a fault type, the
 * section states and the section with the fault, and reports the one that heads the list after
 * selection. SingleEndedLocator prepares the remote network once, walks through the hypotheses and
 * gives each its own SeflFit, which minimises the cost from SeflModel over the unknowns. The
 * section states live in the shared LineModel and change during the walk, so each solution keeps a
 * copy, and the winner's copy is put back before its result is described.
 */
#include "fault_location/single_ended_locator.hpp"

#include "fault_location/costs.hpp"
#include "fault_location/phasor_trace.hpp"
#include "fault_location/single_ended_model.hpp"
#include "fault_location/single_ended_solution.hpp"
#include "fault_location/status_codes.hpp"
#include "frame/strings.hpp"

namespace qxeva {
namespace {

constexpr char const* kInternalError = "Internal error of the single-ended locator";

/// A stiff reactive-power equation makes a narrow valley, so a short pass with a soft one finds the way into it first.
constexpr double kSoftSfWeight = 1.0;
// With 20 against the soft 1, the same reactive power counts 400 times as much in the squared
// cost. Final and tabulated costs both use this weight, which keeps them comparable.
constexpr double kSfWeight = 20.0;

std::vector<ZepFaultType> fault_types_to_try(std::optional<ZepFaultType> specified, bool earth_possible) {
    using enum ZepFaultType;
    if (specified) {
        if (fault_type_mask(*specified) != PhaseMask::kNone) return {*specified};
        msg_text(MsgLevel::kFatal, kInternalError, "Unrecognized possible_fault_types");
    }
    // Without earth current, six of the ten types drop out, which shortens the walk for every
    // breaker state.
    if (earth_possible) return {kAG, kBG, kCG, kAB, kBC, kCA, kABG, kBCG, kCAG, kABCG};
    return {kAB, kBC, kCA, kABCG};
}

std::vector<RemoteCbState> breaker_states_to_try(SeflAssumptions const& assumptions, SeflMethod method) {
    using enum RemoteCbState;
    switch (assumptions.remote_cb) {
        case RemoteCbDefinition::kCertainlyClosed: return {kCCC};
        case RemoteCbDefinition::kCertainlyOpen: return {kOOO};
        case RemoteCbDefinition::kUnknown:
            // A single open pole enters the equations of the remote end, which are set up only
            // when the currents are fitted. With the other methods these three states could not be
            // told from a closed breaker.
            if (assumptions.remote_end.may_open_one_pole && fits_currents(method))
                return {kCCC, kOOO, kOCC, kCOC, kCCO};
            return {kCCC, kOOO};
    }
    msg_text(MsgLevel::kFatal, kInternalError, "Unrecognized rCB definition");
    return {kCCC};
}

/// A single pole opens only for an earth fault of its own phase.
bool breaker_suits_fault(RemoteCbState breaker, ZepFaultType type) {
    // With pole A open, kAG passes, while kBG, kAB and kABG are rejected because their masks
    // differ from phase A plus earth.
    return !has_one_open_pole(breaker) || fault_type_mask(type) == (phase_bit(open_pole(breaker)) | PhaseMask::kEarth);
}

/// The minimisation of one hypothesis.
class SeflFit {
public:
    SeflFit(LineModel const& line, SeflSetup const& setup, SeflProblem const& problem)
        : problem_{problem}, nominal_voltage_{line.nominal_voltage}, model_{line, setup, problem} {}

    SeflModel const& model() const { return model_; }
    /// Of the last evaluation.
    SeflParameters const& parameters() const { return parameters_; }
    /// The last error of any evaluation.
    Status error() const { return error_; }

    // Unpacks into `parameters_`, which the equations then clamp in place, so afterwards they hold
    // values within the bounds and not the raw unknowns. A failing evaluation returns HUGE_VAL,
    // which turns the minimiser away from that point, and leaves its status in `error_`.
    double sefl_cost(std::span<double const> unknowns, double sf_weight = kSfWeight) {
        Status status = sefl_unpack_unknowns(problem_, nominal_voltage_, unknowns, parameters_);
        if (status == kOk) status = model_.sefl_equations(parameters_, sf_weight);
        if (status == kOk) return model_.evaluation().cost();
        error_ = status;
        return HUGE_VAL;
    }

    // The starting point comes in through `unknowns`, and the point found goes out through it.
    Minimum minimise(ZepMinimization minimiser, std::span<double> unknowns) {
        auto const cost = [this](std::span<double const> u, double sf_weight) { return sefl_cost(u, sf_weight); };
        if (unknowns.empty()) return {.status = kNoUnknownToFit};
        // A lone unknown is searched on the interval from 0 to 1, so it has to be a quantity with
        // that range, such as the relative position. Brent's search serves here whichever
        // minimiser the options name.
        if (unknowns.size() == 1) {
            QX_TRACE(2, "MinimizationMethod=Brent\n");
            return min_on_unit_interval([&](std::span<double const> u) { return cost(u, kSfWeight); }, unknowns[0]);
        }
        if (minimiser != ZepMinimization::kSimplex && minimiser != ZepMinimization::kPowell) {
            return {.status = kUnknownMinimisationMethod};
        }
        QX_TRACE(2, "MinimizationMethod=%s (%zu unknowns)\n",
                 minimiser == ZepMinimization::kSimplex ? "Simplex" : "Powell", unknowns.size());
        return minimise_in_passes(minimiser, cost, unknowns);
    }

    /// Traces the lowest cost at evenly spaced positions, going on from the solution's `unknowns`.
    void tabulate_cost(std::vector<double> unknowns) {
        constexpr int kSteps = 20;
        MessageContext const context{"CostFunction"};
        trace_printf(true, "Tabulated cost as a function of the relative fault position:\nSf_weight=%lg\n", kSfWeight);
        trace_text(true, "x\tK\tU2\tU3\tU4\n");

        std::vector<double> others(unknowns.begin() + 1, unknowns.end());
        auto const sefl_cost_at_position = [&](std::span<double const> u, double sf_weight) {
            // The inner fit sees only the other unknowns. They are put behind the fixed position
            // to make up the full vector that sefl_cost unpacks.
            std::ranges::copy(u, unknowns.begin() + 1);
            return sefl_cost(unknowns, sf_weight);
        };
        // A problem with fewer than three other unknowns still fills all columns of the table,
        // with zeros.
        auto const other = [&others](std::size_t k) { return k < others.size() ? others[k] : 0.0; };
        // Both ends are included, which gives 21 rows at 0, 0.05, 0.1 and so on up to 1. Each fit
        // starts from the optimum of the row before, as `others` is updated in place.
        for (int step = 0; step <= kSteps; ++step) {
            unknowns[0] = static_cast<double>(step) / kSteps;
            minimise_in_passes(ZepMinimization::kSimplex, sefl_cost_at_position, others);
            trace_printf(true, "%lg\t%.10lg\t%.8lg\t%.8lg\t%.8lg\n", unknowns[0],
                         cost_in_db(sefl_cost_at_position(others, kSfWeight), nominal_voltage_), other(0), other(1),
                         other(2));
        }
    }

private:
    using WeightedCost = FunctionRef<double(std::span<double const>, double)>;

    // The passes share `unknowns`, so the second one starts where the first one stopped.
    Minimum minimise_in_passes(ZepMinimization minimiser, WeightedCost cost, std::span<double> unknowns) const {
        constexpr int kSoftPassEvaluations = 40;
        bool const simplex = minimiser == ZepMinimization::kSimplex;
        double const soft_pass_tolerance = simplex ? 0.001 : 0.0001;
        int const max_evaluations = simplex ? 3000 : 2000;

        auto const pass = [&](double sf_weight, double tolerance, int limit) {
            auto const objective = [&](std::span<double const> u) { return cost(u, sf_weight); };
            auto const at_limit = [](char const* text) { QX_TRACE(2, "%s\n", text); };
            return simplex ? min_simplex(objective, unknowns, tolerance, limit)
                           : min_powell(objective, unknowns, tolerance, limit, at_limit);
        };
        if (problem_.method == SeflMethod::kReactivePowerAndCurrents) {
            // The status is dropped on purpose: 40 evaluations will often run out before the
            // tolerance is met, and the pass only has to improve the starting point. The status
            // and effort that count are those of the full pass.
            pass(kSoftSfWeight, soft_pass_tolerance, kSoftPassEvaluations);
        }
        return pass(kSfWeight, kFitTolerance, max_evaluations);
    }

    SeflProblem problem_;
    double nominal_voltage_;
    SeflModel model_;
    SeflParameters parameters_;
    // Never reset by a later success, so one failed evaluation anywhere in a minimisation still
    // shows when it is over.
    Status error_ = kOk;
};

// Holds the line by mutable reference because the walk switches its section states in place. The
// methods that fit and describe a hypothesis are const and only read them.
class SingleEndedLocator {
public:
    // A method number outside 0 to 4 is clamped before the cast, so 7 becomes method 4.
    // Superposition needs prefault phasors of the sending end; without them the fault period is
    // used alone.
    SingleEndedLocator(ZepOptions const& options, LineModel& line, SeflAssumptions& assumptions)
        : options_{options},
          line_{line},
          assumptions_{assumptions},
          method_{static_cast<SeflMethod>(std::clamp(options.SeflMethod, 0, 4))},
          superimposed_{line.has(kSendingEnd, kPrefaultPeriod)} {
        if (tracing(2)) trace_sefl_configuration(method_, assumptions);
        trace_text(tracing(1), superimposed_ ? "Using superimposed components.\n"
                                             : "Superimposed components are not applicable.\n");
        if (superimposed_ && tracing(2)) {
            trace_thevenin_source(kSendingEnd, line.phasors(kSendingEnd, kPrefaultPeriod),
                                  line.superimposed(kSendingEnd).phasors, 0.0, line.nominal_voltage);
        }
        // Must come before the line impedance is computed, since that depends on the present state
        // of the sections.
        reset_hypothesis(line);
        LineImpedance const impedance = sefl_line_impedance(line);
        // Fills in the source impedances of a fuzzy model, which the admittance matrix in the next
        // statement is built from. Both derivations write into the caller's assumptions.
        sefl_remote_source_model(line.nominal_voltage, impedance, assumptions.remote_end);
        setup_ = {options.ZWeight, sefl_remote_source_admittance(assumptions.remote_end),
                  sefl_coupling_admittance(impedance, assumptions.remote_end)};
    }

    // The first failing hypothesis ends the whole walk and its status is returned; solutions found
    // until then stay in the list.
    Status fit_all_hypotheses(std::vector<SeflSolution>& solutions) {
        std::vector<ZepFaultType> const types = fault_types_to_try(assumptions_.fault_type, earth_fault_possible());
        for (RemoteCbState const breaker : breaker_states_to_try(assumptions_, method_)) {
            for (ZepFaultType const type : types) {
                if (!breaker_suits_fault(breaker, type)) continue;
                if (Status const status = fit_along_line(breaker, type, solutions); status != kOk) return status;
            }
        }
        return kOk;
    }

private:
    bool earth_fault_possible() const {
        constexpr double kSmallestEarthCurrent = 100.0;
        CVec3 const currents =
            superimposed_ ? line_.superimposed(kSendingEnd).phasors.i : line_.phasors(kSendingEnd, kFaultPeriod).i;
        // The sum of the phase currents is what returns through earth. Currents of 400, -350 and 0
        // sum to 50 and rule earth faults out, while 400, -100 and 0 leave 300 and admit them.
        return CVec3Sum(currents).abs() > kSmallestEarthCurrent;
    }

    Status fit_along_line(RemoteCbState breaker, ZepFaultType type, std::vector<SeflSolution>& solutions) {
        // With a pole open, the network is not the one of the prefault period.
        bool const superimposed = superimposed_ && !has_one_open_pole(breaker);
        // The body runs at least once, with the states the sections have on entry. The fault
        // positions are listed anew in each round because they are taken from the sections as they
        // now stand.
        do {
            for (FaultPosition const position : fault_positions(line_.sections)) {
                SeflSolution solution;
                // Numbers follow the solutions kept, so a skipped hypothesis leaves no gap: after
                // three kept solutions the next is 4.
                solution.number = static_cast<int>(solutions.size()) + 1;
                solution.problem = {method_,      type,   position, line_.sections[position.section].is_line(),
                                    superimposed, breaker};
                // With more unknowns than equations any position would fit perfectly.
                if (solution.problem.unknown_count() > solution.problem.residual_count()) continue;
                if (Status const status = fit_hypothesis(solution); status != kOk) return status;
                solutions.push_back(std::move(solution));
            }
        } while (next_section_states(line_.sections, fault_type_mask(type)));
        return kOk;
    }

    Status fit_hypothesis(SeflSolution& solution) const {
        SeflProblem const& problem = solution.problem;
        std::string const name = str_printf("Solution%d", solution.number);
        MessageContext const context{name};
        if (tracing(2)) {
            trace_sefl_hypothesis("SolutionNumber", solution, line_);
            trace_printf(true, "%s\n", side_text(line_.sections, problem.position));
            trace_text(superimposed_ && !problem.superimposed, "Warning: superposition disabled, CB is open 1-pole!\n");
        }

        SeflFit fit{line_, setup_, problem};
        std::vector<double> unknowns = sefl_pack_unknowns(problem, sefl_initial_parameters(problem, line_));
        Minimum const minimum = fit.minimise(options_.MinimizationMethod, unknowns);
        if (Status const status = tolerate_evaluation_limit(minimum.status, name); status != kOk) return status;
        // A minimiser need not end on its best point. This evaluation at the best unknowns brings
        // the model and the parameters to that point, which describe then reads.
        solution.cost = fit.sefl_cost(unknowns);
        if (fit.error() != kOk) return fit.error();
        // Has to precede the tabulation, whose evaluations overwrite the state of the fit.
        describe(fit, minimum.effort, solution);

        if (options_.PlotCostFunction && problem.position_unknown && tracing(2)) fit.tabulate_cost(unknowns);
        trace_flush();
        return kOk;
    }

    /// From the fit's last evaluation.
    void describe(SeflFit const& fit, int evaluations, SeflSolution& solution) const {
        SeflEvaluation const& state = fit.model().evaluation();
        // The next round of the walk changes the sections, so the states this solution was fitted
        // with are copied now.
        solution.section_states = section_states_of(line_.sections);
        solution.parameters = fit.parameters();
        solution.fault = {state.at_fault[kFaultPeriod].v, state.fault_currents};
        // The walk counts current as leaving the line at the remote end; the sign is turned to
        // give the current that enters there.
        solution.remote = {state.at_remote_end[kFaultPeriod].v, -state.at_remote_end[kFaultPeriod].i};
        solution.topology_cost = fit.model().topology_cost();
        solution.cost_db = cost_in_db(solution.cost, line_.nominal_voltage);
        // The topology cost is added after the fit and has no influence on the fitted position,
        // only on how the solution compares with others.
        solution.total_cost_db = cost_in_db(solution.cost + solution.topology_cost, line_.nominal_voltage);
        if (tracing(2)) trace_sefl_fit(solution, evaluations, state.penalty, state.residuals());

        solution.conductors = sefl_solution_phase_selection(solution.fault, line_);
        if (tracing(2)) {
            trace_text(true, "  ");
            print_fault_type(solution.conductors, !fits_currents(method_));
        }
    }

    ZepOptions const& options_;
    LineModel& line_;
    SeflAssumptions const& assumptions_;
    SeflMethod method_;
    bool superimposed_;
    SeflSetup setup_;
};

/// A fit that ends at an end of the line found no point of it that explains the measurement; the position alone does
/// not tell which end the fault lies beyond, since a fit can settle at the near end with a large resistance for a
/// fault far beyond the far end. The reactance of the faulted loop tells: beyond the far end, behind the near end, or
/// within the line, as for a fault at the station, which is no held location.
void hold_at_the_end_beyond(LineModel const& line, SeflSolution const& best, FlengResult& result) {
    result.held_at = reach_line_end(line, best.conductors.mask, result);
    // Nothing needs correcting when the fault lies at no end, or when the fit has already settled
    // at the end that the reactance points to.
    if (result.held_at == HeldAt::kNowhere || result.held_at == result.line_end) return;
    // The resistance and current were fitted at the other end and tell nothing of this one.
    bool const far = result.held_at == HeldAt::kRemoteEnd;
    // Describes the fault afresh at the outermost point of that end: position 1 of the last
    // section, or position 0 of the first.
    describe_fault(line, far ? line.sections.size() - 1 : 0, far ? 1.0 : 0.0, best.conductors, result);
    result.line_end = result.held_at;
    result.fault_resistance_est = kNotEstimated;
    result.fault_current_rms = kNotEstimated;
}

FlengResult result_of(SeflSolution const& best, LineModel const& line) {
    FlengResult result;
    describe_fault(line, best.problem.position.section, best.parameters.x, best.conductors, result);
    // Needs the result already described at the fitted position, as it compares the line end found
    // there with the one the reactance gives.
    hold_at_the_end_beyond(line, best, result);
    result.method = FlengMethod::kSingleEnded;
    result.final_cost = static_cast<float>(best.total_cost_db);
    result.remote_breaker_status = best.problem.remote_cb;
    return result;
}

}  // namespace

Status zep_single_ended_fault_location(ZepOptions const& options, LineModel& line, SeflAssumptions& assumptions,
                                       std::optional<FlengResult>& result) {
    MessageContext const context{"SEFL"};
    // Cleared first, so that a caller finds no stale result after an early return.
    result.reset();
    if (Status const status = check_sections(line.sections); status != kOk) return status;

    std::vector<SeflSolution> solutions;
    Status const status = SingleEndedLocator{options, line, assumptions}.fit_all_hypotheses(solutions);
    if (status != kOk) return status;
    sefl_select_solutions(options, solutions);

    MessageContext const best_context{"BestSolution"};
    // Finding no acceptable solution is not an error: the status is kOk and `result` stays empty.
    if (solutions.empty()) {
        QX_TRACE(1, "Exists=0\nNO SOLUTION to the single-ended fault location problem\n");
    } else {
        QX_TRACE(1, "Exists=1\nThe single-ended fault location problem has (at least) one acceptable solution\n");
        // The walk has left the sections in other states than the winner's. They must be restored
        // before result_of and the trace, which read the line.
        restore_section_states(line.sections, solutions.front().section_states);
        result = result_of(solutions.front(), line);
        if (tracing(1)) trace_sefl_best(solutions.front(), line);
    }
    trace_flush();
    return kOk;
}

}  // namespace qxeva
