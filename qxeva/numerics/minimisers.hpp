#pragma once

#include <span>

#include "numerics/function_ref.hpp"
#include "numerics/status_codes.hpp"

/// Unconstrained minimisation. The objectives are any callables and nothing is kept between calls, so a minimisation
/// may run inside the objective of another. Every method ends, also when the objective is NaN or infinite; the caller
/// checks that the value found is finite.
namespace qxeva {

using ScalarObjective = FunctionRef<double(double)>;
using Objective = FunctionRef<double(std::span<double const>)>;
/// Writes the gradient at a point into its second argument; returns 0 on success.
using Gradient = FunctionRef<int(std::span<double const>, std::span<double>)>;

/// The point has no coordinates.
inline constexpr int kMinNoDimensions = -1;
/// The gradient function failed.
inline constexpr int kMinGradientFailed = -2;

/// Three abscissae, b between a and c, with f(b) no greater than f(a) and f(c).
struct Bracket {
    double a, b, c;
    double fa, fb, fc;
};

struct ScalarMinimum {
    int status = 0;  ///< 0, or `kBrentNotConverged`; `x` is the best point in both cases.
    double x = 0.0;
    double value = 0.0;
    int iterations = 0;
};

struct Minimum {
    int status = 0;
    double value = 0.0;
    int effort = 0;  ///< Evaluations made; iterations for `min_conjugate_gradient`.
};

/// Searches downhill from `a` and `b`, by golden-section steps and parabolic extrapolation, for a bracket.
Bracket min_bracket(double a, double b, ScalarObjective f);

/// Brent's method between `a` and `c`, starting at `b`, to the relative `tolerance`, in at most 200 iterations.
ScalarMinimum min_brent(double a, double b, double c, ScalarObjective f, double tolerance);

/// `min_brent` for an objective that takes a point. There is no bracketing: the result stays within [a, c].
ScalarMinimum min_1d(Objective f, double start, double a, double c, double tolerance);

/// The downhill simplex of Nelder and Mead, from `x` and into `x`. `tolerance` bounds both the spread of the values,
/// relative to the starting value, and the absolute size of the simplex.
///
/// On convergence `x` is one of the vertices and the value is the mean over all of them. At the limit the status is
/// `kSimplexNotConverged`, with the lowest vertex and its own value.
Minimum min_simplex(Objective f, std::span<double> x, double tolerance, int max_evaluations);

/// Minimises along `direction` from `point`; moves the point there and scales the direction to the step taken.
/// Both stay as they are when the status is not 0.
Minimum min_line(Objective f, std::span<double> point, std::span<double> direction);

/// Tells the user that a minimiser has stopped at its limit.
void notify_minimiser_limit(char const* text);
using LimitNotice = FunctionRef<void(char const*)>;

/// Powell's direction-set method, from `x` and into `x`. Reaching the limit is no failure: it calls `at_limit`.
Minimum min_powell(Objective f, std::span<double> x, double tolerance, int max_evaluations,
                   LimitNotice at_limit = notify_minimiser_limit);

/// Conjugate gradients after Polak and Ribière, from `x` and into `x`. Reaching the limit is no failure.
Minimum min_conjugate_gradient(Objective f, Gradient gradient, std::span<double> x, double tolerance,
                               int max_iterations);

}  // namespace qxeva
