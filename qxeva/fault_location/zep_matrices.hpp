// The float matrices of the error budget. Their size limit bounds the work that a line of very many different sections
// can ask for.
#pragma once

#include <cstddef>

#include "frame/status.hpp"
#include "numerics/float_matrix.hpp"

namespace qxeva {

inline constexpr std::size_t kMaxMatrixBlock = 65532 / sizeof(float);

// Each makes a matrix of zeros. They return `kZepMatrixTooLarge`, or `kZepMatrixNotAllocated` for one without elements.

/// At most `kMaxMatrixBlock` elements in all.
Status create_matrix(std::size_t rows, std::size_t cols, FloatMatrix& matrix);
/// At most `kMaxMatrixBlock` rows, and as many columns.
Status create_big_matrix(std::size_t rows, std::size_t cols, FloatMatrix& matrix);
/// An n x n band matrix; element (i, j) is `matrix[i][j - i + half_width]`.
Status create_hollow_matrix(std::size_t n, std::size_t half_width, FloatMatrix& matrix);

FloatMatrix transposed(FloatMatrix const& a);

/// a b', for matrices with equally long rows.
FloatMatrix times_transposed(FloatMatrix const& a, FloatMatrix const& b);

/// The covariance A C A' of A x, where x has the covariance C. Only the elements of C that lie less than `band` from
/// its diagonal are read.
Status covariance_transform(FloatMatrix const& a, FloatMatrix const& c, std::size_t band, FloatMatrix& result);

/// The root of the sum of the eigenvalues of a 2 x 2 covariance matrix; 0 when that sum is negative. The sum is the
/// matrix's trace, so the covariance of the two parts plays no role.
double total_deviation(double first_variance, double second_variance);

}  // namespace qxeva
