/*
 * Puts the one-dimensional searches and the simplex, Powell and conjugate-gradient methods to work
 * on functions with known minima, then on costs that have none. The multidimensional methods move
 * the caller's point in place and return value, status and effort, so each run needs its own copy
 * of the start.
 */
#include "numerics/minimisers.hpp"

#include <array>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "numerics/angles.hpp"

namespace qxeva {
namespace {

using Point = std::span<double const>;

// The added 1 makes the lowest value 1 instead of 0; it lies at (1, 1).
double rosenbrock(Point p) { return 1.0 + 100.0 * squared(p[1] - squared(p[0])) + squared(1.0 - p[0]); }

int rosenbrock_gradient(Point p, std::span<double> slope) {
    // slope[1] must be set first, because slope[0] is computed from it.
    slope[1] = 200.0 * (p[1] - squared(p[0]));
    slope[0] = -2.0 * p[0] * slope[1] - 2.0 * (1.0 - p[0]);
    return 0;
}

TEST(Minimisers, BracketJumpsToTheVertexOfAParabola) {
    // The first golden step goes to 1 + 1.618 = 2.618. The parabola through the three points has
    // its vertex at 10, and a further golden step, 10 + 1.618 * 7.382, closes the bracket at
    // 21.94.
    Bracket const bracket = min_bracket(0.0, 1.0, [](double x) { return squared(x - 10.0); });
    EXPECT_NEAR(bracket.a, 2.618034, 1e-9);
    EXPECT_NEAR(bracket.b, 10.0, 1e-9);
    EXPECT_NEAR(bracket.c, 21.94, 0.01);
}

TEST(Minimisers, BrentFindsTheMinimumAndStaysInItsInterval) {
    auto const cosine = [](double x) { return std::cos(x); };
    ScalarMinimum const minimum = min_brent(2.0, 3.0, 4.0, cosine, 1e-8);
    EXPECT_EQ(minimum.status, 0);
    EXPECT_NEAR(minimum.x, kPi, 1e-6);
    // Golden sections alone would take about 30 steps to narrow a width of 2 to 1e-6, so the limit
    // shows that parabolic steps are used.
    EXPECT_LT(minimum.iterations, 15);

    auto const falling = [](Point p) { return -p[0]; };
    // The cost falls up to the edge, so the answer is the upper limit itself.
    EXPECT_NEAR(min_1d(falling, 0.5, 0.0, 1.0, 1e-6).x, 1.0, 1e-5);
}

TEST(Minimisers, AllFollowRosenbrocksValley) {
    std::array<std::array<double, 2>, 3> points;
    points.fill({-1.2, 1.0});
    Minimum const minima[] = {min_simplex(rosenbrock, points[0], 1e-6, 5000),
                              min_powell(rosenbrock, points[1], 1e-10, 5000),
                              min_conjugate_gradient(rosenbrock, rosenbrock_gradient, points[2], 1e-12, 500)};
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(minima[i].status, 0);
        EXPECT_NEAR(minima[i].value, 1.0, 1e-6);
        EXPECT_NEAR(points[i][0], 1.0, 1e-3);
        EXPECT_NEAR(points[i][1], 1.0, 1e-3);
    }
}

TEST(Minimisers, SimplexGivesItsBestPointAtTheLimit) {
    double lowest = std::numeric_limits<double>::infinity();
    // Records the lowest cost ever evaluated, which the simplex must return together with its
    // point even when stopped early.
    auto const watched = [&lowest](Point p) {
        lowest = std::min(lowest, rosenbrock(p));
        return rosenbrock(p);
    };
    std::array x{-1.2, 1.0};
    Minimum const minimum = min_simplex(watched, x, 1e-10, 25);
    EXPECT_EQ(minimum.status, kSimplexNotConverged);
    EXPECT_EQ(minimum.value, lowest);
    EXPECT_EQ(minimum.value, rosenbrock(x));
}

TEST(Minimisers, PowellTellsOfItsLimitAndSucceeds) {
    int notices = 0;
    std::array x{-1.2, 1.0};
    // Unlike the simplex, Powell's method reports its limit through the callback only and still
    // returns status 0.
    EXPECT_EQ(min_powell(rosenbrock, x, 1e-10, 40, [&notices](char const*) { ++notices; }).status, 0);
    EXPECT_EQ(notices, 1);
}

TEST(Minimisers, EndOnCostsWithoutAMinimum) {
    using Cost = double (*)(Point);
    Cost const costs[] = {[](Point) { return std::nan(""); }, [](Point) { return HUGE_VAL; },
                          [](Point p) { return -p[0]; }};
    // NaN, infinity and an endless descent must all end by the limits. The simplex may overrun its
    // 100 by up to 4, and the gradient deliberately belongs to another function.
    for (Cost const cost : costs) {
        std::array<std::array<double, 2>, 3> points;
        points.fill({1.0, 2.0});
        EXPECT_LE(min_1d(cost, 0.5, 0.0, 1.0, 1e-6).iterations, 200);
        EXPECT_LE(min_simplex(cost, points[0], 1e-6, 100).effort, 104);
        EXPECT_EQ(min_powell(cost, points[1], 1e-6, 100, [](char const*) {}).status, 0);
        EXPECT_LE(min_conjugate_gradient(cost, rosenbrock_gradient, points[2], 1e-6, 0).effort, 1);
    }
}

TEST(Minimisers, RefuseAnEmptyPointAndAFailingGradient) {
    EXPECT_EQ(min_simplex(rosenbrock, {}, 1e-6, 10).status, kMinNoDimensions);
    EXPECT_EQ(min_powell(rosenbrock, {}, 1e-6, 10).status, kMinNoDimensions);
    std::array x{0.0, 0.0};
    // Any gradient result other than 0 would do as a failure; 1 is used here.
    auto const failing = [](Point, std::span<double>) { return 1; };
    EXPECT_EQ(min_conjugate_gradient(rosenbrock, failing, x, 1e-6, 10).status, kMinGradientFailed);
}

}  // namespace
}  // namespace qxeva
