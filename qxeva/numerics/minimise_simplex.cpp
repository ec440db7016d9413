/*
 * Minimises a function of several variables from its values alone, by moving the worst vertex of a
 * simplex. min_simplex repeats rank, the convergence tests and step until the simplex is small or
 * the evaluations run out. Coordinates, values and coordinate sums must agree after every move:
 * try_moving updates them for one vertex, shrink_towards for the whole set.
 */
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "numerics/minimisers.hpp"

namespace qxeva {
namespace {

struct Ranking {
    std::size_t lowest;
    std::size_t highest;
    std::size_t second_highest;
};

/// The n + 1 vertices in n dimensions, with their values.
class Simplex {
public:
    Simplex(Objective f, std::span<double const> start)
        : f_{f}, n_{start.size()}, coordinates_((n_ + 1) * n_), values_(n_ + 1), sums_(n_), trial_(n_) {
        constexpr double kInward = 0.9;
        constexpr double kOutward = 1.1;
        constexpr double kStepFromZero = 0.1;

        // The start itself is not a vertex. From (2, 0) the vertices are (1.8, 0), (2.2, 0) and
        // (2, 0.1); the fixed step keeps a zero coordinate from leaving the simplex flat.
        std::ranges::transform(start, vertex(0).begin(), [](double x) { return kInward * x; });
        for (std::size_t j = 0; j < n_; ++j) {
            std::ranges::copy(start, vertex(j + 1).begin());
            vertex(j + 1)[j] = start[j] == 0.0 ? kStepFromZero : kOutward * start[j];
        }
        for (std::size_t i = 0; i <= n_; ++i) values_[i] = f_(vertex(i));
        sum_vertices();
    }

    std::span<double> vertex(std::size_t i) { return {coordinates_.data() + i * n_, n_}; }
    double value(std::size_t i) const { return values_[i]; }
    double mean_value() const {
        return std::accumulate(values_.begin(), values_.end(), 0.0) / static_cast<double>(values_.size());
    }
    int evaluations() const { return evaluations_; }

    Ranking rank() const {
        // Needs two values, which min_simplex ensures by refusing an empty point. Values 3, 7, 5
        // start as lowest 1, highest 1, second highest 0 and end as 0, 1, 2.
        Ranking rank = values_[0] > values_[1] ? Ranking{1, 0, 1} : Ranking{1, 1, 0};
        for (std::size_t i = 0; i <= n_; ++i) {
            if (values_[i] < values_[rank.lowest]) rank.lowest = i;
            if (values_[i] > values_[rank.highest]) {
                rank.second_highest = rank.highest;
                rank.highest = i;
            } else if (values_[i] > values_[rank.second_highest] && i != rank.highest) {
                rank.second_highest = i;
            }
        }
        return rank;
    }

    /// The largest difference in any coordinate between consecutive vertices.
    double size() const {
        double largest = 0.0;
        for (std::size_t k = 0; k < n_ * n_; ++k) {
            largest = std::max(largest, std::abs(coordinates_[k] - coordinates_[k + n_]));
        }
        return largest;
    }

    void step(Ranking const& rank) {
        constexpr double kReflection = -1.0;
        constexpr double kExpansion = 2.0;
        constexpr double kContraction = 0.5;

        double const reflected = try_moving(rank.highest, kReflection);
        if (reflected <= values_[rank.lowest]) {
            try_moving(rank.highest, kExpansion);
        } else if (reflected >= values_[rank.second_highest]) {
            // Read after the reflection, which may have replaced the vertex: the contraction has
            // to improve on the better of the two points.
            double const before = values_[rank.highest];
            if (try_moving(rank.highest, kContraction) >= before) shrink_towards(rank.lowest);
        }
    }

private:
    /// Scales a vertex's distance from the opposite face by `factor`, and keeps the move if it lowers the value.
    double try_moving(std::size_t i, double factor) {
        // Scales about the centroid of the other vertices without computing it. For coordinates 1,
        // 3 and 6 with the last one reflected, the weights are 1 and 2: 10 * 1 - 6 * 2 = -2, as
        // far from the centroid 2 as 6 is.
        double const weight_of_sum = (1.0 - factor) / static_cast<double>(n_);
        double const weight_of_vertex = weight_of_sum - factor;
        std::span<double> const moved = vertex(i);
        for (std::size_t j = 0; j < n_; ++j) trial_[j] = sums_[j] * weight_of_sum - moved[j] * weight_of_vertex;

        double const value = f_(trial_);
        ++evaluations_;
        if (value < values_[i]) {
            values_[i] = value;
            for (std::size_t j = 0; j < n_; ++j) {
                // Uses the old coordinate, so it must run before the assignment below.
                sums_[j] += trial_[j] - moved[j];
                moved[j] = trial_[j];
            }
        }
        return value;
    }

    void shrink_towards(std::size_t lowest) {
        for (std::size_t i = 0; i <= n_; ++i) {
            if (i == lowest) continue;
            for (std::size_t j = 0; j < n_; ++j) vertex(i)[j] = 0.5 * (vertex(i)[j] + vertex(lowest)[j]);
            values_[i] = f_(vertex(i));
            ++evaluations_;
        }
        sum_vertices();
    }

    void sum_vertices() {
        std::ranges::fill(sums_, 0.0);
        for (std::size_t i = 0; i <= n_; ++i) {
            for (std::size_t j = 0; j < n_; ++j) sums_[j] += vertex(i)[j];
        }
    }

    Objective f_;
    std::size_t n_;
    std::vector<double> coordinates_;
    std::vector<double> values_;
    std::vector<double> sums_;  ///< Each coordinate summed over all vertices.
    std::vector<double> trial_;
    int evaluations_ = 0;  ///< Without those of the starting simplex.
};

}  // namespace

Minimum min_simplex(Objective f, std::span<double> x, double tolerance, int max_evaluations) {
    if (x.empty()) return {.status = kMinNoDimensions};

    Simplex simplex{f, x};
    // The floor of 1 makes the test absolute for small values: with tolerance 0.001, a first value
    // of 250 allows a spread below 0.25, one of 0.2 a spread below 0.001.
    double const scale = std::max(1.0, std::abs(simplex.value(0)));
    while (true) {
        Ranking const rank = simplex.rank();
        double const spread = std::abs(simplex.value(rank.highest) - simplex.value(rank.lowest));
        if (spread < scale * tolerance && simplex.size() < tolerance) {
            std::ranges::copy(simplex.vertex(1), x.begin());
            return {0, simplex.mean_value(), simplex.evaluations()};
        }
        // Checked between steps, so the last step can overrun the limit; one that shrinks makes n
        // + 2 evaluations. Each step makes at least one, so the loop ends even if the objective
        // returns NaN.
        if (simplex.evaluations() >= max_evaluations) {
            std::ranges::copy(simplex.vertex(rank.lowest), x.begin());
            return {kSimplexNotConverged, simplex.value(rank.lowest), simplex.evaluations()};
        }
        simplex.step(rank);
    }
}

}  // namespace qxeva
