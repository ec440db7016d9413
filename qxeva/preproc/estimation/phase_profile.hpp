#pragma once

#include <optional>
#include <span>

#include "frame/status.hpp"
#include "preproc/estimation/lsq_filter.hpp"

namespace qxeva {

/// A frequency that runs linearly through a stretch of time, Hz.
struct FrequencyRamp {
    double initial = 0.0;
    double final = 0.0;
};

/// Estimates the frequency at both ends of `x` from how its phase drifts against `frequency`. `ramp` is left alone
/// when `x` is shorter than two demodulation windows, each of one cycle or of as many as give nine samples.
Status pst_phase_profile(std::span<float const> x, double dt, double frequency, LsqFilterCache& filters,
                         std::optional<FrequencyRamp>& ramp);

/// Turns (re, im) anticlockwise by `angle` radians.
void pst_rotate(float angle, float& re, float& im);

}  // namespace qxeva
