#pragma once

#include <span>
#include <vector>

#include "frame/status.hpp"
#include "numerics/float_matrix.hpp"
#include "records/channel_states.hpp"

/// Weighted least-squares fits of a window of samples to a sum of signal terms. The normal equations are solved when
/// the filter is made, so that a fit costs one dot product for each column of the model.
namespace qxeva {

/// One term of a signal model. A sinusoid has two columns, cos and -sin, whose amplitudes are its peak phasor.
struct LsqComponent {
    SignalTerm type = SignalTerm::kConstant;
    double frequency = 0.0;      ///< Hz; of a sinusoid, damped or not.
    double time_constant = 0.0;  ///< Seconds; of an exponential or a damped sinusoid.

    static LsqComponent constant() { return {}; }
    static LsqComponent sinusoid(double hertz) { return {SignalTerm::kSinusoid, hertz, 0.0}; }
    static LsqComponent decay(double seconds) { return {SignalTerm::kDecayingExponential, 0.0, seconds}; }

    [[nodiscard]] bool oscillates() const {
        return type == SignalTerm::kSinusoid || type == SignalTerm::kDampedSinusoid;
    }
    [[nodiscard]] bool decays() const {
        return type == SignalTerm::kDecayingExponential || type == SignalTerm::kDampedSinusoid;
    }
    /// 0 for a term of unknown type.
    [[nodiscard]] int columns() const { return oscillates() ? 2 : decays() || type == SignalTerm::kConstant ? 1 : 0; }

    bool operator==(LsqComponent const&) const = default;
};

enum class LsqWindow { kRectangular = 0, kTriangular = 1, kHamming = 2, kBlackman = 3, kCustom = 4 };

/// All that determines a filter.
struct LsqDesign {
    int length = 0;  ///< Samples in the window, at least 4.
    double dt = 0.0;
    std::vector<LsqComponent> components{};
    LsqWindow window = LsqWindow::kRectangular;
    std::vector<float> custom_window{};  ///< One value a sample, for `LsqWindow::kCustom`.
    bool centred = true;                 ///< Phasors refer to the window's centre, else to its first sample.
    int extra_samples = 0;               ///< How far behind the window the fitted signal can be continued.

    bool operator==(LsqDesign const&) const = default;
};

struct LsqFilter {
    LsqDesign design{};
    float t0 = 0.0F;               ///< The sample to which the phasors refer.
    std::vector<float> weights{};  ///< The squared window, normalised to a sum of 1.
    FloatMatrix basis{};           ///< One row for each column of the model: its values over time.
    FloatMatrix normal{};          ///< The matrix of the normal equations.
    FloatMatrix rows{};            ///< Amplitude i is the dot product of row i with the samples.
    /// Worst ratio of a false fundamental to the residual that betrays it; 0 unless the first term is a sinusoid.
    double error_factor = 0.0;

    [[nodiscard]] int columns() const { return static_cast<int>(rows.rows()); }
};

/// The result of applying a filter to a window.
struct LsqFit {
    std::vector<float> amplitudes{};      ///< One for each column.
    std::vector<float> reconstruction{};  ///< The fitted signal.
    double weighted_energy = 0.0;         ///< Weighted mean of the squared residual.
    double residual_rms = 0.0;
    double amplitude_error = 0.0;  ///< Bound on the error of the fundamental's peak value.
    PhasorCovariance covariance{};
};

/// Which terms a harmonic model has besides the fundamental. They follow it in this order.
struct HarmonicTerms {
    bool second = false;
    bool third = false;
    bool constant = false;
    bool decaying = false;
    double time_constant = 0.0;  ///< Of the decaying term, seconds.
};

/// True when `hertz` lies below half the sampling rate. A harmonic that does not would alias onto another term.
bool is_below_nyquist(double hertz, double dt);

/// The components of a harmonic model. Harmonics that would alias are left out.
std::vector<LsqComponent> harmonic_components(double f0, double dt, HarmonicTerms const& terms);

int count_columns(std::span<LsqComponent const> components);

/// Builds the filter, including its error factor.
Status lsq_filter_create(LsqDesign const& design, LsqFilter& filter);

/// `lsq_filter_create` without the error factor, which costs more than the filter itself.
Status lsq_filter_build(LsqDesign const& design, LsqFilter& filter);

/// `lsq_filter_create` for `shape` with the `harmonic_components`.
Status lsq_filter_create_harmonic(LsqDesign shape, double f0, HarmonicTerms const& terms, LsqFilter& filter);

/// Computes the weights and the rows from the basis.
Status lsq_filter_solve(LsqFilter& filter);

/// Gives the last term, which must be a decaying exponential, another time constant and solves again. The error
/// factor stays until `lsq_filter_prepare_sine` is called.
Status lsq_filter_retune_dc(LsqFilter& filter, double time_constant);

/// Computes the error factor from the response to signals outside the model: an interharmonic and decaying offsets.
Status lsq_filter_prepare_sine(LsqFilter& filter);

/// Fits the first `length` of `samples`, and continues the reconstruction for `extra_samples` behind them.
Status lsq_filter_apply(LsqFilter const& filter, std::span<float const> samples, LsqFit& fit, int extra_samples = 0);

/// |a + jb| / x, but at most 1000.
double lsq_capped_ratio(double x, float a, float b);

/// Keeps the filters used last: the channels of one record state all need the same few.
class LsqFilterCache {
public:
    /// Points `filter` at the filter for `design`. It stays valid until the next call.
    Status get(LsqDesign const& design, LsqFilter const*& filter);

private:
    std::vector<LsqFilter> filters_;
};

}  // namespace qxeva
