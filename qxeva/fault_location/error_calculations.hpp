// Linear propagation of the uncertainty of N disturbances (measurements and line data) through the M equations of a
// least-squares fit to its U unknowns.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "frame/status.hpp"
#include "numerics/float_matrix.hpp"

namespace qxeva {

/// A fit, linearised at its solution.
struct LinearisedFit {
    FloatMatrix disturbance_covariance;  ///< N x N; diagonal but for 2 x 2 blocks.
    FloatMatrix by_disturbance;          ///< N x M: the sensitivity of each equation to each disturbance.
    FloatMatrix by_unknown;              ///< U x M: its sensitivity to each unknown.
    std::vector<double> residuals;       ///< M
};

/// The checks do not reject a solution: as long as the measurements have no variances, good solutions fail them.
struct ErrorEstimate {
    FloatMatrix unknown_covariance;  ///< U x U
    std::size_t failed_equations = 0;
    double chi_square = 0;
    bool chi_square_passed = false;  ///< At 99 %, with M - U degrees of freedom.
};

Status error_calculations(LinearisedFit const& fit, ErrorEstimate& estimate);

/// Traces and counts the residuals that lie outside the 99 % range of their M x M covariance.
std::size_t equation_check(std::span<double const> residuals, FloatMatrix const& covariance);

}  // namespace qxeva
