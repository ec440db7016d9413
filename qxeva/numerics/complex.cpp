#include "numerics/complex.hpp"

namespace qxeva {
namespace {

/// ln(z + sqrt(radicand)), with the root in the right half-plane.
Complex log_of_sum_with_root(Complex z, Complex radicand) {
    Complex const root = cplx_sqrt(radicand);
    return cplx_log((root.re < 0.0 ? -root : root) + z);
}

}  // namespace

Complex Complex::sqrt() const {
    if (re == 0.0 && im == 0.0) return {};

    // w = sqrt((|re| + |z|) / 2), arranged so that no square can overflow.
    double const x = std::abs(re);
    double const y = std::abs(im);
    double const w = x >= y ? std::sqrt(x) * std::sqrt(0.5 * (1.0 + std::sqrt(1.0 + squared(y / x))))
                            : std::sqrt(y) * std::sqrt(0.5 * (x / y + std::sqrt(1.0 + squared(x / y))));
    if (re >= 0.0) return {w, im / (2.0 * w)};
    double const imaginary = im >= 0.0 ? w : -w;
    return {im / (2.0 * imaginary), imaginary};
}

Complex cplx_acosh(Complex z) { return log_of_sum_with_root(z, z * z - kComplexOne); }

Complex cplx_asinh(Complex z) { return log_of_sum_with_root(z, z * z + kComplexOne); }

}  // namespace qxeva
