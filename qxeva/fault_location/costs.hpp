// A cost K is the mean square of the real and imaginary parts of a fit's residuals, in V² (peak).
#pragma once

#include <algorithm>
#include <span>

#include "frame/messages.hpp"
#include "numerics/angles.hpp"

namespace qxeva {

/// The accuracy that every final fit asks of its minimiser.
inline constexpr double kFitTolerance = 1e-6;

/// Keeps the cost of a perfect fit finite in dB. NaN stays NaN.
constexpr double floored_cost(double cost) { return std::max(cost, 1e-10); }

/// The cost as a phase-to-phase RMS voltage, in dB of the nominal voltage.
double cost_in_db(double cost, double nominal_voltage);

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

/// Turns the simplex's evaluation limit into a warning and `kOk`; passes on any other status.
Status tolerate_evaluation_limit(Status minimiser_status, MessageDetail detail = {});

/// Posts an error when the cost function and the evaluation of a solution disagree at the same point.
void check_costs_match(double of_cost_function, double of_solution, MessageDetail detail = {});

}  // namespace qxeva
