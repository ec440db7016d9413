/*
 * Carries the uncertainty of a linearised least-squares fit through to its unknowns and equations,
 * and tests the residuals against it. error_calculations() runs the chain: adjust_unknowns() lets
 * the unknowns react and corrects the equations' sensitivity, a covariance transform gives the
 * spread of the residuals, and equation_check() and a chi-square test judge them. The correction
 * has to come before that transform, since fitted unknowns absorb part of the disturbances.
 * Nothing is kept between calls; the results go into the caller's ErrorEstimate.
 */
#include "fault_location/error_calculations.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "fault_location/status_codes.hpp"
#include "fault_location/zep_matrices.hpp"
#include "frame/messages.hpp"
#include "numerics/statistics.hpp"
#include "numerics/svd.hpp"

namespace qxeva {
namespace {

// Matches the 2 x 2 blocks of the disturbance covariance, where a nonzero entry lies at most one
// place off the diagonal.
constexpr std::size_t kDisturbanceBand = 2;

void trace_unknowns(FloatMatrix const& sensitivity, FloatMatrix const& covariance) {
    trace_text(true, "Sensitivity of the output:\n");
    for (std::size_t k = 0; k < sensitivity.cols(); ++k) {
        trace_printf(true, "Disturbance %2zu : ", k + 1);
        for (std::size_t j = 0; j < sensitivity.rows(); ++j) trace_printf(true, "%.4lg ", sensitivity[j][k]);
        trace_text(true, "\n");
    }
    trace_text(true, "Output st.dev.:");
    for (std::size_t j = 0; j < covariance.rows(); ++j) trace_printf(true, " %7.5lf", std::sqrt(covariance[j][j]));
    trace_text(true, "\n");
    trace_flush();
}

/// Lets the unknowns follow the disturbances, by S = -(Eu Eu')^-1 Eu Ed'. Gives their covariance, and adds their
/// movement to the M x N sensitivity of the equations.
Status adjust_unknowns(LinearisedFit const& fit, FloatMatrix& equation_sensitivity, FloatMatrix& unknown_covariance) {
    FloatMatrix const& eu = fit.by_unknown;
    FloatMatrix normal = times_transposed(eu, eu);
    FloatMatrix inverse;
    if (fmat_invert(normal, inverse) != 0) return kNormalMatrixSingular;

    // The inner product is N x U, and its transpose makes S a U x N matrix. The minus sign follows
    // in the loop, and must be in place before the equations take up the movement.
    FloatMatrix sensitivity = times_transposed(inverse, times_transposed(fit.by_disturbance, eu));
    for (std::size_t j = 0; j < eu.rows(); ++j) {
        for (std::size_t k = 0; k < sensitivity.cols(); ++k) {
            sensitivity[j][k] = -sensitivity[j][k];
            for (std::size_t i = 0; i < eu.cols(); ++i) equation_sensitivity[i][k] += eu[j][i] * sensitivity[j][k];
        }
    }
    Status const status =
        covariance_transform(sensitivity, fit.disturbance_covariance, kDisturbanceBand, unknown_covariance);
    if (status == kOk && tracing(4)) trace_unknowns(sensitivity, unknown_covariance);
    return status;
}

/// The pseudo-inverse from the `rank` largest singular values.
Status pseudo_inverse(FloatMatrix const& m, std::size_t rank, FloatMatrix& inverse) {
    constexpr float kNegligibleRatio = 1e-14F;
    Svd svd;
    if (svd_decompose(m, svd) != 0) return kErrorCovarianceNotDecomposed;

    std::vector<std::size_t> largest_first(svd.w.size());
    std::iota(largest_first.begin(), largest_first.end(), 0);
    auto const size_of = [&svd](std::size_t k) { return std::fmax(svd.w[k], 0.0F); };  // orders NaN too
    std::ranges::stable_sort(largest_first, std::ranges::greater{}, size_of);

    // The comparison with this limit is strict, so a matrix of zeros, whose limit is 0, gets
    // reciprocals of 0 and not a division by zero.
    float const negligible = kNegligibleRatio * size_of(largest_first.front());
    for (std::size_t place = 0; place < largest_first.size(); ++place) {
        std::size_t const k = largest_first[place];
        float const reciprocal = place < rank && size_of(k) > negligible ? 1.0F / svd.w[k] : 0.0F;
        for (std::size_t i = 0; i < svd.v.rows(); ++i) svd.v[i][k] *= reciprocal;
    }
    inverse = times_transposed(svd.v, svd.u);
    return kOk;
}

/// The inverse of the equations' covariance. Each unknown takes one dimension from it.
Status equation_weights(FloatMatrix covariance, std::size_t unknowns, FloatMatrix& weights) {
    std::size_t const equations = covariance.rows();
    // The fitted unknowns make the residuals obey U linear conditions, so their covariance has at
    // most rank M - U and no ordinary inverse: 12 equations with 3 unknowns keep 9 singular
    // values. The min() stops the unsigned difference from wrapping when there are more unknowns
    // than equations.
    if (unknowns > 0) return pseudo_inverse(covariance, equations - std::min(unknowns, equations), weights);

    weights = FloatMatrix(equations, equations);
    if (int const code = fmat_invert(covariance, weights); code != 0) {
        QX_TRACE(4, "Inversion of Se returns error code %d\n", code);
    }
    return kOk;
}

// The quadratic form e' W e; for a diagonal W of reciprocal variances it is the sum of the squared
// errors, each in units of its sigma.
double weighted_square(FloatMatrix const& weights, std::span<double const> e) {
    double sum = 0.0;
    for (std::size_t i = 0; i < e.size(); ++i) {
        for (std::size_t l = 0; l < e.size(); ++l) sum += weights[i][l] * e[i] * e[l];
    }
    return sum;
}

}  // namespace

std::size_t equation_check(std::span<double const> residuals, FloatMatrix const& covariance) {
    constexpr double kTwoSided99Percent = 2.5758;
    std::size_t failures = 0;
    for (std::size_t i = 0; i < residuals.size(); ++i) {
        double const error = std::abs(residuals[i]);
        double const sigma = std::sqrt(covariance[i][i]);
        // A residual exactly on the limit passes, as does a zero error with zero variance. With
        // sigma 2 the limit is 5.15: an error of 5.2 fails, one of 5.1 does not.
        if (error > kTwoSided99Percent * sigma) {
            ++failures;
            QX_TRACE(2, "Equation check %zu: error = %lg = %lg x %lg -> FAILURE\n", i + 1, error, error / sigma, sigma);
        }
    }
    trace_flush();
    return failures;
}

Status error_calculations(LinearisedFit const& fit, ErrorEstimate& estimate) {
    std::size_t const equations = fit.residuals.size();
    std::size_t const unknowns = fit.by_unknown.rows();
    QX_TRACE(2, "Starting error calculations with\n  M=%zu equations, U=%zu unknowns, N=%zu disturbances\n", equations,
             unknowns, fit.by_disturbance.rows());

    FloatMatrix sensitivity = transposed(fit.by_disturbance);
    // Without unknowns the sensitivity stays as given, and the unknowns' covariance in `estimate`
    // is left untouched.
    Status status = unknowns > 0 ? adjust_unknowns(fit, sensitivity, estimate.unknown_covariance) : kOk;
    if (status != kOk) return status;

    FloatMatrix covariance;
    status = covariance_transform(sensitivity, fit.disturbance_covariance, kDisturbanceBand, covariance);
    if (status != kOk) return status;
    estimate.failed_equations = equation_check(fit.residuals, covariance);

    FloatMatrix weights;
    status = equation_weights(covariance, unknowns, weights);
    if (status != kOk) return status;

    // Signed, as U may exceed M. Otherwise it equals the rank that equation_weights() keeps, so
    // the test's degrees of freedom agree with the dimensions that enter the sum.
    int const freedom = static_cast<int>(equations) - static_cast<int>(unknowns);
    estimate.chi_square = weighted_square(weights, fit.residuals);
    estimate.chi_square_passed = chi_square_test_99(estimate.chi_square, freedom) == 0;
    QX_TRACE(2, "Khi-square test of %lg with %d degrees of freedom %s\n", estimate.chi_square, freedom,
             estimate.chi_square_passed ? "was successful" : "FAILED");
    QX_TRACE(4, "End of error_calculations()\n");
    trace_flush();
    return kOk;
}

}  // namespace qxeva
