/*
 * Brings estimated signal components into their stored single-precision form and corrects them for
 * the channel's scale and sampling skew. effective_correction decides which multiplier counts, and
 * ScalePhasorComponents applies a correction, leaving the turn due to the time shift to
 * RotatePhasorWithCovariance. The phasors are peak values throughout; only the trace functions
 * convert them to rms.
 */
#include "preproc/phasor_components.hpp"

#include <cmath>

#include "frame/messages.hpp"
#include "frame/strings.hpp"

namespace qxeva {

ChannelCorrection GetChannelCorrection(AnalogChannel const& channel) {
    // The shift has the opposite sign of the skew: a skew of 50 microseconds becomes -0.00005 s,
    // which turns a phasor of 314 rad/s by about -0.016 rad.
    return {channel.scale_factor, -channel.time_skew};
}

ChannelCorrection effective_correction(QueuedFile const& record, AnalogChannel const& channel) {
    ChannelCorrection correction = GetChannelCorrection(channel);
    if (correction.multiplier == 1.0) return correction;
    if (record.enhanced) {
        QX_TRACE(
            2, "Neglecting channel multiplier (%lg) for channel %s: the file is supposed to have been pre-processed.\n",
            correction.multiplier, channel.label.c_str());
        // Only the multiplier is dropped. The time shift is kept for enhanced records as well.
        correction.multiplier = 1.0;
    } else {
        QX_TRACE(3, "Multiplying analog channel %s by %lg\n", channel.label.c_str(), correction.multiplier);
    }
    return correction;
}

PhasorComponent ConvertPhasorComponent(EstimatedComponent const& source) {
    return {.kind = source.type,
            .harmonic = source.harmonic,
            .omega = static_cast<float>(source.omega),
            .damping = static_cast<float>(source.damping),
            .re = static_cast<float>(source.a),
            .im = static_cast<float>(source.b),
            .var_re = static_cast<float>(source.covariance.var_re),
            .var_im = static_cast<float>(source.covariance.var_im),
            .cov_re_im = static_cast<float>(source.covariance.cov_re_im)};
}

void ScalePhasorComponents(std::span<PhasorComponent> components, ChannelCorrection correction) {
    constexpr double kNoShift = 1e-10;
    auto const gain = static_cast<float>(correction.multiplier);
    // Variances and the covariance are of second order, so a multiplier of 10 raises them by 100.
    // A negative multiplier reverses the phasor but leaves them positive in scale.
    auto const power_gain = static_cast<float>(squared(correction.multiplier));
    for (auto& component : components) {
        component.re *= gain;
        component.im *= gain;
        component.var_re *= power_gain;
        component.var_im *= power_gain;
        component.cov_re_im *= power_gain;
        bool const oscillates =
            component.kind == SignalTerm::kSinusoid || component.kind == SignalTerm::kDampedSinusoid;
        // Terms that do not oscillate have no angle to turn and are only scaled. Each sinusoid
        // turns by its own omega, so the same shift turns a higher frequency further.
        if (oscillates && std::abs(correction.time_shift) > kNoShift) {
            RotatePhasorWithCovariance(component.omega * correction.time_shift, component);
        }
    }
}

void RotatePhasorWithCovariance(double angle, PhasorComponent& component) {
    Complex const turn = Complex::polar(1.0, angle);
    Complex const phasor = peak_phasor(component) * turn;
    component.re = static_cast<float>(phasor.re);
    component.im = static_cast<float>(phasor.im);

    // R S R^T: the mean of the two variances stays, and what makes the ellipse no circle turns by twice the angle.
    double const mean = (double{component.var_re} + component.var_im) / 2.0;
    Complex const eccentricity = Complex{component.var_re - mean, component.cov_re_im} * turn * turn;
    component.var_re = static_cast<float>(mean + eccentricity.re);
    component.var_im = static_cast<float>(mean - eccentricity.re);
    component.cov_re_im = static_cast<float>(eccentricity.im);
}

std::string rms_phasor_text(PhasorComponent const& component) {
    Complex const rms = peak_phasor(component) / kSqrt2;
    // The \260 is the degree sign as one Latin-1 byte, not as UTF-8.
    return str_printf("X=%lg /_%4.2lf\260 (Xr=%lg,Xi=%lg)", rms.abs(), to_degrees(rms.arg()), rms.re, rms.im);
}

void trace_corrected_phasor(int level, PhasorComponent const& fundamental, double amplitude_error, int window_start,
                            double dt, double phase_reference) {
    // The printed position counts from 1, while the time is computed from the position counted
    // from 0.
    QX_TRACE(level, "    Window position=%d (t=%.4f s after initial time), phase_reference=%.4f s after window start\n",
             window_start + 1, window_start * dt, phase_reference);
    QX_TRACE(level, "    Phasor (rms, rotated): %s, Ex=%.4lg\n", rms_phasor_text(fundamental).c_str(),
             amplitude_error / kSqrt2);
}

}  // namespace qxeva
