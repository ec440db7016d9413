/*
 * Builds single-precision matrices and lends their storage to the shared Crout templates, which
 * work on it in place. Solving takes the LU form and the permutation from the same decomposition,
 * while inversion runs both steps itself.
 */
#include "numerics/float_matrix.hpp"

#include <algorithm>
#include <cmath>

#include "numerics/crout.hpp"

namespace qxeva {
namespace {

struct FloatField {
    using Value = float;
    using Real = float;
    static constexpr float kTinyPivot = 1e-20F;

    static float modulus(float x) { return std::abs(x); }
    static float reciprocal(float x) { return 1.0F / x; }
    // Only an exact zero counts, here and for pivots; tiny values are used as they are.
    static bool is_null_row(float largest) { return largest == 0.0F; }
    static float usable_pivot(float pivot) { return pivot == 0.0F ? kTinyPivot : pivot; }
};

}  // namespace

FloatMatrix::FloatMatrix(std::initializer_list<std::initializer_list<float>> rows)
    : rows_{rows.size()}, cols_{rows.size() == 0 ? 0 : rows.begin()->size()} {
    for (auto const& row : rows) elements_.insert(elements_.end(), row);
    elements_.resize(rows_ * cols_);
}

FloatMatrix fmat_rows_rect(std::span<float const> block, std::size_t rows, std::size_t cols) {
    FloatMatrix matrix(rows, cols);
    // The smaller count protects both ends: five values for a 2 x 3 matrix leave its last element
    // zero.
    std::copy_n(block.begin(), std::min(block.size(), rows * cols), matrix[0].data());
    return matrix;
}

int fmat_lu_decompose(FloatMatrix& a, RowPermutation& permutation) {
    if (a.rows() == 0 || a.cols() != a.rows()) return kFmatEmpty;
    int const parity = crout::decompose<FloatField>(a[0].data(), a.rows(), permutation.index);
    if (parity == 0) return kFmatZeroRow;
    permutation.parity = parity;
    return 0;
}

void fmat_lu_solve(FloatMatrix const& lu, RowPermutation const& permutation, std::span<float> b) {
    crout::substitute<float>(lu[0].data(), permutation.index, b);
}

int fmat_invert(FloatMatrix& a, FloatMatrix& inverse) {
    // A matrix that has rows but is not square fails in the decomposition and so reports
    // `kFmatNotDecomposed`.
    if (a.rows() == 0) return kFmatEmpty;
    RowPermutation permutation;
    if (fmat_lu_decompose(a, permutation) != 0) return kFmatNotDecomposed;
    // `inverse` must be another object than `a`, whose LU form is still read below.
    inverse = FloatMatrix(a.rows(), a.rows());
    crout::invert<float>(a[0].data(), permutation.index, 1.0F, inverse[0].data());
    return 0;
}

}  // namespace qxeva
