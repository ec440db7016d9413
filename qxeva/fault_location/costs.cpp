/*
 * Converts between complex residuals and flat lists of real numbers, rates fits by cost, and wraps
 * the minimiser's results and status for the fits.
 */
#include "fault_location/costs.hpp"

#include <cmath>
#include <numeric>

#include "numerics/status_codes.hpp"

namespace qxeva {

double cost_in_db(double cost, double nominal_voltage) {
    // A cost of 6 V² gives sqrt(9) = 3 V, which is -60 dB of 3000 V.
    return 20.0 * std::log10(std::sqrt(1.5 * floored_cost(cost)) / nominal_voltage);
}

void store_parts(CVec3 const& values, std::span<double, 6> parts) {
    for (std::size_t k = 0; k < 3; ++k) {
        parts[2 * k] = values[k].re;
        parts[2 * k + 1] = values[k].im;
    }
}

CVec3 complex_triple(std::span<double const> parts, std::size_t first) {
    // `first` counts pairs, not numbers: 1 starts at `parts[2]`, and the list must hold 2 * (first
    // + 3) numbers.
    auto const pair = [&](std::size_t k) { return Complex{parts[2 * (first + k)], parts[2 * (first + k) + 1]}; };
    return {pair(0), pair(1), pair(2)};
}

double mean_square(std::span<double const> values) {
    // An empty list gives 0 / 0, which is NaN.
    return std::inner_product(values.begin(), values.end(), values.begin(), 0.0) / static_cast<double>(values.size());
}

Minimum min_on_unit_interval(Objective cost, double& x) {
    ScalarMinimum const minimum = min_1d(cost, x, 0.0, 1.0, kFitTolerance);
    // Written whatever the status says, so the starting value is lost.
    x = minimum.x;
    return {minimum.status, minimum.value, minimum.iterations};
}

Status tolerate_evaluation_limit(Status minimiser_status, MessageDetail detail) {
    if (minimiser_status != kSimplexNotConverged) return minimiser_status;
    msg_text(MsgLevel::kWarning, "Maximum number of iterations reached in the minimization", detail);
    return kOk;
}

void check_costs_match(double of_cost_function, double of_solution, MessageDetail detail) {
    constexpr double kRelativeDifference = 0.0001;
    // The tolerance follows the first cost: 100 V² allows 0.01 V². A NaN compares false and posts
    // nothing.
    if (std::abs(of_cost_function - of_solution) > kRelativeDifference * of_cost_function) {
        msg_text(MsgLevel::kError, "Internal error: K does not match!", detail);
    }
}

}  // namespace qxeva
