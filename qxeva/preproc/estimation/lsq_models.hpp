#pragma once

#include <span>

#include "preproc/estimation/lsq_filter.hpp"

namespace qxeva {

/// The signal models for a phasor. They differ in how they treat the offset.
enum class LsqModel {
    kPeriodic = 0,        ///< A constant and odd harmonics up to the 13th: voltages.
    kEmpiricalDecay = 1,  ///< Two exponentials, chosen from the window's length and place, and odd harmonics.
    kScannedDecay = 2,    ///< One exponential, the best of ten time constants.
    kOptimisedDecay = 3,  ///< One exponential whose time constant minimises the residual.
};

struct LsqModelRequest {
    LsqModel model = LsqModel::kPeriodic;
    bool decay_allowed = false;
    std::span<float const> samples{};        ///< The window to be fitted.
    std::span<float const> custom_window{};  ///< One weight a sample; empty for equal weights.
    int delay = 0;                           ///< Samples between the start of the state and the window.
    double dt = 0.0;
    double f0 = 0.0;
};

/// Prepares the centred filter of a model. Filters that do not depend on the samples come from `cache`.
Status lsq_filter_create_model(LsqModelRequest const& request, LsqFilterCache& cache, LsqFilter& filter);

/// The weighted residual energy of `samples` with the filter retuned to `time_constant`; a failure's code instead.
/// `fit` receives the fit, and a search that passes the same one each time allocates nothing for it.
double lsq_filter_cost(LsqFilter& filter, std::span<float const> samples, double time_constant, LsqFit& fit);

}  // namespace qxeva
