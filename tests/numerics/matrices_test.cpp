/*
 * Tests the float matrix inversion, the singular value decomposition and the complex matrix class,
 * on known results as well as on input that is singular, misshapen or NaN. The float routines
 * report trouble through return codes, 0 meaning success, whereas ComplexMatrix answers operands
 * that do not fit with an empty matrix or by leaving the target alone.
 */
#include <algorithm>
#include <array>

#include "numerics/complex_matrix.hpp"
#include "numerics/float_matrix.hpp"
#include "numerics/statistics.hpp"
#include "numerics/svd.hpp"
#include "support/complex_near.hpp"

namespace qxeva {
namespace {

using test::is_near;

void expect_inverse(FloatMatrix a, FloatMatrix const& expected) {
    FloatMatrix inverse;
    ASSERT_EQ(fmat_invert(a, inverse), 0);
    for (std::size_t i = 0; i < a.rows(); ++i) {
        for (std::size_t j = 0; j < a.cols(); ++j) {
            // The tolerance is relative, so an expected 0 must be met exactly.
            EXPECT_NEAR(inverse[i][j], expected[i][j], 1e-3 * std::abs(expected[i][j]));
        }
    }
}

TEST(FloatMatrix, InvertsWithPivoting) {
    // A Hilbert matrix, whose inverse is known in whole numbers although it is badly conditioned.
    expect_inverse({{1, 1 / 2.F, 1 / 3.F}, {1 / 2.F, 1 / 3.F, 1 / 4.F}, {1 / 3.F, 1 / 4.F, 1 / 5.F}},
                   {{9, -36, 30}, {-36, 192, -180}, {30, -180, 180}});
    // The first pivot is 0, so this works only if rows are exchanged.
    expect_inverse(fmat_rows(std::array{0.F, 1.F, 2.F, 0.F}, 2), {{0, 0.5F}, {1, 0}});
}

// Success does not mean that the matrix was invertible. Two equal rows pass with code 0 and give
// huge entries, so callers must judge the size themselves. A column of NaN offers no pivot, and
// the rows then stay in their order.
TEST(FloatMatrix, ReportsOnlyAZeroRowAndSurvivesNaN) {
    FloatMatrix inverse;
    FloatMatrix zero_row{{1, 2}, {0, 0}};
    EXPECT_EQ(fmat_invert(zero_row, inverse), kFmatNotDecomposed);

    FloatMatrix equal_rows{{1, 2}, {1, 2}};
    ASSERT_EQ(fmat_invert(equal_rows, inverse), 0);
    EXPECT_GT(std::abs(inverse[0][0]), 1e15F);

    FloatMatrix poisoned{{NAN, 1}, {NAN, 1}};
    RowPermutation permutation;
    EXPECT_EQ(fmat_lu_decompose(poisoned, permutation), 0);
    EXPECT_EQ(permutation.index, (std::vector<std::size_t>{0, 1}));
}

/// A rows x cols matrix of the given rank, as a sum of outer products.
FloatMatrix random_matrix(RandomSource& random, std::size_t rows, std::size_t cols, std::size_t rank) {
    FloatMatrix m(rows, cols);
    // With rank 0 the loop does not run and the matrix stays zero.
    for (std::size_t k = 0; k < rank; ++k) {
        std::vector<double> row(cols);
        std::ranges::generate(row, [&] { return random.rand_gauss(0, 1); });
        for (std::size_t i = 0; i < rows; ++i) {
            // One factor for each row of the matrix, applied to the same random row, adds one to
            // the rank.
            double const factor = random.rand_gauss(0, 1);
            for (std::size_t j = 0; j < cols; ++j) m[i][j] += static_cast<float>(factor * row[j]);
        }
    }
    return m;
}

void expect_restores(Svd const& svd, FloatMatrix const& a) {
    // Errors are measured against the largest singular value. For the zero matrix this is 0, and
    // the product must then be exact.
    float const norm = std::ranges::max(svd.w);
    for (std::size_t i = 0; i < a.rows(); ++i) {
        for (std::size_t j = 0; j < a.cols(); ++j) {
            float restored = 0;
            for (std::size_t k = 0; k < a.cols(); ++k) restored += svd.u[i][k] * svd.w[k] * svd.v[j][k];
            EXPECT_NEAR(restored, a[i][j], 1e-5 * norm);
        }
    }
}

TEST(Svd, RestoresMatricesOfEveryRank) {
    RandomSource random;
    for (std::size_t const rows : {6U, 9U}) {
        for (std::size_t rank = 0; rank <= 6; ++rank) {
            FloatMatrix const a = random_matrix(random, rows, 6, rank);
            Svd svd;
            ASSERT_EQ(svd_decompose(a, svd), 0);
            expect_restores(svd, a);
            // Rounding leaves small values where zeros belong, so only those above this level
            // count towards the rank.
            float const noise = 1e-5F * std::ranges::max(svd.w);
            EXPECT_EQ(std::ranges::count_if(svd.w, [&](float w) { return w > noise; }), rank);
        }
    }
    // A zero on the diagonal beside a nonzero neighbour needs separate treatment in the QR
    // iteration, which could otherwise not split the matrix there.
    FloatMatrix const zero_on_the_diagonal{{0, 1, 0}, {0, 2, 3}, {0, 0, 4}};
    Svd svd;
    ASSERT_EQ(svd_decompose(zero_on_the_diagonal, svd), 0);
    expect_restores(svd, zero_on_the_diagonal);
}

TEST(Svd, GivesKnownValuesAndTheLeastSquaresLine) {
    Svd svd;
    // The transposed matrix times itself is {25, 20; 20, 25} with eigenvalues 45 and 5, whose
    // roots are the expected values. Using max and min keeps the test free of the order in w.
    ASSERT_EQ(svd_decompose({{3, 0}, {4, 5}}, svd), 0);
    EXPECT_NEAR(std::ranges::max(svd.w), 6.70820, 1e-5);
    EXPECT_NEAR(std::ranges::min(svd.w), 2.23607, 1e-5);

    // Fits a line through (0, 6), (1, 0) and (2, 0). The result 5 - 3x misses them by 1, 2 and 1.
    ASSERT_EQ(svd_decompose({{1, 0}, {1, 1}, {1, 2}}, svd), 0);
    std::array<float, 2> line{};
    ASSERT_EQ(svd_solve(svd, std::array{6.F, 0.F, 0.F}, line), 0);
    EXPECT_NEAR(line[0], 5, 1e-5);
    EXPECT_NEAR(line[1], -3, 1e-5);
}

TEST(Svd, NamesWhatItCannotDecompose) {
    Svd svd;
    EXPECT_EQ(svd_decompose(FloatMatrix(2, 3), svd), kSvdTooFewRows);
    EXPECT_EQ(svd_decompose(FloatMatrix(2, 0), svd), kSvdNoColumns);
    // NaN must end in an error code and not in an endless iteration.
    EXPECT_EQ(svd_decompose({{NAN, 1}, {1, 1}}, svd), kSvdNotConverged);
}

/// Holds 1, 2, 3, ... by rows.
ComplexMatrix counting(int rows, int cols) {
    ComplexMatrix m{rows, cols};
    for (int k = 0; k < rows * cols; ++k) m.set(k / cols, k % cols, {k + 1.0, 0.0});
    return m;
}

std::vector<double> real_parts(ComplexMatrix const& m) {
    std::vector<double> parts;
    for (int i = 0; i < m.rows(); ++i) {
        for (int j = 0; j < m.cols(); ++j) parts.push_back(m.get(i, j).re);
    }
    return parts;
}

TEST(ComplexMatrix, RowAndColumnOperations) {
    struct Case {
        void (ComplexMatrix::*operation)(int, int);
        int first, second;
        std::vector<double> expected;
    };
    // A range of -1, -1 means the whole matrix, and a range or index past the edge changes
    // nothing. For subtractRow and addColumn the first index is the source and the second the
    // target: row 1 becomes 4-1, 5-2, 6-3.
    Case const cases[] = {
        {&ComplexMatrix::rotateColumnsLeft, -1, -1, {2, 3, 1, 5, 6, 4, 8, 9, 7}},
        {&ComplexMatrix::rotateColumnsRight, 0, 2, {3, 1, 2, 6, 4, 5, 9, 7, 8}},
        {&ComplexMatrix::rotateRowsUp, -1, -1, {4, 5, 6, 7, 8, 9, 1, 2, 3}},
        {&ComplexMatrix::rotateRowsDown, 1, 2, {1, 2, 3, 7, 8, 9, 4, 5, 6}},
        {&ComplexMatrix::rotateRowsDown, 1, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {&ComplexMatrix::subtractRow, 0, 1, {1, 2, 3, 3, 3, 3, 7, 8, 9}},
        {&ComplexMatrix::addColumn, 2, 0, {4, 2, 3, 10, 5, 6, 16, 8, 9}},
        {&ComplexMatrix::addColumn, 0, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (Case const& c : cases) {
        ComplexMatrix m = counting(3, 3);
        (m.*c.operation)(c.first, c.second);
        EXPECT_EQ(real_parts(m), c.expected);
    }
}

TEST(ComplexMatrix, ForgivesOperandsThatDoNotFit) {
    ComplexMatrix m = counting(2, 3);
    for (ComplexMatrix const& result : {m * m, m + m.transpose(), m.inverse(), ComplexMatrix(2, 2).inverse()}) {
        EXPECT_EQ(result, ComplexMatrix{});
    }
    m -= counting(3, 2);
    // The block would reach past the last row, so nothing is written, not even the part that fits.
    m.setSubMatrix(1, 1, counting(2, 2));
    EXPECT_EQ(m, counting(2, 3));
    // Rows 1 to 2 and columns 2 to 3 are asked for; only the element at row 1, column 2 exists,
    // and the rest is filled with zeros.
    EXPECT_EQ(real_parts(m.subMatrix(1, 2, 2, 3)), (std::vector<double>{6, 0, 0, 0}));
    EXPECT_EQ(ComplexMatrix(-1, -3).get(0, 0), Complex{});
}

TEST(ComplexMatrix, InvertsTheModalTransformations) {
    // fortescue() leads from sequence to phase values, so its inverse is kPhaseToSequence.
    ComplexMatrix const fortescue_inverse = ComplexMatrix::fortescue().inverse();
    ComplexMatrix const clarke_inverse = ComplexMatrix::clarke().inverse();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_TRUE(is_near(fortescue_inverse.get(i, j), kPhaseToSequence[i][j], 1e-8));
            // The inverse equals the transpose, so this Clarke matrix is the orthogonal form that
            // preserves power.
            EXPECT_TRUE(is_near(clarke_inverse.get(i, j), ComplexMatrix::clarke().get(j, i)));
        }
    }
}

}  // namespace
}  // namespace qxeva
