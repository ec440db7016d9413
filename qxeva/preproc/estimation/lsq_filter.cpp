/*
 * Fits sinusoids, constants and decaying exponentials to a window of samples by weighted least
 * squares. Building a filter samples the model terms into a basis, forms the normal matrix and
 * inverts it into rows; applying it multiplies these rows with the samples, rebuilds the signal
 * and measures what is left. lsq_filter_create then feeds known disturbances through the new
 * filter to find the factor that turns a residual into an amplitude error. Changing the last time
 * constant redoes only part of this work. Intermediate values live in buffers of the calling
 * thread, and a small cache keeps finished filters by design.
 */
#include "preproc/estimation/lsq_filter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>

#include "frame/messages.hpp"
#include "numerics/angles.hpp"
#include "preproc/status_codes.hpp"

namespace qxeva {
namespace {

constexpr int kMinLength = 4;
constexpr double kMinInterval = 1e-9;
constexpr double kMaxInterval = 1e9;
constexpr double kMinFrequency = 0.01;
constexpr double kMaxFrequency = 1e6;
constexpr double kMinTimeConstant = 1e-6;

/// The amplitude error is taken as this many standard deviations of the phasor.
constexpr double kErrorInDeviations = 1.83;

// False for NaN, so that such a value is refused as out of range.
bool within(double value, double lowest, double highest) { return value >= lowest && value <= highest; }

Status check_design(LsqDesign const& design) {
    if (design.length < kMinLength) return kLsqWindowTooShort;
    if (design.window < LsqWindow::kRectangular || design.window > LsqWindow::kCustom) return kLsqBadWindowType;
    if (!within(design.dt, kMinInterval, kMaxInterval)) return kLsqBadSamplingInterval;
    // A custom window may be longer than the filter; window_value reads only its first `length`
    // values.
    if (design.window == LsqWindow::kCustom && std::ssize(design.custom_window) < design.length)
        return kLsqMissingInput;

    int number = 0;
    for (auto const& component : design.components) {
        ++number;
        if (component.oscillates() && !within(component.frequency, kMinFrequency, kMaxFrequency)) {
            QX_TRACE(0, "Bad frequency (%lg) in component #%d\n", component.frequency, number);
            return kLsqBadFrequency;
        }
        // Written as a negated comparison so that NaN is refused as well.
        if (component.decays() && !(component.time_constant >= kMinTimeConstant)) {
            QX_TRACE(0, "Bad time constant (%lg) in component #%d\n", component.time_constant, number);
            return kLsqBadTimeConstant;
        }
    }
    return kOk;
}

/// column[k] = exp(k * step), by recurrence: this runs for every time constant that a search tries.
void fill_exponential(std::span<float> column, double step) {
    // Smaller values add nothing to a fit, and as subnormal numbers they would slow every product down.
    constexpr double kNegligible = 1e-20;
    double const ratio = std::exp(step);
    double value = 1.0;
    for (float& element : column) {
        element = static_cast<float>(value);
        // The first value below the bound is still stored and all later ones are 0: for a ratio of
        // 0.5 that is the element 67, about 7e-21. A step of 0 gives a column of ones.
        value = value < kNegligible ? 0.0 : value * ratio;
    }
}

// Fills a row of the basis for each column of the model, in the order of the components. The rows
// run past the window by extra_samples, so that a fit can be continued beyond the samples it was
// made from.
void fill_basis(LsqFilter& filter) {
    auto const& design = filter.design;
    filter.basis = FloatMatrix(count_columns(design.components), design.length + design.extra_samples);
    std::size_t column = 0;
    for (auto const& component : design.components) {
        if (component.columns() == 0) continue;
        // For an oscillating component this row first holds the decay and ends up as the cosine.
        auto const envelope = filter.basis[column++];
        fill_exponential(envelope, component.decays() ? -design.dt / component.time_constant : 0.0);
        if (!component.oscillates()) continue;

        auto const minus_sine = filter.basis[column++];
        double const step = angular_frequency(component.frequency) * design.dt;
        for (std::size_t k = 0; k < envelope.size(); ++k) {
            double const angle = (static_cast<double>(k) - filter.t0) * step;
            // The sine must come first, because the next line overwrites the envelope that both
            // need. With cosine and minus sine as the pair, the two amplitudes are the real and
            // imaginary parts of the phasor.
            minus_sine[k] = static_cast<float>(-envelope[k] * std::sin(angle));
            envelope[k] = static_cast<float>(envelope[k] * std::cos(angle));
        }
    }
}

double window_value(LsqDesign const& design, int k) {
    double const centre = (design.length - 1) / 2.0;
    // A length of 5 has its centre at 2 and gives the positions -1, -0.5, 0, 0.5 and 1.
    // check_design demands at least 4 samples, so the centre is never 0.
    double const position = (k - centre) / centre;  // -1 to 1
    switch (design.window) {
        case LsqWindow::kTriangular: return 1.0 - std::abs(position);
        case LsqWindow::kHamming: return 0.54 + 0.46 * std::cos(kPi * position);
        case LsqWindow::kBlackman: return 0.42 + 0.5 * std::cos(kPi * position) + 0.08 * std::cos(kTwoPi * position);
        case LsqWindow::kCustom: return design.custom_window[k];
        case LsqWindow::kRectangular: break;
    }
    return 1.0;
}

// The window scales the errors before they are squared, so the weights of the squared errors are
// its squares. A triangular window of 5 gives 0, 0.25, 1, 0.25, 0 and, divided by their sum of
// 1.5, 0, 1/6, 2/3, 1/6, 0. A window of zeros is left undivided.
std::vector<float> normalised_weights(LsqDesign const& design) {
    std::vector<float> weights(design.length);
    for (int k = 0; k < design.length; ++k) weights[k] = static_cast<float>(squared(window_value(design, k)));
    float const sum = std::accumulate(weights.begin(), weights.end(), 0.0F);
    if (sum > 0.0F) {
        for (float& weight : weights) weight /= sum;
    }
    return weights;
}

/// Room for the kernels' intermediate values, which every time constant that a search tries would otherwise allocate
/// anew.
struct Scratch {
    std::vector<double> weighted;
    std::vector<double> sums;
    std::vector<double> columns;
    FloatMatrix decomposed;
};

Scratch& scratch() {
    // One instance a thread, so filters can be built in several threads at once. What a buffer
    // holds lasts only until the next kernel in the same thread that uses it.
    thread_local Scratch instance;
    return instance;
}

/// The sum of term(k) for k below `count`, in several strands that the processor can add side by side.
template <typename Term>
auto sum_over(std::size_t count, Term term) {
    constexpr std::size_t kStrands = 8;
    std::array<decltype(term(0)), kStrands> sums{};
    std::size_t k = 0;
    for (; k + kStrands <= count; k += kStrands) {
        for (std::size_t strand = 0; strand < kStrands; ++strand) sums[strand] += term(k + strand);
    }
    for (; k < count; ++k) sums[0] += term(k);
    return std::reduce(sums.begin(), sums.end());
}

/// A[i][j] = sum over k of basis[i][k] w[k] basis[j][k], for j up to i, and the mirrored entries.
void fill_normal_row(LsqFilter& filter, std::size_t i) {
    std::vector<double>& weighted = scratch().weighted;
    // Sized by the weights, not by the basis, so the extra samples take no part in the fit.
    weighted.resize(filter.weights.size());
    auto const left = filter.basis[i];
    for (std::size_t k = 0; k < weighted.size(); ++k) weighted[k] = double{left[k]} * filter.weights[k];
    for (std::size_t j = 0; j <= i; ++j) {
        auto const right = filter.basis[j];
        double const sum = sum_over(weighted.size(), [&](std::size_t k) { return weighted[k] * right[k]; });
        filter.normal[i][j] = filter.normal[j][i] = static_cast<float>(sum);
    }
}

/// rows = A^-1 basis W, with the inverted normal matrix A^-1 and the weights on the diagonal of W. Each element of
/// `rows` is written, in place when it has the shape already.
void project(FloatMatrix const& inverse, FloatMatrix const& basis, std::span<float const> weights, FloatMatrix& rows) {
    if (rows.rows() != basis.rows() || rows.cols() != weights.size()) rows = FloatMatrix(basis.rows(), weights.size());
    std::vector<double>& sums = scratch().sums;
    sums.resize(weights.size());
    std::vector<double>& columns = scratch().columns;  // widened once, since every row needs them all
    columns.clear();
    for (std::size_t j = 0; j < basis.rows(); ++j) {
        // Only the window's part of each basis row is copied, so column j starts at j *
        // weights.size().
        columns.insert(columns.end(), basis[j].data(), basis[j].data() + weights.size());
    }
    for (std::size_t i = 0; i < rows.rows(); ++i) {
        std::ranges::fill(sums, 0.0);
        for (std::size_t j = 0; j < basis.rows(); ++j) {
            double const factor = inverse[i][j];
            auto const column = std::span{columns}.subspan(j * sums.size());
            for (std::size_t k = 0; k < sums.size(); ++k) sums[k] += factor * column[k];
        }
        auto const row = rows[i];
        // The weight is common to all the terms of the sum and is therefore multiplied in once, at
        // the end.
        for (std::size_t k = 0; k < sums.size(); ++k) row[k] = static_cast<float>(sums[k] * weights[k]);
    }
}

Status invert_and_project(LsqFilter& filter) {
    FloatMatrix& decomposed = scratch().decomposed;
    // A copy goes into the inversion, so that filter.normal stays whole for a later retuning,
    // which rewrites just one row and column of it.
    decomposed = filter.normal;
    FloatMatrix inverse;
    // On this return the rows are still those from before the call and do not belong to the new
    // matrix.
    if (fmat_invert(decomposed, inverse) != 0) return kLsqSingular;
    project(inverse, filter.basis, filter.weights, filter.rows);
    return kOk;
}

// Compares the samples with the reconstruction over the window only, without the extra samples.
// The caller has made sure that there are more samples than columns, so the divisor is positive.
void measure_residual(LsqFilter const& filter, std::span<float const> samples, LsqFit& fit) {
    auto const square = [&](std::size_t k) { return squared(fit.reconstruction[k] - samples[k]); };
    double const energy = sum_over(filter.weights.size(), square);
    double const weighted_energy =
        sum_over(filter.weights.size(), [&](std::size_t k) { return filter.weights[k] * square(k); });
    fit.weighted_energy = weighted_energy;
    fit.residual_rms = std::sqrt(energy / (filter.design.length - filter.columns()));
    fit.amplitude_error = std::sqrt(weighted_energy) * filter.error_factor;
    // Undoes the scaling to get one deviation and gives half of its square to each of the first
    // two entries: an amplitude error of 1.83 yields 0.5 and 0.5.
    double const variance = 0.5 * squared(fit.amplitude_error / kErrorInDeviations);
    fit.covariance = {variance, variance, 0.0};
}

/// Signals that the models do not hold but that real records do, one a row.
FloatMatrix disturbances(LsqDesign const& design) {
    constexpr double kInterharmonicOrder = 2.5;
    constexpr int kOffsets = 12;  // time constants from 2 ms to 90 ms
    constexpr double kFirstTimeConstant = 0.002;
    constexpr double kTimeConstantRatio = 1.4142;

    FloatMatrix signals(2 + kOffsets, design.length);
    // The first component must be there and have a frequency, which lsq_filter_prepare_sine checks
    // before it calls. For 50 Hz the first two rows oscillate at 125 Hz.
    double const step = angular_frequency(kInterharmonicOrder * design.components.front().frequency) * design.dt;
    for (int k = 0; k < design.length; ++k) {
        signals[0][k] = static_cast<float>(std::cos(k * step));
        signals[1][k] = static_cast<float>(-std::sin(k * step));
    }
    double time_constant = kFirstTimeConstant;
    for (int i = 0; i < kOffsets; ++i, time_constant *= kTimeConstantRatio) {
        fill_exponential(signals[2 + i], -design.dt / time_constant);
    }
    return signals;
}

}  // namespace

bool is_below_nyquist(double hertz, double dt) {
    // The interval is known in single precision only, so "at" half the rate needs a margin.
    constexpr double kHalfRate = 0.5 * (1.0 - 1e-6);
    // At 50 Hz and 300 samples a second the second harmonic gives 0.333 and passes, while the
    // third gives 0.5 and does not.
    return hertz * dt < kHalfRate;
}

std::vector<LsqComponent> harmonic_components(double f0, double dt, HarmonicTerms const& terms) {
    std::vector components{LsqComponent::sinusoid(f0)};
    if (terms.second && is_below_nyquist(2 * f0, dt)) components.push_back(LsqComponent::sinusoid(2 * f0));
    if (terms.third && is_below_nyquist(3 * f0, dt)) components.push_back(LsqComponent::sinusoid(3 * f0));
    if (terms.constant) components.push_back(LsqComponent::constant());
    // The decaying term must stay last, since lsq_filter_retune_dc looks for it at the back.
    if (terms.decaying) components.push_back(LsqComponent::decay(terms.time_constant));
    return components;
}

int count_columns(std::span<LsqComponent const> components) {
    int columns = 0;
    for (auto const& component : components) columns += component.columns();
    return columns;
}

Status lsq_filter_build(LsqDesign const& design, LsqFilter& filter) {
    if (Status const status = check_design(design); status != kOk) return status;
    filter.design = design;
    // The sample position at which the phases are zero: the middle of a centred window, 2 for a
    // length of 5, or else its first sample.
    filter.t0 = design.centred ? static_cast<float>(design.length - 1) / 2.0F : 0.0F;
    // Until lsq_filter_prepare_sine has run, the amplitude errors of this filter come out as 0.
    filter.error_factor = 0.0;
    fill_basis(filter);
    return lsq_filter_solve(filter);
}

Status lsq_filter_create(LsqDesign const& design, LsqFilter& filter) {
    if (Status const status = lsq_filter_build(design, filter); status != kOk) return status;
    return lsq_filter_prepare_sine(filter);
}

Status lsq_filter_create_harmonic(LsqDesign shape, double f0, HarmonicTerms const& terms, LsqFilter& filter) {
    shape.components = harmonic_components(f0, shape.dt, terms);
    return lsq_filter_create(shape, filter);
}

// Takes the weights anew from the design but uses the basis as it stands, so the basis must
// already fit the components.
Status lsq_filter_solve(LsqFilter& filter) {
    filter.weights = normalised_weights(filter.design);
    filter.normal = FloatMatrix(filter.basis.rows(), filter.basis.rows());
    for (std::size_t i = 0; i < filter.basis.rows(); ++i) fill_normal_row(filter, i);
    return invert_and_project(filter);
}

Status lsq_filter_retune_dc(LsqFilter& filter, double time_constant) {
    auto& components = filter.design.components;
    if (components.empty() || components.back().type != SignalTerm::kDecayingExponential) return kLsqMissingInput;
    components.back().time_constant = time_constant;
    // A decaying exponential has one column, so as the last component it owns the last row of the
    // basis. The other rows do not depend on its time constant and are kept, and error_factor is
    // not recomputed either.
    std::size_t const last = filter.basis.rows() - 1;
    fill_exponential(filter.basis[last], -filter.design.dt / time_constant);
    fill_normal_row(filter, last);
    return invert_and_project(filter);
}

// Finds how large a phasor the filter reports for signals that hold none of its sinusoid, relative
// to the residual they leave. If the worst one gives a phasor of 0.5 with a weighted residual of
// 0.25, the factor is 1.2 * 2 = 2.4, and a later fit with a residual of 0.1 gets an error of 0.24.
Status lsq_filter_prepare_sine(LsqFilter& filter) {
    constexpr double kSafetyMargin = 1.2;
    auto const& components = filter.design.components;
    if (components.empty() || components.front().type != SignalTerm::kSinusoid) return kOk;

    FloatMatrix const signals = disturbances(filter.design);
    double worst = 0.0;
    LsqFit fit;
    for (std::size_t i = 0; i < signals.rows(); ++i) {
        if (Status const status = lsq_filter_apply(filter, signals[i], fit); status != kOk) return status;
        // Uses the weighted energy and not fit.amplitude_error, which depends on the factor still
        // being sought here.
        worst = std::max(worst, lsq_capped_ratio(std::sqrt(fit.weighted_energy), fit.amplitudes[0], fit.amplitudes[1]));
    }
    filter.error_factor = kSafetyMargin * worst;
    return kOk;
}

Status lsq_filter_apply(LsqFilter const& filter, std::span<float const> samples, LsqFit& fit, int extra_samples) {
    int const length = filter.design.length;
    if (filter.columns() == 0 || std::ssize(samples) < length) return kLsqMissingInput;
    // With as many columns as samples the model would pass through every sample and leave no
    // residual to judge it by.
    if (length <= filter.columns()) return kLsqUnderdetermined;
    if (extra_samples > filter.design.extra_samples) return kLsqReconstructionTooLong;

    fit.amplitudes.resize(filter.columns());
    // Zeroed on each call, because the columns are added up in it and callers reuse the fit.
    fit.reconstruction.assign(length + extra_samples, 0.0F);
    for (int i = 0; i < filter.columns(); ++i) {
        auto const row = filter.rows[i];
        float const amplitude = sum_over(row.size(), [&](std::size_t k) { return row[k] * samples[k]; });
        fit.amplitudes[i] = amplitude;
        auto const column = filter.basis[i];
        // The columns reach past the window, so this also continues the fitted signal over the
        // extra samples.
        for (std::size_t k = 0; k < fit.reconstruction.size(); ++k) fit.reconstruction[k] += amplitude * column[k];
    }
    measure_residual(filter, samples, fit);
    return kOk;
}

double lsq_capped_ratio(double x, float a, float b) {
    constexpr double kCap = 1000.0;
    double const modulus = std::sqrt(squared(a) + squared(b));
    // Compared as a product, so that a tiny or zero x is never divided by: x = 0.001 with a
    // modulus of 5 gives the cap. For x = 2, a = 3 and b = 4 the result is 2.5.
    if (kCap * x < modulus) return kCap;
    // Reached with x = 0 only if the modulus is 0 too, and the test avoids that 0 / 0.
    return modulus == 0.0 ? 0.0 : modulus / x;
}

Status LsqFilterCache::get(LsqDesign const& design, LsqFilter const*& filter) {
    constexpr std::size_t kCapacity = 8;
    if (auto const found = std::ranges::find(filters_, design, &LsqFilter::design); found != filters_.end()) {
        // A filter that is found moves to the back, so the front is always the one unused for
        // longest.
        std::rotate(found, found + 1, filters_.end());
    } else {
        // Made outside the cache, so a design that fails neither enters it nor pushes another
        // filter out.
        LsqFilter made;
        if (Status const status = lsq_filter_create(design, made); status != kOk) return status;
        if (filters_.size() == kCapacity) filters_.erase(filters_.begin());
        filters_.push_back(std::move(made));
    }
    // The pointer is good only until the next call, which may move another filter into this place.
    filter = &filters_.back();
    return kOk;
}

}  // namespace qxeva
