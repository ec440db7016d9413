#pragma once

#include <cmath>

#include "numerics/angles.hpp"

namespace qxeva {

/// The engine's complex number: phasors, impedances, admittances, propagation constants. Angles are in radians.
///
/// Nothing is checked: a division by zero or an overflow gives the IEEE infinities and NaNs.
///
/// There are two families of operations, the operators and members of the type and the `cplx_*` functions. Sums,
/// products, moduli and exponentials are the same in both, so formulas may always use `+`, `-` and `*`. The families
/// differ in the argument (`cplx_arg` takes numerical dust for zero), the square root (on the negative real axis) and
/// the rounding of the quotient.
struct Complex {
    double re = 0.0;
    double im = 0.0;

    constexpr Complex() = default;
    constexpr Complex(double real_part, double imaginary_part) : re{real_part}, im{imaginary_part} {}

    static Complex polar(double modulus, double angle) {
        return {modulus * std::cos(angle), modulus * std::sin(angle)};
    }

    constexpr double real() const { return re; }
    constexpr double imag() const { return im; }
    /// The squared modulus.
    constexpr double norm() const { return re * re + im * im; }
    /// The modulus, without protection against overflow of the squares.
    double abs() const { return std::sqrt(norm()); }
    double arg() const { return std::atan2(im, re); }
    constexpr Complex conj() const { return {re, -im}; }
    bool is_finite() const { return std::isfinite(re) && std::isfinite(im); }

    /// The principal root, computed from the ratio of the parts and so exact on the axes.
    Complex sqrt() const;
    Complex exp() const { return polar(std::exp(re), im); }
    Complex cosh() const { return 0.5 * (exp() + (-*this).exp()); }
    Complex sinh() const { return 0.5 * (exp() - (-*this).exp()); }

    constexpr Complex& operator+=(Complex const& z) { return *this = *this + z; }
    constexpr Complex& operator-=(Complex const& z) { return *this = *this - z; }
    constexpr Complex& operator*=(Complex const& z) { return *this = *this * z; }
    constexpr Complex& operator*=(double factor) { return *this = *this * factor; }
    constexpr Complex operator-() const { return {-re, -im}; }

    friend constexpr bool operator==(Complex const&, Complex const&) = default;
    friend constexpr Complex operator+(Complex const& a, Complex const& b) { return {a.re + b.re, a.im + b.im}; }
    friend constexpr Complex operator-(Complex const& a, Complex const& b) { return {a.re - b.re, a.im - b.im}; }
    friend constexpr Complex operator*(Complex const& a, Complex const& b) {
        return {a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im};
    }
    friend constexpr Complex operator*(Complex const& z, double factor) { return {z.re * factor, z.im * factor}; }
    friend constexpr Complex operator*(double factor, Complex const& z) { return z * factor; }
    friend constexpr Complex operator/(Complex const& z, double divisor) { return {z.re / divisor, z.im / divisor}; }
    friend constexpr Complex operator/(Complex const& a, Complex const& b) { return a * b.conj() / b.norm(); }
};

inline constexpr Complex kComplexOne{1.0, 0.0};
/// The imaginary unit.
inline constexpr Complex kJ{0.0, 1.0};

/// r / z.
constexpr Complex complex_div_real_by(double r, Complex const& z) { return Complex{r, 0.0} / z; }

constexpr Complex cplx_make(double re, double im) { return {re, im}; }
inline Complex cplx_polar(double modulus, double angle) { return Complex::polar(modulus, angle); }
constexpr Complex cplx_copy(Complex z) { return z; }
constexpr Complex cplx_add(Complex a, Complex b) { return a + b; }
constexpr Complex cplx_add3(Complex a, Complex b, Complex c) { return a + b + c; }
constexpr Complex cplx_sub(Complex a, Complex b) { return a - b; }
constexpr Complex cplx_neg(Complex z) { return -z; }
constexpr Complex cplx_mul(Complex a, Complex b) { return a * b; }
constexpr Complex cplx_scale(double factor, Complex z) { return factor * z; }
constexpr Complex cplx_div_real(Complex z, double divisor) { return z / divisor; }
constexpr Complex cplx_conj(Complex z) { return z.conj(); }
inline double cplx_abs(Complex z) { return z.abs(); }

/// The argument in [-pi, pi]; 0 when both parts are within 1e-30 of zero.
inline double cplx_arg(Complex z) {
    constexpr double kNegligible = 1e-30;
    return std::abs(z.re) <= kNegligible && std::abs(z.im) <= kNegligible ? 0.0 : z.arg();
}

/// 1 / z.
inline Complex cplx_inv(Complex z) { return squared(1.0 / z.abs()) * z.conj(); }
/// a / b.
inline Complex cplx_div(Complex a, Complex b) { return squared(1.0 / b.abs()) * (a * b.conj()); }
/// z turned anticlockwise by `angle`.
inline Complex cplx_rotate(Complex z, double angle) { return z * Complex::polar(1.0, angle); }

/// The square root with half the argument of `cplx_arg`.
inline Complex cplx_sqrt(Complex z) { return Complex::polar(std::sqrt(z.abs()), cplx_arg(z) / 2.0); }
inline Complex cplx_exp(Complex z) { return z.exp(); }
inline Complex cplx_log(Complex z) { return {std::log(z.abs()), cplx_arg(z)}; }
/// z raised to a real power.
inline Complex cplx_pow(double exponent, Complex z) { return (exponent * cplx_log(z)).exp(); }
inline Complex cplx_cosh(Complex z) { return z.cosh(); }
inline Complex cplx_sinh(Complex z) { return z.sinh(); }
inline Complex cplx_tanh(Complex z) { return cplx_div(z.sinh(), z.cosh()); }
Complex cplx_acosh(Complex z);
Complex cplx_asinh(Complex z);

/// `Complex::arg` in degrees.
inline double degrees_of(Complex const& z) { return to_degrees(z.arg()); }

}  // namespace qxeva
