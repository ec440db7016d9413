#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

namespace qxeva {

/// A small dense matrix of single-precision values, stored by rows and indexed `m[row][column]`.
class FloatMatrix {
public:
    FloatMatrix() = default;
    /// A matrix of zeros.
    FloatMatrix(std::size_t rows, std::size_t cols) : rows_{rows}, cols_{cols}, elements_(rows * cols) {}
    /// From its rows, which all have the length of the first.
    FloatMatrix(std::initializer_list<std::initializer_list<float>> rows);

    std::size_t rows() const { return rows_; }
    std::size_t cols() const { return cols_; }
    std::span<float> operator[](std::size_t row) { return {elements_.data() + row * cols_, cols_}; }
    std::span<float const> operator[](std::size_t row) const { return {elements_.data() + row * cols_, cols_}; }

private:
    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
    std::vector<float> elements_;
};

/// The matrix has no rows or no columns.
inline constexpr int kFmatEmpty = -1;
/// `fmat_lu_decompose`: a row is entirely zero.
inline constexpr int kFmatZeroRow = -2;
/// `fmat_invert`: the decomposition failed.
inline constexpr int kFmatNotDecomposed = -3;

/// The matrix whose rows lie one after the other in `block`; elements that the block lacks are zero.
FloatMatrix fmat_rows_rect(std::span<float const> block, std::size_t rows, std::size_t cols);
inline FloatMatrix fmat_rows(std::span<float const> block, std::size_t n) { return fmat_rows_rect(block, n, n); }

/// The row exchanges of an LU decomposition.
struct RowPermutation {
    std::vector<std::size_t> index;  ///< The row exchanged with row j at step j.
    int parity = 1;                  ///< +1 for an even number of exchanges, otherwise -1.
};

/// Replaces the square matrix `a` by its LU form (Crout, implicit partial pivoting). Returns 0, `kFmatEmpty` or
/// `kFmatZeroRow`. Any other singular matrix passes, with 1e-20 in place of a zero pivot.
int fmat_lu_decompose(FloatMatrix& a, RowPermutation& permutation);

/// Replaces the right-hand side `b` by the solution.
void fmat_lu_solve(FloatMatrix const& lu, RowPermutation const& permutation, std::span<float> b);

/// Inverts the square matrix `a`, which is left in its LU form. Returns 0, `kFmatEmpty` or `kFmatNotDecomposed`.
/// Only a row of zeros is reported: other singular matrices give 0 and huge elements.
int fmat_invert(FloatMatrix& a, FloatMatrix& inverse);

}  // namespace qxeva
