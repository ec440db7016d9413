/*
 * Filters, orders and cuts the list of fitted hypotheses, and writes their settings and results to
 * the trace. The selection works in place on the caller's vector: unacceptable fits go first, the
 * rest are sorted pairwise, and the cut is then measured from the one that came out in front. The
 * trace functions only read what they are given; the report of a single fit and that of the best
 * one share the same parameter printer, which shows just the quantities that were fitted.
 */
#include "fault_location/single_ended_solution.hpp"

#include <cmath>

#include "elements/components.hpp"
#include "fault_location/costs.hpp"
#include "fault_location/phasor_trace.hpp"

namespace qxeva {
namespace {

// These tables are indexed by the numeric value of an enum, so their order has to follow the
// enumerators.
constexpr std::array kMethodNames{
    "0: R,Ifr,Ifi, 2 voltage equations", "1: R,If, 1 voltage equation", "2: Ifr,Ifi, 1 reactive power equation",
    "3: R, 2 voltage equations (in-phase infeed)", "4: 1 reactive power equation (in-phase infeed)"};
constexpr std::array kStrengthNames{"Unknown", "Very weak", "Weak", "Medium", "Strong", "Very strong"};
constexpr std::array kZeroSequenceNames{"Unknown", "Lines", "Weak transformer", "Strong transformer"};
constexpr std::array kCouplingNames{"Unknown", "None", "Another line"};
constexpr std::array kDefinitionNames{"Unknown", "Certainly closed", "Certainly open"};
constexpr std::array kBreakerNames{"CCC", "OOO", "OCC", "COC", "CCO"};

template <class Enum>
char const* name_in(std::span<char const* const> names, Enum value) {
    // A negative value turns into a huge index here, so it ends as "?" just like one beyond the
    // table.
    auto const index = static_cast<std::size_t>(value);
    return index < names.size() ? names[index] : "?";
}

// The fault type is compared first: a fit whose currents point to other conductors than its
// hypothesis assumed is dropped however low its cost. The finiteness test then rejects NaN as well
// as both infinities, which the comparison alone would not do for minus infinity.
bool is_acceptable(SeflSolution const& solution, double acceptance_cost) {
    if (ZepFaultType const found = fault_type_of_mask(solution.conductors.mask); found != solution.problem.fault_type) {
        QX_TRACE(2, "Solution #%d discarded: fault type does not match (%s.NE.%s)\n", solution.number,
                 zep_fault_type_name(found), zep_fault_type_name(solution.problem.fault_type));
        return false;
    }
    if (std::isfinite(solution.total_cost_db) && solution.total_cost_db <= acceptance_cost) return true;
    QX_TRACE(2, "Solution #%d discarded: absolute cost is too high (%g.GT.%g)\n", solution.number,
             solution.total_cost_db, acceptance_cost);
    return false;
}

/// The standard sorts need a transitive order.
void insertion_sort(std::vector<SeflSolution>& solutions) {
    // Each solution moves up until it meets one that it does not go before. This ends for a cyclic
    // order too, and neighbours are then in the right order, but distant pairs need not be, and
    // the result can depend on the order of the input.
    for (std::size_t next = 1; next < solutions.size(); ++next) {
        for (std::size_t i = next; i > 0 && sefl_compare_solutions(solutions[i], solutions[i - 1]); --i) {
            std::swap(solutions[i], solutions[i - 1]);
        }
    }
}

void sefl_print_parameters(SeflProblem const& problem, SeflParameters const& parameters) {
    trace_printf(problem.position_unknown, "x_rel=%lg\n", parameters.x);
    trace_printf(problem.fits_rp(), "RP=%lg\n", parameters.rp);
    trace_printf(problem.fits_rg(), "RG=%lg\n", parameters.rg);
    // The in-phase methods have no fitted currents, so nothing is printed for them here.
    for (std::size_t k = 0; fits_currents(problem.method) && k < problem.current_count(); ++k) {
        Complex const& current = parameters.currents[k];
        // A fitted magnitude has no angle of its own, so only its size is shown.
        if (problem.method == SeflMethod::kResistanceAndMagnitudes) {
            trace_printf(true, "IF%zu=%lg A eff\n", k + 1, rms_of(current));
        } else {
            trace_printf(true, "IF%zu=%lg A eff | %4.2lf\260\n", k + 1, rms_of(current), degrees_of(current));
        }
    }
    trace_printf(problem.fits_er(), "ER=%lg kV eff | %4.2lf\260\n", in_kilo_rms(parameters.er).abs(),
                 degrees_of(parameters.er));
    trace_text(true, "\n");
}

}  // namespace

bool sefl_compare_solutions(SeflSolution const& a, SeflSolution const& b) {
    constexpr double kSimilarCostDb = 20.0;
    // Costs of 0, 15 and 30 dB with one, two and three conductors form a cycle: the second beats
    // the first and the third beats the second, both by conductors at 15 dB apart, yet the first
    // beats the third, because 30 dB is no longer similar and the cost decides.
    if (std::abs(a.total_cost_db - b.total_cost_db) < kSimilarCostDb && a.conductors.count() != b.conductors.count()) {
        return a.conductors.count() > b.conductors.count();
    }
    return a.total_cost_db < b.total_cost_db;
}

void sefl_select_solutions(ZepOptions const& options, std::vector<SeflSolution>& solutions) {
    constexpr double kAlwaysKeptBelowAcceptanceDb = 40.0;
    // This has to come before the sort, since a NaN cost would make the comparisons meaningless
    // and a rejected fit in front would set the limit for the others.
    std::erase_if(solutions, [&](SeflSolution const& s) { return !is_acceptable(s, options.SeflAcceptanceCost); });
    insertion_sort(solutions);
    if (!solutions.empty()) {
        // The larger bound wins. With an acceptance cost of 100 dB and a margin of 10 dB, a best
        // fit at 30 dB gives max(60, 40) = 60, and one at 70 dB gives max(60, 80) = 80. A limit
        // above the acceptance cost lets nothing back in, as those fits are already gone. The
        // front element is the preferred fit and not necessarily the cheapest.
        double const limit = std::max(options.SeflAcceptanceCost - kAlwaysKeptBelowAcceptanceDb,
                                      solutions.front().total_cost_db + options.AcceptanceCostMargin);
        cut_at_cost(solutions, &SeflSolution::total_cost_db, limit, 2);
    }
    QX_TRACE(2, solutions.empty() ? "Sorted acceptable solutions:\nNONE\n" : "Sorted acceptable solutions:\n");
    for (SeflSolution const& s : solutions) {
        QX_TRACE(2, "  #%d: %s, nb_faulted=%d, Kt=%3.1lf dB (K=%3.1lf dB)\n", s.number,
                 zep_fault_type_name(s.problem.fault_type), s.conductors.count(), s.total_cost_db, s.cost_db);
    }
}

void trace_sefl_configuration(SeflMethod method, SeflAssumptions const& assumptions) {
    RemoteEndModel const& remote = assumptions.remote_end;
    trace_printf(true, "Method=%d (%s)\nSEFL configuration options:\n", static_cast<int>(method),
                 name_in(kMethodNames, method));
    // The graded names describe the source only under a fuzzy specification, so they are left out
    // when its data were given.
    if (remote.specification == RemoteSpecification::kFuzzy) {
        trace_printf(true, "Fuzzy specification of remote-end source:\nZR: %s, ZR0: %s, YSR: %s\n",
                     name_in(kStrengthNames, remote.source_strength),
                     name_in(kZeroSequenceNames, remote.zero_sequence_source),
                     name_in(kCouplingNames, remote.coupling_kind));
    } else {
        trace_text(true, "Specified remote-end source data:\n");
    }
    trace_printf(true, "Remote-end CB: %s, May open 1-pole: %s\n", name_in(kDefinitionNames, assumptions.remote_cb),
                 remote.may_open_one_pole ? "Yes" : "No");
    if (assumptions.fault_type) {
        trace_printf(true, "Possible fault types: Specified (%s)\n", zep_fault_type_name(*assumptions.fault_type));
    } else {
        trace_text(true, "Possible fault types: Any short circuit\n");
    }
}

void trace_sefl_hypothesis(char const* key, SeflSolution const& solution, LineModel const& line) {
    SeflProblem const& problem = solution.problem;
    // The text ends without a line break, so the caller has to supply one; sections are counted
    // from 0 in the code and from 1 in the trace.
    trace_printf(true,
                 "%s=#%d\nRemoteCircuitBreakerStatus=%s\nFaultType=%s\nCT=%s\nStatusOfSections=%s\n"
                 "FaultedSectionNumber=%zu",
                 key, solution.number, name_in(kBreakerNames, problem.remote_cb),
                 zep_fault_type_name(problem.fault_type), ct_orientation_name(line.ct_orientation[kSendingEnd]),
                 section_states_text(line.sections).c_str(), problem.position.section + 1);
}

void trace_sefl_fit(SeflSolution const& solution, int evaluations, double penalty, std::span<double const> residuals) {
    trace_printf(true,
                 "Iterations=%d\nK=%lg V2 (%3.1lf dB)\nKconstr=%lg V2\nKtopo=%lg V2\nKt=%3.1lf dB\nEE= ", evaluations,
                 solution.cost, solution.cost_db, penalty, solution.topology_cost, solution.total_cost_db);
    // The residual of the reactive power is the only one without a partner.
    std::size_t const singles = residuals.size() % 2;
    if (singles != 0) trace_printf(true, "%4.2lf ", std::abs(residuals.front()));
    trace_residual_moduli("", residuals.subspan(singles));
    sefl_print_parameters(solution.problem, solution.parameters);
    trace_flush();
}

void trace_sefl_best(SeflSolution const& best, LineModel const& line) {
    trace_sefl_hypothesis("BestSolutionNumber", best, line);
    // The leading line break closes the last line of the hypothesis text.
    trace_printf(true, "\nK=%lg V2 (%3.1lf dB)\nKt=%3.1lf dB\n", best.cost, best.cost_db, best.total_cost_db);
    sefl_print_parameters(best.problem, best.parameters);
    trace_fault_position(line.distance_to(best.problem.position.section, best.parameters.x), line.total_length());
    trace_phasor_table("   * At the fault point     * At the remote end      *\n", best.fault, best.remote);
    // The flag is set for the in-phase methods, those that fit no fault currents.
    print_fault_type(best.conductors, !fits_currents(best.problem.method));
}

}  // namespace qxeva
