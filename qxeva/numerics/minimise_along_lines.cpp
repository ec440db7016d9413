/*
 * Minimises functions of several variables by a chain of minimisations along lines. A line search
 * treats the function as one of the step t, brackets and refines the minimum, then moves the
 * caller's point and scales the direction to the step made. Powell's method works from values
 * alone and improves its set of directions after each sweep. The conjugate-gradient method derives
 * each new direction from the slope and the direction before.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/angles.hpp"
#include "numerics/minimisers.hpp"
#include "platform/notices.hpp"

namespace qxeva {
namespace {

constexpr char const* kLimitReached = "Maximum number of iterations reached";

/// Line minimisations of one objective, with a count of its evaluations.
class LineSearch {
public:
    LineSearch(Objective f, std::size_t n) : f_{f}, trial_(n) {}

    int evaluations() const { return evaluations_; }

    double evaluate(std::span<double const> point) {
        ++evaluations_;
        return f_(point);
    }

    ScalarMinimum minimise(std::span<double> point, std::span<double> direction) {
        constexpr double kTolerance = 2e-4;
        // t = 0 is the current point, t = 1 the point one whole direction away.
        auto const along = [&](double t) {
            for (std::size_t j = 0; j < trial_.size(); ++j) trial_[j] = point[j] + t * direction[j];
            return evaluate(trial_);
        };
        Bracket const bracket = min_bracket(0.0, 1.0, along);
        ScalarMinimum const minimum = min_brent(bracket.a, bracket.b, bracket.c, along, kTolerance);
        // Leaves the point and the direction unchanged.
        if (minimum.status != 0) return minimum;

        for (std::size_t j = 0; j < trial_.size(); ++j) {
            // The direction is scaled first because the point moves by the scaled one: from 1
            // along 2 with t = 1.5, the direction becomes 3 and the point 4.
            direction[j] *= minimum.x;
            point[j] += direction[j];
        }
        return minimum;
    }

private:
    Objective f_;
    std::vector<double> trial_;
    int evaluations_ = 0;
};

/// Powell's test whether the net move of a sweep should replace the direction of largest decrease. It should not when
/// that direction gave little of the decrease, or when the function already curves up strongly along the move.
bool is_worth_a_direction(double before, double after, double extrapolated, double largest_decrease) {
    // With before 10, after 6, extrapolated 5 and largest decrease 3, 6 < 75 accepts the move.
    // With extrapolated 9 and largest decrease 1, 126 < 1 rejects it.
    return extrapolated < before &&
           2.0 * (before - 2.0 * after + extrapolated) * squared(before - after - largest_decrease) <
               largest_decrease * squared(before - extrapolated);
}

}  // namespace

void notify_minimiser_limit(char const* text) { platform::notify(text); }

Minimum min_line(Objective f, std::span<double> point, std::span<double> direction) {
    LineSearch search{f, point.size()};
    ScalarMinimum const minimum = search.minimise(point, direction);
    return {minimum.status, minimum.value, search.evaluations()};
}

Minimum min_powell(Objective f, std::span<double> x, double tolerance, int max_evaluations, LimitNotice at_limit) {
    std::size_t const n = x.size();
    if (n == 0) return {.status = kMinNoDimensions};

    std::vector<std::vector<double>> directions(n, std::vector<double>(n));
    for (std::size_t i = 0; i < n; ++i) directions[i][i] = 1.0;
    std::vector<double> sweep_start(x.begin(), x.end());
    std::vector<double> move(n);
    std::vector<double> extrapolated(n);

    LineSearch search{f, n};
    double value = search.evaluate(x);
    while (true) {
        double const start_value = value;
        double largest_decrease = 0.0;
        std::size_t steepest = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // A copy, because the line search rescales what it is given and the set should keep
            // its own vector.
            move = directions[i];
            double const before = value;
            value = search.minimise(x, move).value;
            if (std::abs(before - value) > largest_decrease) {
                largest_decrease = std::abs(before - value);
                steepest = i;
            }
        }
        // Relative test on the best single direction: at values near 100 and a tolerance of 1e-3,
        // a decrease of 0.1 or less ends the search.
        if (2.0 * largest_decrease <= tolerance * (std::abs(start_value) + std::abs(value))) break;
        // Checked only between sweeps, so the count can exceed the limit. The status is 0 here
        // too; `at_limit` tells the difference.
        if (search.evaluations() >= max_evaluations) {
            at_limit(kLimitReached);
            break;
        }

        for (std::size_t j = 0; j < n; ++j) {
            // The net move is made once more: from 1 to 4 extrapolates to 7. `sweep_start` is
            // overwritten last, since both lines read it.
            extrapolated[j] = 2.0 * x[j] - sweep_start[j];
            move[j] = x[j] - sweep_start[j];
            sweep_start[j] = x[j];
        }
        if (is_worth_a_direction(start_value, value, search.evaluate(extrapolated), largest_decrease)) {
            value = search.minimise(x, move).value;
            directions[steepest] = move;
        }
    }
    return {0, value, search.evaluations()};
}

Minimum min_conjugate_gradient(Objective f, Gradient gradient, std::span<double> x, double tolerance,
                               int max_iterations) {
    // Keeps the limit above zero where both values vanish and a purely relative test could hardly
    // pass.
    constexpr double kValueNearZero = 1e-10;
    std::size_t const n = x.size();
    if (n == 0) return {.status = kMinNoDimensions};

    double value = f(x);
    std::vector<double> slope(n);
    if (gradient(x, slope) != 0) return {kMinGradientFailed, value, 0};
    std::vector<double> direction(n);
    std::ranges::transform(slope, direction.begin(), [](double g) { return -g; });
    std::vector<double> previous_slope;
    std::vector<double> move;

    LineSearch search{f, n};
    for (int iteration = 1;; ++iteration) {
        double const before = value;
        // `direction` must stay unscaled for the update at the end of the loop, so the line search
        // gets a copy.
        move = direction;
        value = search.minimise(x, move).value;
        if (2.0 * std::abs(value - before) <= tolerance * (std::abs(value) + std::abs(before) + kValueNearZero)) {
            return {0, value, iteration};
        }
        if (iteration >= max_iterations) {
            notify_minimiser_limit(kLimitReached);
            return {0, value, iteration};
        }

        value = f(x);
        previous_slope = slope;
        if (gradient(x, slope) != 0) return {kMinGradientFailed, value, iteration};
        double previous_square = 0.0;
        double change = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            previous_square += squared(previous_slope[j]);
            change += (slope[j] - previous_slope[j]) * slope[j];
        }
        // Guards the division below.
        if (previous_square == 0.0) return {0, value, iteration + 1};
        // The Polak-Ribiere factor: a slope going from 2 to 1 gives (1 - 2) * 1 / 4 = -0.25. An
        // unchanged slope gives 0, which restarts along steepest descent.
        for (std::size_t j = 0; j < n; ++j) direction[j] = change / previous_square * direction[j] - slope[j];
    }
}

}  // namespace qxeva
