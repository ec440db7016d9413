#pragma once

#include <array>
#include <cstddef>

#include "numerics/complex.hpp"

namespace qxeva {

/// The phase values L1, L2, L3, or the symmetrical components zero, positive, negative.
using CVec3 = std::array<Complex, 3>;
/// A 3x3 matrix, indexed [row][column].
using CMat3 = std::array<CVec3, 3>;

/// Positions of the symmetrical components in a `CVec3`.
inline constexpr std::size_t kZeroSequence = 0;
inline constexpr std::size_t kPositiveSequence = 1;
inline constexpr std::size_t kNegativeSequence = 2;

/// The operator a, a turn by +120 degrees, and its square.
inline constexpr Complex kOperatorA{-0.5, kSqrt3 / 2.0};
inline constexpr Complex kOperatorA2{-0.5, -kSqrt3 / 2.0};

constexpr CVec3 operator+(CVec3 const& a, CVec3 const& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
constexpr CVec3 operator-(CVec3 const& a, CVec3 const& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
constexpr CVec3 operator-(CVec3 const& v) { return {-v[0], -v[1], -v[2]}; }
constexpr CVec3 operator*(Complex const& z, CVec3 const& v) { return {z * v[0], z * v[1], z * v[2]}; }
constexpr CVec3 operator*(double factor, CVec3 const& v) { return {factor * v[0], factor * v[1], factor * v[2]}; }
constexpr CVec3& operator+=(CVec3& a, CVec3 const& b) { return a = a + b; }
constexpr CVec3& operator-=(CVec3& a, CVec3 const& b) { return a = a - b; }

/// The sum of the three elements: 3 V0 or 3 I0 of phase values.
constexpr Complex CVec3Sum(CVec3 const& v) { return v[0] + v[1] + v[2]; }
constexpr CVec3 CVec3MulElements(CVec3 const& a, CVec3 const& b) { return {a[0] * b[0], a[1] * b[1], a[2] * b[2]}; }
/// The sum of the products of the elements, without conjugation.
constexpr Complex CVec3Dot(CVec3 const& a, CVec3 const& b) { return CVec3Sum(CVec3MulElements(a, b)); }
constexpr CVec3 CVec3Conj(CVec3 const& v) { return {v[0].conj(), v[1].conj(), v[2].conj()}; }

/// The largest modulus of the three elements; an element that is not a number is passed over.
inline double CVec3MaxModulus(CVec3 const& v) {
    double largest = 0.0;
    for (Complex const& element : v) largest = std::fmax(largest, element.abs());
    return largest;
}

constexpr CMat3 operator+(CMat3 const& a, CMat3 const& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
constexpr CMat3 operator-(CMat3 const& a, CMat3 const& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
constexpr CMat3 operator*(Complex const& z, CMat3 const& m) { return {z * m[0], z * m[1], z * m[2]}; }
constexpr CMat3 operator*(double factor, CMat3 const& m) { return {factor * m[0], factor * m[1], factor * m[2]}; }
constexpr CVec3 operator*(CMat3 const& m, CVec3 const& v) {
    return {CVec3Dot(m[0], v), CVec3Dot(m[1], v), CVec3Dot(m[2], v)};
}
constexpr CMat3 operator*(CMat3 const& a, CMat3 const& b) {
    auto const times_b = [&b](CVec3 const& row) { return row[0] * b[0] + row[1] * b[1] + row[2] * b[2]; };
    return {times_b(a[0]), times_b(a[1]), times_b(a[2])};
}

/// The matrix with `diagonal` on its diagonal and zeros elsewhere.
constexpr CMat3 CMat3Diagonal(CVec3 const& diagonal) {
    return {CVec3{diagonal[0], {}, {}}, CVec3{Complex{}, diagonal[1], {}}, CVec3{Complex{}, {}, diagonal[2]}};
}

/// The matrix of a balanced three-phase element: `self` on the diagonal, `mutual` elsewhere.
constexpr CMat3 CMat3Balanced(Complex const& self, Complex const& mutual) {
    return {CVec3{self, mutual, mutual}, CVec3{mutual, self, mutual}, CVec3{mutual, mutual, self}};
}

/// Inverts by cofactors. Returns 0, or 1 and leaves `inverse` alone when the determinant's modulus is below 0.01;
/// that bound is absolute, so scale a matrix of small elements first.
int CMat3Invert(CMat3 const& m, CMat3& inverse);

/// Fortescue's matrix T: phase values = T * symmetrical components.
inline constexpr CMat3 kSequenceToPhase{CVec3{kComplexOne, kComplexOne, kComplexOne},
                                        CVec3{kComplexOne, kOperatorA2, kOperatorA},
                                        CVec3{kComplexOne, kOperatorA, kOperatorA2}};
/// Its inverse: symmetrical components = Tinv * phase values.
inline constexpr CMat3 kPhaseToSequence =
    (1.0 / 3.0) * CMat3{kSequenceToPhase[0], kSequenceToPhase[2], kSequenceToPhase[1]};

constexpr CVec3 to_sequence(CVec3 const& phases) { return kPhaseToSequence * phases; }
constexpr CVec3 to_phases(CVec3 const& components) { return kSequenceToPhase * components; }

// The same operations by name, with the result as an argument. The result may be one of the operands.

constexpr void SymmetricalComponentMatrices(CMat3& t, CMat3& t_inverse) {
    t = kSequenceToPhase;
    t_inverse = kPhaseToSequence;
}
constexpr void CMat3Mul(CMat3 const& a, CMat3 const& b, CMat3& product) { product = a * b; }
constexpr void CMat3MulVec(CMat3 const& m, CVec3 const& v, CVec3& product) { product = m * v; }
constexpr void CVec3Add(CVec3 const& a, CVec3 const& b, CVec3& sum) { sum = a + b; }
constexpr void CVec3Sub(CVec3 const& a, CVec3 const& b, CVec3& difference) { difference = a - b; }
constexpr void CVec3Copy(CVec3 const& source, CVec3& copy) { copy = source; }
constexpr void CMat3Add(CMat3 const& a, CMat3 const& b, CMat3& sum) { sum = a + b; }
constexpr void CMat3Sub(CMat3 const& a, CMat3 const& b, CMat3& difference) { difference = a - b; }
constexpr void CMat3Copy(CMat3 const& source, CMat3& copy) { copy = source; }
constexpr void CMat3GetRow(CMat3 const& m, CVec3& out, std::size_t row) { out = m[row]; }

}  // namespace qxeva
