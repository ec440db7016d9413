/*
 * Creates float matrices within a block limit and provides the products that carry a covariance
 * through a linear map. The creating functions differ in what they count as the largest block.
 */
#include "fault_location/zep_matrices.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "fault_location/status_codes.hpp"
#include "frame/messages.hpp"

namespace qxeva {
namespace {

Status allocate(std::size_t rows, std::size_t cols, std::size_t largest_block, FloatMatrix& matrix) {
    // Checked before anything is allocated; on either error the caller's matrix stays as it was.
    if (largest_block > kMaxMatrixBlock) return kZepMatrixTooLarge;
    if (rows == 0 || cols == 0) return kZepMatrixNotAllocated;
    matrix = FloatMatrix(rows, cols);
    return kOk;
}

}  // namespace

Status create_matrix(std::size_t rows, std::size_t cols, FloatMatrix& matrix) {
    QX_TRACE(4, "Creating matrix (%zu x %zu)\n", rows, cols);
    return allocate(rows, cols, rows * cols, matrix);
}

Status create_big_matrix(std::size_t rows, std::size_t cols, FloatMatrix& matrix) {
    QX_TRACE(4, "Creating big matrix (%zu x %zu)\n", rows, cols);
    // Only the longer side counts here: 1000 x 500 is checked as 1000, whereas `create_matrix`
    // checks 500000.
    return allocate(rows, cols, std::max(rows, cols), matrix);
}

Status create_hollow_matrix(std::size_t n, std::size_t half_width, FloatMatrix& matrix) {
    QX_TRACE(4, "Creating hollow matrix (%zu x %zu, diag=%zu)\n", n, n, half_width);
    // Only the band is stored: a half width of 2 needs 5 columns per row.
    std::size_t const width = 2 * half_width + 1;
    return allocate(n, width, n * width, matrix);
}

FloatMatrix transposed(FloatMatrix const& a) {
    FloatMatrix result(a.cols(), a.rows());
    for (std::size_t i = 0; i < a.rows(); ++i) {
        for (std::size_t j = 0; j < a.cols(); ++j) result[j][i] = a[i][j];
    }
    return result;
}

FloatMatrix times_transposed(FloatMatrix const& a, FloatMatrix const& b) {
    FloatMatrix product(a.rows(), b.rows());
    for (std::size_t i = 0; i < a.rows(); ++i) {
        for (std::size_t j = 0; j < b.rows(); ++j) {
            product[i][j] = std::inner_product(a[i].begin(), a[i].end(), b[j].begin(), 0.0F);
        }
    }
    return product;
}

// Computes a * c * transposed(a), reading only the elements of c fewer than `band` places from its
// diagonal. A band of 1 uses the diagonal alone.
Status covariance_transform(FloatMatrix const& a, FloatMatrix const& c, std::size_t band, FloatMatrix& result) {
    std::size_t const n = a.cols();
    FloatMatrix a_c;
    if (Status const status = create_matrix(a.rows(), n, a_c); status != kOk) return status;
    for (std::size_t i = 0; i < a.rows(); ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            // The lower bound is tested first because j - band + 1 would wrap around in unsigned
            // arithmetic. For j = 5 and a band of 2, k runs from 4 to 6.
            for (std::size_t k = j < band ? 0 : j - band + 1; k < std::min(n, j + band); ++k) {
                a_c[i][j] += a[i][k] * c[k][j];
            }
        }
    }
    result = times_transposed(a_c, a);
    return kOk;
}

double total_deviation(double first_variance, double second_variance) {
    // A negative sum counts as zero, so the root does not become NaN.
    return std::sqrt(std::max(first_variance + second_variance, 0.0));
}

}  // namespace qxeva
