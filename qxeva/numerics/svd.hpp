#pragma once

#include <span>
#include <vector>

#include "numerics/float_matrix.hpp"

namespace qxeva {

/// A = U diag(w) V', for an m x n matrix A.
struct Svd {
    FloatMatrix u;         ///< m x n, with orthonormal columns.
    std::vector<float> w;  ///< The n singular values, none negative, in no particular order.
    FloatMatrix v;         ///< n x n; V itself, not its transpose.
};

inline constexpr int kSvdTooFewRows = -1;
inline constexpr int kSvdNoColumns = -2;
inline constexpr int kSvdNotConverged = -3;

/// The singular-value decomposition after Golub and Reinsch. Returns 0 or one of the codes above, after which
/// `result` means nothing.
int svd_decompose(FloatMatrix const& a, Svd& result);

/// The least-squares solution x of A x = b. Singular values that the caller has set to zero are left out.
/// Returns 0, or -1 for a matrix without columns.
int svd_solve(Svd const& svd, std::span<float const> b, std::span<float> x);

}  // namespace qxeva
