/*
 * Finds the stretch of a signal that a sinusoidal model fits best, for estimating phasors from it.
 * The profile holds the squared residual of a least-squares fit at each sample, and the window
 * search adds these up to compare places and lengths. The profile given to the search has to begin
 * at the start of the stretch and cover its length, because places in it are added to that start.
 */
#include <algorithm>
#include <cmath>
#include <numeric>

#include "frame/messages.hpp"
#include "numerics/angles.hpp"
#include "preproc/estimation/phasor_estimation.hpp"
#include "preproc/estimation/sliding_sums.hpp"

namespace qxeva {
namespace {

/// The taps that give the residual at `position` of a window.
std::vector<double> residual_operator(LsqFilter const& filter, int position) {
    std::vector<double> taps(filter.design.length);
    // Starts from the sample itself and takes off the fitted value there, so that one dot product
    // with the window gives the residual without a fit at each place.
    taps[position] = 1.0;
    for (int i = 0; i < filter.columns(); ++i) {
        double const value = filter.basis[i][position];
        auto const row = filter.rows[i];
        for (std::size_t k = 0; k < taps.size(); ++k) taps[k] -= value * row[k];
    }
    return taps;
}

/// Writes the squared residuals of one window's fit at the positions `first` to `end` - 1.
void profile_of_window(LsqFilter const& filter, std::span<float const> window, int first, int end,
                       std::span<float> profile) {
    std::vector<double> residuals(window.begin(), window.end());
    for (int i = 0; i < filter.columns(); ++i) {
        double amplitude = 0.0;
        // Taken from the window and not from the residuals, which the columns before have already
        // reduced.
        for (std::size_t k = 0; k < window.size(); ++k) amplitude += double{filter.rows[i][k]} * window[k];
        for (int k = first; k < end; ++k) residuals[k] -= amplitude * filter.basis[i][k];
    }
    for (int k = first; k < end; ++k) profile[k] = static_cast<float>(squared(residuals[k]));
}

struct Placement {
    int offset = 0;
    double sum = 0.0;
};

/// Where a window of `length` collects the least of the profile, among some fifty places.
Placement quietest_placement(std::span<float const> profile, int length) {
    constexpr int kPlaces = 50;
    int const room = static_cast<int>(profile.size()) - length;
    // At most a third of the window, so that neighbouring places overlap. With 500 samples of room
    // and a length of 80 the step is min(10, 26) = 10.
    int const step = std::max(1, std::min(room / kPlaces, length / 3));
    auto const sum_of = [&](int first, int count) {
        return std::accumulate(profile.begin() + first, profile.begin() + first + count, 0.0);
    };
    double sum = sum_of(0, length);
    Placement best{0, sum};
    for (int offset = step; offset <= room; offset += step) {
        // Moves the sum along: from offset 0 to 10 with length 80, samples 80 to 89 come in and 0
        // to 9 go out.
        sum += sum_of(offset + length - step, step) - sum_of(offset - step, step);
        if (sum < best.sum) best = {offset, sum};
    }
    return best;
}

}  // namespace

std::vector<float> pst_residual_profile(std::span<float const> x, LsqFilter const& filter) {
    int const length = filter.design.length;
    int const half = length / 2;
    std::vector<float> profile(x.size());
    // The middle of a window can reach neither end of the signal, so the first and last windows
    // supply the edges. With 100 samples and a length of 20, they give samples 0 to 9 and 91 to
    // 99, and the sliding one 10 to 90. `x` must hold at least `length` samples.
    profile_of_window(filter, x.first(length), 0, half, profile);
    std::ranges::transform(sliding_dot_products<double>(x, residual_operator(filter, half)), profile.begin() + half,
                           [](double residual) { return static_cast<float>(squared(residual)); });
    profile_of_window(filter, x.last(length), half + 1, length, std::span{profile}.last(length));
    return profile;
}

SampleWindow pst_best_window(int cycle, int most_cycles, SampleWindow stretch, std::span<float const> profile) {
    if (stretch.length <= cycle) return stretch;
    SampleWindow best;
    float least_variance = 0.0F;
    for (int cycles = 1; cycles * cycle <= stretch.length && cycles <= std::max(most_cycles, 1); ++cycles) {
        int const length = cycles * cycle;
        Placement const placement = quietest_placement(profile, length);
        SampleWindow const window{stretch.start + placement.offset, length};
        // White noise of variance v leaves a variance of 4 v / length in a phasor.
        auto const variance = static_cast<float>(placement.sum / (0.25 * squared(length)));
        // Adding and subtracting in turn can leave the sum slightly below zero, which the root
        // would not take.
        QX_TRACE(4, "    Best %d-cycle window from %d to %d -> ph.st.dev.=%lg\n", cycles, window.start + 1,
                 window.end(), std::sqrt(std::max(variance, 0.0F)));
        // The first longer window that brings no gain ends the search. The negated comparison also
        // stops at a variance that is not a number.
        if (cycles > 1 && !(variance < least_variance)) break;
        best = window;
        least_variance = variance;
    }
    return best;
}

}  // namespace qxeva
