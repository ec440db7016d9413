#pragma once

#include <cstdint>
#include <span>

namespace qxeva {

/// 1 when `x` lies above the 99 % quantile of the chi-square distribution, so that the hypothesis is rejected;
/// otherwise 0. -1 for a negative `x` or fewer than one degree of freedom.
int chi_square_test_99(double x, int degrees_of_freedom);

/// A repeatable source of pseudo-random draws, the same on every platform. Not for secrets.
class RandomSource {
public:
    static constexpr int kLargestDraw = 32767;

    explicit RandomSource(std::uint32_t seed = 1) : state_{seed} {}

    /// An integer from 0 to `kLargestDraw`.
    int rand();
    /// An integer in [0, n), all equally likely; for n above `kLargestDraw`, a plain `rand()`.
    int rand_below(int n);
    /// A value in [0, 1) with 42 random bits.
    double rand_uniform();
    double rand_uniform_range(double low, double high);
    double rand_gauss(double mean, double sigma);
    /// A normal draw within [low, high]. For a range that 10,000 draws miss, its end that is nearer to the mean.
    double rand_gauss_truncated(double mean, double sigma, double low, double high);
    /// A log-normal draw within [low, high]; `spread` is the factor that stands for one standard deviation.
    double rand_lognormal_truncated(double median, double spread, double low, double high);
    /// A draw between `low` and `high` whose logarithm is uniform for a `shape` of 1, and leans to `high` above that.
    double rand_log_uniform(double low, double high, double shape);
    /// An index into `weights`, with a probability in proportion to its weight.
    int rand_pick_weighted(std::span<double const> weights);

private:
    std::uint32_t state_;
};

}  // namespace qxeva
