// A cost K is the mean square of the real and imaginary parts of a fit's residuals, in V² (peak).
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "frame/messages.hpp"
#include "numerics/minimisers.hpp"
#include "numerics/three_phase.hpp"

namespace qxeva {

/// The accuracy that every final fit asks of its minimiser.
inline constexpr double kFitTolerance = 1e-6;

/// Keeps the cost of a perfect fit finite in dB. NaN stays NaN.
constexpr double floored_cost(double cost) { return std::max(cost, 1e-10); }

/// The cost as a phase-to-phase RMS voltage, in dB of the nominal voltage.
double cost_in_db(double cost, double nominal_voltage);

/// Writes the real and the imaginary part of each value, one after the other.
void store_parts(CVec3 const& values, std::span<double, 6> parts);
/// The three values that such a list holds from pair `first` on.
CVec3 complex_triple(std::span<double const> parts, std::size_t first = 0);

double mean_square(std::span<double const> values);

/// The square of the weighted distance of `x` from [low, high].
constexpr double bound_penalty(double x, double low, double high, double weight) {
    return squared((x - std::clamp(x, low, high)) * weight);
}

/// Moves `x` into [low, high] and adds the penalty for the distance.
constexpr void clamp_with_penalty(double& x, double low, double high, double weight, double& penalty) {
    penalty += bound_penalty(x, low, high, weight);
    x = std::clamp(x, low, high);
}

/// The weight, in V, of a relative position that leaves its section.
constexpr double position_weight(double nominal_voltage) { return 10.0 * nominal_voltage; }

/// Brent's method over [0, 1], from `x` and into `x`.
Minimum min_on_unit_interval(Objective cost, double& x);

/// Drops a sorted list from its first solution that costs more than `limit` on, and traces those that do.
template <class Solution>
void cut_at_cost(std::vector<Solution>& solutions, double Solution::*cost_db, double limit, int trace_level) {
    auto const too_high = [=](Solution const& solution) { return solution.*cost_db > limit; };
    auto const first = std::ranges::find_if(solutions, too_high);
    if (first == solutions.end()) return;

    QX_TRACE(trace_level, "Solution(s) discarded, cost too high: ");
    for (Solution const& solution : solutions) {
        if (too_high(solution)) QX_TRACE(trace_level, "#%d ", solution.number);
    }
    QX_TRACE(trace_level, "\n");
    solutions.erase(first, solutions.end());
}

/// Turns the simplex's evaluation limit into a warning and `kOk`; passes on any other status.
Status tolerate_evaluation_limit(Status minimiser_status, MessageDetail detail = {});

/// Posts an error when the cost function and the evaluation of a solution disagree at the same point.
void check_costs_match(double of_cost_function, double of_solution, MessageDetail detail = {});

}  // namespace qxeva
