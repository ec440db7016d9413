/*
 * Inverts a 3x3 complex matrix by dividing the transposed cofactors by the determinant.
 */
#include "numerics/three_phase.hpp"

namespace qxeva {

int CMat3Invert(CMat3 const& m, CMat3& inverse) {
    constexpr double kSmallestDeterminant = 0.01;

    // Taking the other rows and columns in cyclic order gives each cofactor its sign.
    auto const cofactor = [&m](std::size_t row, std::size_t column) {
        // For row 0, column 1 this gives m[1][2] * m[2][0] - m[1][0] * m[2][2], with the minus
        // sign already in it.
        std::size_t const r1 = (row + 1) % 3;
        std::size_t const r2 = (row + 2) % 3;
        std::size_t const c1 = (column + 1) % 3;
        std::size_t const c2 = (column + 2) % 3;
        return m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
    };
    Complex const determinant = CVec3Dot(m[0], {cofactor(0, 0), cofactor(0, 1), cofactor(0, 2)});
    if (determinant.abs() < kSmallestDeterminant) return 1;

    // Built apart, because `inverse` may be `m` itself, which the cofactors still read.
    CMat3 result;
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) result[i][j] = cplx_div(cofactor(j, i), determinant);
    }
    inverse = result;
    return 0;
}

}  // namespace qxeva
