/*
 * Turns a request for a phasor model into a ready least-squares filter. `lsq_filter_create_model`
 * checks the request and then takes one of two paths. The periodic and empirical models follow
 * from the window's size, place and weights alone, so their filters come from the cache. The two
 * fitted models build a filter with one decaying term, refit the samples while its time constant
 * varies, and settle on the best. That retuning needs the decaying term to stay last in the
 * design.
 */
#include "preproc/estimation/lsq_models.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "numerics/minimisers.hpp"
#include "preproc/status_codes.hpp"

namespace qxeva {
namespace {

constexpr std::array kOddHarmonics{3, 5, 7, 11, 13};
constexpr double kHighestCyclesPerSample = 0.499;
/// In a shorter window the second harmonic cannot be told from a decaying offset.
constexpr double kCyclesForSecondHarmonic = 1.8;

constexpr double kShortestTimeConstant = 0.005;
constexpr double kLongestTimeConstant = 0.5;
/// A time constant that makes the exponential a constant.
constexpr double kNoDecay = 100.0;

/// True when a quarter of the window or more is weighted out, which leaves too little to fit harmonics.
bool is_sparse(std::span<float const> window) {
    // An empty window stands for equal weights. The early return also keeps `max` from an empty
    // range, which it does not allow.
    if (window.empty()) return false;
    float const threshold = 0.1F * std::max(0.0F, std::ranges::max(window));
    // With 64 weights, 16 below a tenth of the largest are enough: 4 * 16 >= 64.
    return 4 * std::ranges::count_if(window, [&](float weight) { return weight < threshold; }) >= std::ssize(window);
}

/// The harmonics that the window can resolve.
struct Harmonics {
    bool second;
    bool odd;
};

// The length needed is cut to whole samples: at 50 Hz and 1200 samples a second, 1.8 cycles are
// 43.2, so 43 samples admit the second harmonic. A sparse window gives up both kinds, whatever its
// length.
Harmonics resolvable_harmonics(LsqModelRequest const& request) {
    if (is_sparse(request.custom_window)) return {false, false};
    double const needed = std::trunc(kCyclesForSecondHarmonic / (request.dt * request.f0));
    return {static_cast<double>(request.samples.size()) >= needed, true};
}

void add_harmonics(LsqDesign& design, double f0, Harmonics harmonics, int column_limit) {
    auto& components = design.components;
    if (harmonics.second && is_below_nyquist(2 * f0, design.dt)) components.push_back(LsqComponent::sinusoid(2 * f0));
    if (!harmonics.odd) return;
    for (int const order : kOddHarmonics) {
        // An odd harmonic must leave the column count below the limit, so with the window's length
        // as limit the fit stays overdetermined. If the sampling rate allows, 12 samples with a
        // fundamental and a constant (3 columns) take orders 3, 5, 7 and 11, which makes 11
        // columns; order 13 would make 13.
        if (order * f0 <= kHighestCyclesPerSample / design.dt && count_columns(components) + 2 < column_limit) {
            components.push_back(LsqComponent::sinusoid(order * f0));
        }
    }
}

/// The fundamental and two exponentials that together cover the offsets met that long after an inception.
std::vector<LsqComponent> empirical_components(LsqModelRequest const& request) {
    // The delay must not be negative, since its fractional power would be NaN;
    // `lsq_filter_create_model` rejects that first. For one cycle without delay the logarithm and
    // the powers vanish, which leaves 0.00898 s and 0.04075 s.
    double const cycles_per_sample = request.dt * request.f0;
    double const log_length = std::log(static_cast<double>(request.samples.size()) * cycles_per_sample);
    double const delay = request.delay * cycles_per_sample;
    return {LsqComponent::sinusoid(request.f0),
            LsqComponent::decay(log_length * 0.001602 + std::pow(delay, 0.725) * 0.01182 + 0.00898),
            LsqComponent::decay(log_length * 0.00469 + std::pow(delay, 0.631) * 0.02688 + 0.04075)};
}

Status retune_and_fit(LsqFilter& filter, std::span<float const> samples, double time_constant, LsqFit& fit) {
    if (Status const status = lsq_filter_retune_dc(filter, time_constant); status != kOk) return status;
    return lsq_filter_apply(filter, samples, fit);
}

Status scan_time_constant(LsqFilter& filter, std::span<float const> samples, double& best) {
    constexpr int kCandidates = 10;
    // Candidates are spaced by a constant factor, exp(ln(100) / 10) or about 1.58: nine run from
    // 0.0079 s to 0.32 s, and the tenth is `kNoDecay`. The filter ends up tuned to the last of
    // them, not the best, so the caller has to retune it.
    double const log_step = std::log(kLongestTimeConstant / kShortestTimeConstant) / kCandidates;
    double least_energy = 1e20;
    LsqFit fit;
    for (int i = 1; i <= kCandidates; ++i) {
        double const candidate = i < kCandidates ? kShortestTimeConstant * std::exp(i * log_step) : kNoDecay;
        if (Status const status = retune_and_fit(filter, samples, candidate, fit); status != kOk) return status;
        if (fit.weighted_energy < least_energy) {
            least_energy = fit.weighted_energy;
            best = candidate;
        }
    }
    return kOk;
}

/// The search weighs all samples equally, whatever window the filter has.
Status optimise_time_constant(LsqFilter& filter, std::span<float const> samples, double& best) {
    constexpr double kFirstGuess = 0.1;
    constexpr double kTolerance = 0.02;
    // The search retunes a copy, so `filter` keeps its own weights. Another window leaves the
    // basis as it is, so solving again is enough.
    LsqFilter unweighted = filter;
    if (std::exchange(unweighted.design.window, LsqWindow::kRectangular) != LsqWindow::kRectangular) {
        if (Status const status = lsq_filter_solve(unweighted); status != kOk) return status;
    }
    LsqFit fit;
    auto const cost = [&](double time_constant) { return lsq_filter_cost(unweighted, samples, time_constant, fit); };
    auto const minimum = min_brent(kShortestTimeConstant, kFirstGuess, kLongestTimeConstant, cost, kTolerance);
    // `kNoDecay` lies outside the bracket of the search, so it is tried apart and wins only with a
    // strictly smaller cost.
    best = cost(kNoDecay) < minimum.value ? kNoDecay : minimum.x;
    return minimum.status;
}

Status create_fitted_decay(LsqModelRequest const& request, LsqDesign design, Harmonics harmonics, LsqFilter& filter) {
    double time_constant = 0.02;
    design.components = harmonic_components(
        request.f0, request.dt,
        {.second = harmonics.second, .third = harmonics.odd, .decaying = true, .time_constant = time_constant});
    // The error factor would go stale with each retuning, so it is computed once, after the last.
    if (Status const status = lsq_filter_build(design, filter); status != kOk) return status;

    auto const search = request.model == LsqModel::kScannedDecay ? scan_time_constant : optimise_time_constant;
    if (Status const status = search(filter, request.samples, time_constant); status != kOk) return status;
    if (Status const status = lsq_filter_retune_dc(filter, time_constant); status != kOk) return status;
    return lsq_filter_prepare_sine(filter);
}

}  // namespace

double lsq_filter_cost(LsqFilter& filter, std::span<float const> samples, double time_constant, LsqFit& fit) {
    Status const status = retune_and_fit(filter, samples, time_constant, fit);
    return status == kOk ? fit.weighted_energy : status;
}

Status lsq_filter_create_model(LsqModelRequest const& request, LsqFilterCache& cache, LsqFilter& filter) {
    if (request.delay < 0) return kLsqNegativeDelay;
    if (request.model < LsqModel::kPeriodic || request.model > LsqModel::kOptimisedDecay) return kLsqBadModelType;
    if (request.model != LsqModel::kPeriodic && !request.decay_allowed) return kLsqDecayNotAllowed;

    LsqDesign design{.length = static_cast<int>(request.samples.size()),
                     .dt = request.dt,
                     .window = request.custom_window.empty() ? LsqWindow::kRectangular : LsqWindow::kCustom,
                     .custom_window{request.custom_window.begin(), request.custom_window.end()}};
    Harmonics const harmonics = resolvable_harmonics(request);
    if (request.model == LsqModel::kPeriodic) {
        design.components = {LsqComponent::sinusoid(request.f0), LsqComponent::constant()};
        add_harmonics(design, request.f0, harmonics, design.length);
    } else if (request.model == LsqModel::kEmpiricalDecay) {
        design.components = empirical_components(request);
        add_harmonics(design, request.f0, harmonics, std::numeric_limits<int>::max());
    } else {
        return create_fitted_decay(request, design, harmonics, filter);
    }

    LsqFilter const* cached = nullptr;
    if (Status const status = cache.get(design, cached); status != kOk) return status;
    // The pointer holds only until the cache's next call, hence the copy.
    filter = *cached;
    return kOk;
}

}  // namespace qxeva
