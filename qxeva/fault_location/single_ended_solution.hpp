// The fitted hypotheses of the single-ended locator: their choice and their trace.
#pragma once

#include <span>
#include <vector>

#include "fault_location/faulted_conductors.hpp"
#include "fault_location/single_ended_locator.hpp"
#include "fault_location/single_ended_problem.hpp"

namespace qxeva {

struct SeflSolution {
    int number = 0;  ///< From 1.
    SectionStates section_states;
    SeflProblem problem;
    SeflParameters parameters;
    LineState fault;   ///< The voltages at the fault and the currents into it.
    LineState remote;  ///< The currents flow into the line.
    FaultedConductors conductors;
    double cost = 0;
    double cost_db = 0;
    double topology_cost = 0;
    double total_cost_db = 0;  ///< Of both costs together; solutions are judged by it.
};

/// Whether `a` goes before `b`. Among fits of similar cost the one with more conductors wins. This is not transitive.
bool sefl_compare_solutions(SeflSolution const& a, SeflSolution const& b);

/// Leaves the acceptable solutions, the best one first.
void sefl_select_solutions(ZepOptions const& options, std::vector<SeflSolution>& solutions);

// These write without looking at the debug level.

void trace_sefl_configuration(SeflMethod method, SeflAssumptions const& assumptions);
/// The hypothesis after "<key>=#<number>", up to the number of the faulted section.
void trace_sefl_hypothesis(char const* key, SeflSolution const& solution, LineModel const& line);
void trace_sefl_fit(SeflSolution const& solution, int evaluations, double penalty, std::span<double const> residuals);
void trace_sefl_best(SeflSolution const& best, LineModel const& line);

}  // namespace qxeva
