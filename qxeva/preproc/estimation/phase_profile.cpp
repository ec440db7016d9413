/*
 * Measures how the frequency runs through a stretch of signal by following the phase of its
 * fundamental. A filter of a few whole cycles slides over the samples and gives a phasor for each
 * position, which is turned back by the angle that the assumed frequency explains. What remains is
 * unwrapped and fitted with a parabola, whose slope at both ends is the deviation from the assumed
 * frequency. Very long stretches skip the parabola and get one mean frequency for both ends.
 */
#include "preproc/estimation/phase_profile.hpp"

#include <array>
#include <cmath>
#include <vector>

#include "frame/messages.hpp"
#include "numerics/angles.hpp"
#include "numerics/float_matrix.hpp"
#include "preproc/estimation/estimator.hpp"
#include "preproc/estimation/sliding_sums.hpp"
#include "preproc/status_codes.hpp"

namespace qxeva {
namespace {

constexpr int kShortestWindow = 9;
/// Beyond this many phases no parabola is fitted.
constexpr std::size_t kMostFittedPhases = 5460;

// The constant must stay first and the fundamental second, because `demodulate` picks its rows by
// position. A window of nine samples just holds the full model: 1 + 4 * 2 = 9 columns.
LsqDesign demodulator_design(int length, double dt, double frequency) {
    LsqDesign design{
        .length = length, .dt = dt, .components{LsqComponent::constant(), LsqComponent::sinusoid(frequency)}};
    for (int const order : {2, 3, 5}) {
        if (is_below_nyquist(order * frequency, dt) && count_columns(design.components) + 2 <= length) {
            design.components.push_back(LsqComponent::sinusoid(order * frequency));
        }
    }
    return design;
}

/// The unwrapped phase of the fundamental in every window, less what `frequency` accounts for.
std::vector<float> demodulate(std::span<float const> x, LsqFilter const& filter, double frequency) {
    constexpr std::size_t kCosineRow = 1;  // behind the constant
    std::vector<float> re = sliding_dot_products<float>(x, filter.rows[kCosineRow]);
    std::vector<float> im = sliding_dot_products<float>(x, filter.rows[kCosineRow + 1]);
    double const step = angular_frequency(frequency) * filter.design.dt;

    std::vector<float> phases(re.size());
    double turns = 0.0;
    for (std::size_t p = 0; p < phases.size(); ++p) {
        // Window `p` starts `p` samples later, so a signal of exactly the assumed frequency has
        // advanced by `p * step`. Turning back by that leaves its phase constant.
        pst_rotate(static_cast<float>(-static_cast<double>(p) * step), re[p], im[p]);
        double const wrapped = std::atan2(im[p], re[p]);
        if (p > 0) {
            // Two wrapped angles differ by at most one turn, so one correction is enough. After
            // 3.1, a wrapped -3.1 is a jump of -6.2; `turns` grows by 2 pi and the phase goes on
            // at 3.18.
            double const jump = wrapped + turns - phases[p - 1];
            if (std::abs(jump) > kPi) turns -= std::copysign(kTwoPi, jump);
        }
        phases[p] = static_cast<float>(wrapped + turns);
    }
    return phases;
}

/// phase = c[0] + c[1] t + c[2] t² / 2, by least squares.
std::optional<std::array<double, 3>> fit_parabola(std::span<float const> phases, double dt) {
    // The sums are kept in double precision, and only the finished matrix is narrowed to float for
    // the inversion.
    std::array<std::array<double, 3>, 3> products{};
    std::array<double, 3> projections{};
    for (std::size_t p = 0; p < phases.size(); ++p) {
        double const t = static_cast<double>(p) * dt;
        std::array const terms{1.0, t, t * t / 2.0};
        for (std::size_t i = 0; i < 3; ++i) {
            projections[i] += terms[i] * phases[p];
            for (std::size_t j = 0; j < 3; ++j) products[i][j] += terms[i] * terms[j];
        }
    }
    FloatMatrix normal(3, 3);
    FloatMatrix inverse(3, 3);
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) normal[i][j] = static_cast<float>(products[i][j]);
    }
    // A singular matrix leaves no parabola, and the caller reports it as `kLsqSingular`.
    if (fmat_invert(normal, inverse) != 0) return std::nullopt;

    std::array<double, 3> c{};
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) c[i] += inverse[i][j] * projections[j];
    }
    return c;
}

}  // namespace

void pst_rotate(float angle, float& re, float& im) {
    float const cosine = std::cos(angle);
    float const sine = std::sin(angle);
    // The old `re` is still needed for `im`, so the new one waits in a variable.
    float const turned_re = cosine * re - sine * im;
    im = sine * re + cosine * im;
    re = turned_re;
}

Status pst_phase_profile(std::span<float const> x, double dt, double frequency, LsqFilterCache& filters,
                         std::optional<FrequencyRamp>& ramp) {
    if (!is_below_nyquist(frequency, dt)) return kLsqBadFrequency;
    int cycles = 1;
    // Whole cycles are added until nine samples are reached. At 50 Hz, 1000 samples a second give
    // 20 samples in one cycle; 200 samples a second give 4, 8 and then 12, so three cycles.
    auto const window_length = [&] { return nearest_count(cycles / (frequency * dt)); };
    while (cycles < kShortestWindow && window_length() < kShortestWindow) ++cycles;
    int const length = window_length();
    if (std::ssize(x) / 2 < length) return kOk;

    QX_TRACE(4, "  Demodulating %zu samples with %d-samples (%d-cycle) window\n", x.size(), length, cycles);
    LsqFilter const* filter = nullptr;
    if (Status const status = filters.get(demodulator_design(length, dt, frequency), filter); status != kOk)
        return status;
    std::vector<float> const phases = demodulate(x, *filter, frequency);
    auto const count = static_cast<double>(phases.size());

    if (phases.size() > kMostFittedPhases) {
        QX_TRACE(4, "  Very long state: back-up formula used (flat profile)\n");
        // Uses only the first and the last phase, so a change of frequency within the stretch does
        // not show.
        double const mean = frequency + (phases.back() - phases.front()) / (count * kTwoPi * dt);
        ramp = FrequencyRamp{mean, mean};
        return kOk;
    }
    auto const c = fit_parabola(phases, dt);
    if (!c) return kLsqSingular;
    auto const [phase, drift, acceleration] = *c;
    QX_TRACE(4, "  Phase profile: Phi0=%.3f Omega0=%.3f Acc0=%.6g\n", phase, drift, acceleration);
    // Time counts from the centre of the first window, half a window into the stretch.
    double const half_window = (length - 1) / 2.0 * dt;
    // The slope of the parabola is drift + acceleration * t, in radians a second. It is taken half
    // a window before the first centre and half a window behind the last, so at the first and last
    // samples of `x`. With no acceleration, a drift of 2 pi puts both ends 1 Hz above `frequency`.
    ramp = FrequencyRamp{frequency + (drift - acceleration * half_window) / kTwoPi,
                         frequency + (drift + acceleration * ((count - 1.0) * dt + half_window)) / kTwoPi};
    return kOk;
}

}  // namespace qxeva
