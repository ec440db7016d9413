// How far the uncertainty of measurements and line data can move the result of a fit to both ends of a line.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "fault_location/line_model.hpp"
#include "numerics/function_ref.hpp"

namespace qxeva {

/// All that the residuals of such a fit depend on.
struct FitInputs {
    LineModel line;
    PerEnd<EndMeasurement> ends;  ///< The phasors that are fitted.
    double x = 0;
    double delta = 0;
};

struct BudgetSettings {
    double z_weight = 0;  ///< Ohm; scales the step of a current to that of a voltage.
    /// The standard deviation of a shunt admittance or a capacitor's impedance, relative to its value.
    double lumped_deviation = 0;
    bool position_is_fitted = false;
    /// The variance of a synchronisation angle that was given. Without it, the angle is an unknown of the fit.
    std::optional<double> given_delta_variance;
};

/// One uncertain input.
struct Disturbance {
    double variance = 0;
    double covariance_with_previous = 0;
    double step = 0;  ///< For the finite difference.
    std::function<void(FitInputs&, double step)> apply;
};

/// In this order: 24 phasor parts, 24 channel errors, the data of each chain of similar sections, and a given angle.
std::vector<Disturbance> list_disturbances(FitInputs const& inputs, BudgetSettings const& settings);

/// Moves `inputs` by the step of one disturbance. `kNoSuchDisturbance` for an index beyond the list.
Status perturb_parameter(std::vector<Disturbance> const& disturbances, std::size_t index, FitInputs& inputs);

/// The variances of the unknowns; nothing for one that is not fitted, or whose variance is not finite.
struct UnknownVariances {
    std::optional<double> x;
    std::optional<double> delta;
};

using FitResiduals = FunctionRef<std::vector<double>(FitInputs const&)>;

Status compute_error_budget(FitInputs const& solution, BudgetSettings const& settings, FitResiduals residuals,
                            UnknownVariances& variances);

}  // namespace qxeva
