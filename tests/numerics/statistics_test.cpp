/*
 * Checks the chi-square verdict on both sides of its limit and the random draws by their means
 * over many samples. The verdict is 1 above the limit, 0 below it and -1 for unusable arguments.
 */
#include "numerics/statistics.hpp"

#include <array>
#include <cmath>

#include <gtest/gtest.h>

namespace qxeva {
namespace {

TEST(ChiSquare, RejectsAboveThe99PercentQuantile) {
    struct Case {
        double x;
        int degrees_of_freedom;
        int verdict;
    };
    for (Case const c : {Case{6.63, 1, 0},
                         {6.64, 1, 1},
                         {50.9, 30, 0},
                         {51.0, 30, 1},
                         {51.3, 31, 0},
                         {51.5, 31, 1},
                         {134, 100, 0},
                         {137, 100, 1},
                         {-0.001, 5, -1},
                         {3.0, 0, -1}}) {
        EXPECT_EQ(chi_square_test_99(c.x, c.degrees_of_freedom), c.verdict) << c.x;
    }
}

TEST(RandomSource, DrawsHaveTheMeansOfTheirDistributions) {
    struct Case {
        double (*draw)(RandomSource&);
        double mean;
    };
    // Static storage lets the lambda use the weights without a capture, as a function pointer
    // requires. Index 2 has 3/4 of the weight, so the mean is 1.5.
    static constexpr std::array kWeights{1.0, 0.0, 3.0};
    Case const cases[] = {
        {[](RandomSource& r) -> double { return r.rand_below(3); }, 1.0},
        {[](RandomSource& r) { return r.rand_uniform_range(2.0, 3.0); }, 2.5},
        {[](RandomSource& r) { return std::pow(r.rand_gauss(0.0, 0.5), 2); }, 0.25},
        {[](RandomSource& r) { return r.rand_gauss_truncated(0.0, 1.0, 0.0, 99.0); }, 0.7979},
        {[](RandomSource& r) { return std::log2(r.rand_lognormal_truncated(4.0, 2.0, 2.0, 8.0)); }, 2.0},
        {[](RandomSource& r) { return std::log10(r.rand_log_uniform(1.0, 100.0, 1.0)); }, 1.0},
        {[](RandomSource& r) -> double { return r.rand_pick_weighted(kWeights); }, 1.5},
    };
    constexpr int kDraws = 10'000;
    RandomSource random;
    for (Case const& c : cases) {
        double sum = 0.0;
        for (int i = 0; i < kDraws; ++i) sum += c.draw(random);
        // The widest spread here is 0.87, giving a standard error of 0.0087 over 10000 draws, well
        // inside 0.03.
        EXPECT_NEAR(sum / kDraws, c.mean, 0.03);
    }
    // No draw ever lands 50 deviations out, so the lower bound is returned instead of trying
    // forever.
    EXPECT_EQ(random.rand_gauss_truncated(0.0, 1.0, 50.0, 60.0), 50.0) << "a range out of reach";
}

}  // namespace
}  // namespace qxeva
