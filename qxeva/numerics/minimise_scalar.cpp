/*
 * Minimises a function of one variable: min_bracket walks downhill until three samples enclose a
 * minimum, while min_brent narrows a given interval. min_brent drives a BrentSearch in a fixed
 * cycle: test the interval, ask for the next abscissa, evaluate the objective there, hand the
 * sample back through take. BrentSearch itself never calls the objective. min_1d runs the same
 * search on an objective that takes a span.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "numerics/minimisers.hpp"

namespace qxeva {
namespace {

struct Sample {
    double x;
    double f;
};

/// |magnitude| with the sign of `direction`; negative for a direction of zero.
double towards(double magnitude, double direction) {
    return direction > 0.0 ? std::abs(magnitude) : -std::abs(magnitude);
}

double golden_step_beyond(double from, double to) {
    constexpr double kGoldenRatio = 1.618034;
    return to + kGoldenRatio * (to - from);
}

/// The vertex of the parabola through three samples.
double parabola_vertex(Sample a, Sample b, Sample c) {
    // Keeps the divisor from zero for samples on a line. The vertex then lands far away, near
    // -1e20 for (0, 2), (1, 1), (2, 0), where min_bracket takes a golden step instead.
    constexpr double kTiny = 1e-20;
    double const r = (b.x - a.x) * (b.f - c.f);
    double const q = (b.x - c.x) * (b.f - a.f);
    return b.x - ((b.x - c.x) * q - (b.x - a.x) * r) / (2.0 * towards(std::max(std::abs(q - r), kTiny), q - r));
}

Bracket bracket_of(Sample a, Sample b, Sample c) { return {a.x, b.x, c.x, a.f, b.f, c.f}; }

/// The state of Brent's method: the interval that holds the minimum and the three best samples.
class BrentSearch {
public:
    BrentSearch(double a, double c, Sample start)
        : low_{std::min(a, c)}, high_{std::max(a, c)}, best_{start}, second_{start}, third_{start} {}

    Sample best() const { return best_; }

    // True once the farther end lies within 2 * resolution of the best sample: distance to the
    // middle plus half the width is the distance to that end. For best 1 in [0, 4] that is 1 + 2 =
    // 3.
    bool is_within(double resolution) const {
        return std::abs(best_.x - middle()) <= 2.0 * resolution - 0.5 * (high_ - low_);
    }

    /// Where to look next, at least `resolution` away from the best sample.
    double next_abscissa(double resolution) {
        constexpr double kGoldenSection = 0.3819660;
        auto const parabolic = std::abs(step_before_) > resolution ? parabolic_step(resolution) : std::nullopt;
        if (parabolic) {
            step_before_ = std::exchange(step_, *parabolic);
        } else {
            // Golden section into the larger part; the first call comes here because step_before_
            // starts at zero. For best 4 in [0, 10] step_before_ becomes 6 and the step about
            // 2.29.
            step_before_ = (best_.x >= middle() ? low_ : high_) - best_.x;
            step_ = kGoldenSection * step_before_;
        }
        return best_.x + (std::abs(step_) >= resolution ? step_ : towards(resolution, step_));
    }

    void take(Sample u) {
        // The interval must shrink before best_ changes, because the old best becomes an end. With
        // best 4 in [0, 10] and u at 6, a better u leaves [4, 10], a worse one [0, 6].
        if (u.f <= best_.f) {
            (u.x >= best_.x ? low_ : high_) = best_.x;
            third_ = std::exchange(second_, std::exchange(best_, u));
            return;
        }
        (u.x < best_.x ? low_ : high_) = u.x;
        // second_ and third_ start as copies of the first sample; the equality tests let even a
        // worse sample replace such a copy.
        if (u.f <= second_.f || second_.x == best_.x) {
            third_ = std::exchange(second_, u);
        } else if (u.f <= third_.f || third_.x == best_.x || third_.x == second_.x) {
            third_ = u;
        }
    }

private:
    double middle() const { return 0.5 * (low_ + high_); }

    /// The step to the parabola's vertex, if that lies in the interval and is less than half the step before last.
    std::optional<double> parabolic_step(double resolution) const {
        double const x = best_.x;
        double const r = (x - second_.x) * (best_.f - third_.f);
        double q = (x - third_.x) * (best_.f - second_.f);
        double p = (x - third_.x) * q - (x - second_.x) * r;
        q = 2.0 * (q - r);
        if (q > 0.0) p = -p;
        q = std::abs(q);
        // Compares p with multiples of q before any division. A q of zero, as with coinciding
        // samples, fails the first strict test, so the division below sees a positive q.
        bool const acceptable =
            std::abs(p) < std::abs(0.5 * q * step_before_) && p > q * (low_ - x) && p < q * (high_ - x);
        if (!acceptable) return std::nullopt;

        double const u = x + p / q;
        bool const at_an_end = u - low_ < 2.0 * resolution || high_ - u < 2.0 * resolution;
        return at_an_end ? towards(resolution, middle() - x) : p / q;
    }

    double low_;
    double high_;
    Sample best_;
    Sample second_;
    Sample third_;
    double step_ = 0.0;
    double step_before_ = 0.0;
};

}  // namespace

Bracket min_bracket(double start_a, double start_b, ScalarObjective f) {
    constexpr double kLongestExtrapolation = 100.0;
    constexpr int kMaxSteps = 3100;  // golden steps cross the whole range of a double in fewer

    auto const sample = [f](double x) { return Sample{x, f(x)}; };
    Sample a = sample(start_a);
    Sample b = sample(start_b);
    if (b.f > a.f) std::swap(a, b);
    Sample c = sample(golden_step_beyond(a.x, b.x));

    for (int step = 0; b.f > c.f && step < kMaxSteps; ++step) {
        double const vertex = parabola_vertex(a, b, c);
        double const limit = b.x + kLongestExtrapolation * (c.x - b.x);
        Sample u{};
        // The walk may run up or down the axis, so products test the order: this one is positive
        // only when the vertex lies strictly between b and c.
        if ((b.x - vertex) * (vertex - c.x) > 0.0) {
            u = sample(vertex);
            if (u.f < c.f) return bracket_of(b, u, c);
            if (u.f > b.f) return bracket_of(a, b, u);
            u = sample(golden_step_beyond(b.x, c.x));
        } else if ((c.x - vertex) * (vertex - limit) > 0.0) {
            u = sample(vertex);
            if (u.f < c.f) {
                // Still falling, so one more sample is taken beyond u. The shift at the end of the
                // loop then leaves the old c, u and the new sample as a, b and c.
                b = std::exchange(c, u);
                u = sample(golden_step_beyond(b.x, c.x));
            }
        } else if ((vertex - limit) * (limit - c.x) >= 0.0) {
            u = sample(limit);
        } else {
            u = sample(golden_step_beyond(b.x, c.x));
        }
        a = std::exchange(b, std::exchange(c, u));
    }
    return bracket_of(a, b, c);
}

ScalarMinimum min_brent(double a, double b, double c, ScalarObjective f, double tolerance) {
    constexpr int kMaxIterations = 200;
    constexpr double kResolutionAtZero = 1e-10;

    BrentSearch search{a, c, {b, f(b)}};
    for (int iteration = 1; iteration <= kMaxIterations; ++iteration) {
        // The constant part keeps the resolution above zero when the best abscissa is near 0.
        double const resolution = tolerance * std::abs(search.best().x) + kResolutionAtZero;
        if (search.is_within(resolution)) return {0, search.best().x, search.best().f, iteration};
        double const u = search.next_abscissa(resolution);
        search.take({u, f(u)});
    }
    return {kBrentNotConverged, search.best().x, search.best().f, kMaxIterations};
}

ScalarMinimum min_1d(Objective f, double start, double a, double c, double tolerance) {
    auto const of_scalar = [f](double x) { return f({&x, 1}); };
    return min_brent(a, start, c, of_scalar, tolerance);
}

}  // namespace qxeva
