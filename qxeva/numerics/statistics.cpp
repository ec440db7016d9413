/*
 * Tests chi-square values against the 99 % quantile and draws pseudo-random numbers. The
 * distributions all build on rand, the one place that advances state_, so the seed and the order
 * of calls fix the whole sequence. The number of advances per draw varies, because rand_below and
 * rand_gauss_truncated repeat rejected draws.
 */
#include "numerics/statistics.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>

namespace qxeva {

int chi_square_test_99(double x, int degrees_of_freedom) {
    static constexpr std::array kQuantiles{6.63F, 9.21F, 11.3F, 13.3F, 15.1F, 16.8F, 18.5F, 20.1F, 21.7F, 23.2F,
                                           24.7F, 26.2F, 27.7F, 29.1F, 30.6F, 32.0F, 33.4F, 34.8F, 36.2F, 37.6F,
                                           38.9F, 40.3F, 41.6F, 43.0F, 44.3F, 45.6F, 47.0F, 48.3F, 49.6F, 50.9F};
    constexpr double kNormalQuantile = 2.3263;

    if (x < 0.0 || degrees_of_freedom < 1) return -1;
    // Entry 0 belongs to one degree of freedom: x = 10 with 2 degrees exceeds 9.21 and gives 1.
    if (std::cmp_less_equal(degrees_of_freedom, kQuantiles.size())) {
        return x > kQuantiles[static_cast<std::size_t>(degrees_of_freedom - 1)] ? 1 : 0;
    }
    // Fisher's normal approximation.
    return std::sqrt(2.0 * x) - std::sqrt(2.0 * degrees_of_freedom - 1.0) > kNormalQuantile ? 1 : 0;
}

int RandomSource::rand() {
    // A linear congruential generator of full period; only its high bits are good.
    state_ = state_ * 1664525U + 1013904223U;
    return static_cast<int>(state_ >> 17U);
}

int RandomSource::rand_below(int n) {
    if (n < 1) return 0;
    if (n > kLargestDraw) return rand();
    // Draws from here on would favour small remainders. For n = 10000 the end is 30000, and 30000
    // to 32767 are drawn again.
    int const unbiased_end = kLargestDraw / n * n;
    int draw = rand();
    while (draw >= unbiased_end) draw = rand();
    return draw % n;
}

double RandomSource::rand_uniform() {
    constexpr int kBase = 1 << 14;
    double digits = 0.0;
    for (int i = 0; i < 3; ++i) digits = digits * kBase + rand_below(kBase);
    return digits / kBase / kBase / kBase;
}

double RandomSource::rand_uniform_range(double low, double high) { return low + (high - low) * rand_uniform(); }

double RandomSource::rand_gauss(double mean, double sigma) {
    constexpr double kKeepsLogarithmFinite = 1e-13;
    constexpr double kFullTurn = 6.283185308;
    // Box and Muller. The offset could lift the very largest draws above 1.
    double const radius = std::sqrt(-2.0 * std::log(std::min(rand_uniform() + kKeepsLogarithmFinite, 1.0)));
    // This draw stays in a statement after the one for the radius; within one expression the
    // compiler could choose their order, and the sequence would no longer be repeatable.
    return mean + sigma * radius * std::cos(kFullTurn * rand_uniform());
}

double RandomSource::rand_gauss_truncated(double mean, double sigma, double low, double high) {
    constexpr int kMaxDraws = 10'000;
    for (int i = 0; i < kMaxDraws; ++i) {
        double const draw = rand_gauss(mean, sigma);
        if (draw >= low && draw <= high) return draw;
    }
    return std::abs(low - mean) <= std::abs(high - mean) ? low : high;
}

double RandomSource::rand_lognormal_truncated(double median, double spread, double low, double high) {
    return std::exp(rand_gauss_truncated(std::log(median), std::log(spread), std::log(low), std::log(high)));
}

double RandomSource::rand_log_uniform(double low, double high, double shape) {
    // Equals low * (high / low)^(u^(1 / shape)): for 1, 100, a shape of 2 and a draw of 0.25 the
    // outer exponent is 0.5 and the result 10.
    return low * std::exp(std::pow(rand_uniform() * std::pow(std::log(high / low), shape), 1.0 / shape));
}

int RandomSource::rand_pick_weighted(std::span<double const> weights) {
    double const target = rand_uniform() * std::accumulate(weights.begin(), weights.end(), 0.0);
    std::size_t index = 0;
    // The last index is taken without a test, so rounding in the sum cannot run past the end;
    // empty weights give 0.
    for (double sum = 0.0; index + 1 < weights.size(); ++index) {
        sum += weights[index];
        if (target <= sum) break;
    }
    return static_cast<int>(index);
}

}  // namespace qxeva
