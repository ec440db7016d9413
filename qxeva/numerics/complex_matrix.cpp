/*
 * Stores a complex matrix as one vector, row after row, and does its algebra there. Reads and
 * writes of single elements pass through bounds checks, and many results are built as fresh
 * matrices from a function of row and column. Decomposition, solution and inversion hand the raw
 * storage to the shared Crout templates instead. A solution needs the LU form together with the
 * row exchanges recorded by the same decomposition.
 */
#include "numerics/complex_matrix.hpp"

#include <algorithm>

#include "numerics/crout.hpp"

namespace qxeva {
namespace {

// Serves as null-row limit, smallest pivot and tolerance of equality at once, so a change shifts
// all three.
constexpr double kTiny = 1e-20;

struct ComplexField {
    using Value = Complex;
    using Real = double;

    static double modulus(Complex const& z) { return z.abs(); }
    static Complex reciprocal(Complex const& z) { return complex_div_real_by(1.0, z); }
    static bool is_null_row(double largest) { return largest < kTiny; }
    // The substitute is real whatever the phase of the small pivot. A NaN pivot fails the
    // comparison and stays.
    static Complex usable_pivot(Complex const& pivot) { return pivot.abs() < kTiny ? Complex{kTiny, 0.0} : pivot; }
};

/// The matrix whose elements are `element(row, col)`.
template <class Element>
ComplexMatrix generate(int rows, int cols, Element element) {
    ComplexMatrix m{rows, cols};
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) m.set(i, j, element(i, j));
    }
    return m;
}

}  // namespace

ComplexMatrix::ComplexMatrix(int rows, int cols) : rows_{rows}, cols_{cols} {
    if (rows > 0 && cols > 0) data_.resize(position(rows, 0));
}

ComplexMatrix ComplexMatrix::fortescue() {
    constexpr double kHalfTurn = 3.141592654;
    // The angle is -120 degrees times i * j: element (1, 2) lies at -240, element (2, 2) at -480,
    // which equals -120.
    return generate(3, 3, [](int i, int j) { return Complex::polar(1.0, -2 * i * j * kHalfTurn / 3.0); });
}

ComplexMatrix ComplexMatrix::clarke() {
    double const sqrt6 = std::sqrt(6.0);
    // Each column has unit length, the second by 4/6 + 1/6 + 1/6 = 1, so the transpose is the
    // inverse.
    double const elements[3][3] = {{1.0 / kSqrt3, 2.0 / sqrt6, 0.0},
                                   {1.0 / kSqrt3, -1.0 / sqrt6, 1.0 / kSqrt2},
                                   {1.0 / kSqrt3, -1.0 / sqrt6, -1.0 / kSqrt2}};
    return generate(3, 3, [&](int i, int j) { return Complex{elements[i][j], 0.0}; });
}

std::size_t ComplexMatrix::position(int row, int col) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col);
}

Complex ComplexMatrix::get(int row, int col) const {
    return contains(row, col) ? data_[position(row, col)] : Complex{};
}

void ComplexMatrix::set(int row, int col, Complex const& value) {
    if (contains(row, col)) data_[position(row, col)] = value;
}

void ComplexMatrix::copyElement(int from_row, int from_col, int to_row, int to_col) {
    // Without this check a source out of range would read as zero and erase the target.
    if (contains(from_row, from_col)) set(to_row, to_col, get(from_row, from_col));
}

void ComplexMatrix::setSubMatrix(int row, int col, ComplexMatrix const& m) {
    if (!contains(row, col) || m.rows_ > rows_ - row || m.cols_ > cols_ - col) return;
    for (int i = 0; i < m.rows_; ++i) {
        for (int j = 0; j < m.cols_; ++j) set(row + i, col + j, m.get(i, j));
    }
}

ComplexMatrix ComplexMatrix::subMatrix(int first_row, int first_col, int last_row, int last_col) const {
    // The far corner may lie outside: rows 2 to 4 of a 4-row matrix give three rows, the last one
    // zero.
    if (first_row < 0 || first_col < 0 || last_row < first_row || last_col < first_col) return {};
    return generate(last_row - first_row + 1, last_col - first_col + 1,
                    [&](int i, int j) { return get(first_row + i, first_col + j); });
}

void ComplexMatrix::addRowTimes(double factor, int source, int target) {
    if (!contains(source, 0)) return;
    for (int j = 0; j < cols_; ++j) addToElement(target, j, factor * get(source, j));
}

void ComplexMatrix::addColumnTimes(double factor, int source, int target) {
    if (!contains(0, source)) return;
    for (int i = 0; i < rows_; ++i) addToElement(i, target, factor * get(i, source));
}

void ComplexMatrix::rotateColumns(int first, int last, bool left) {
    // A single -1 is no shorthand: it fails the range check below and nothing moves.
    if (first == kWholeRange && last == kWholeRange) {
        first = 0;
        last = cols_ - 1;
    }
    if (first < 0 || last <= first || last >= cols_) return;
    for (int i = 0; i < rows_; ++i) {
        Complex* const begin = &data_[position(i, first)];
        Complex* const end = begin + (last - first + 1);
        // The middle argument is the element that comes first afterwards: a b c becomes b c a to
        // the left, c a b to the right.
        std::rotate(begin, left ? begin + 1 : end - 1, end);
    }
}

void ComplexMatrix::rotateColumnsLeft(int first, int last) { rotateColumns(first, last, true); }

void ComplexMatrix::rotateColumnsRight(int first, int last) { rotateColumns(first, last, false); }

void ComplexMatrix::rotateRowsUp(int first, int last) {
    // Rows turn as the columns of the transpose, so the range is checked against the number of
    // rows.
    ComplexMatrix turned = transpose();
    turned.rotateColumnsLeft(first, last);
    *this = turned.transpose();
}

void ComplexMatrix::rotateRowsDown(int first, int last) {
    ComplexMatrix turned = transpose();
    turned.rotateColumnsRight(first, last);
    *this = turned.transpose();
}

ComplexMatrix ComplexMatrix::transpose() const {
    return generate(cols_, rows_, [this](int i, int j) { return get(j, i); });
}

bool ComplexMatrix::luDecompose(std::vector<std::size_t>& index) {
    if (!isSquare() || data_.empty()) return false;
    return crout::decompose<ComplexField>(data_.data(), static_cast<std::size_t>(rows_), index) != 0;
}

void ComplexMatrix::luSolve(ComplexMatrix const& lu, std::span<std::size_t const> index, ComplexMatrix& b) {
    // The length of `index` is taken as n: `lu` must hold n * n elements and `b` n, otherwise `b`
    // stays as it is.
    if (lu.data_.size() != index.size() * index.size() || b.data_.size() != index.size()) return;
    crout::substitute<Complex>(lu.data_.data(), index, b.data_);
}

ComplexMatrix ComplexMatrix::inverse() const {
    ComplexMatrix lu = *this;
    std::vector<std::size_t> index;
    if (!lu.luDecompose(index)) return {};
    ComplexMatrix result{rows_, cols_};
    crout::invert<Complex>(lu.data_.data(), index, kComplexOne, result.data_.data());
    return result;
}

ComplexMatrix& ComplexMatrix::operator+=(ComplexMatrix const& m) {
    if (!hasShapeOf(m)) return *this;
    for (std::size_t k = 0; k < data_.size(); ++k) data_[k] += m.data_[k];
    return *this;
}

ComplexMatrix& ComplexMatrix::operator*=(Complex const& z) {
    for (Complex& element : data_) element *= z;
    return *this;
}

ComplexMatrix& ComplexMatrix::operator/=(Complex const& z) {
    // A zero divisor makes every element NaN, as this quotient is 0 / 0 in both parts; the
    // division by a real zero can also give infinities.
    for (Complex& element : data_) element = element / z;
    return *this;
}

ComplexMatrix ComplexMatrix::operator-() const {
    return generate(rows_, cols_, [this](int i, int j) { return -get(i, j); });
}

ComplexMatrix ComplexMatrix::operator*(ComplexMatrix const& m) const {
    if (cols_ != m.rows_) return {};
    return generate(rows_, m.cols_, [&](int i, int j) {
        Complex sum;
        for (int k = 0; k < cols_; ++k) sum += get(i, k) * m.get(k, j);
        return sum;
    });
}

ComplexMatrix ComplexMatrix::operator/(double divisor) const {
    return generate(rows_, cols_, [&](int i, int j) { return get(i, j) / divisor; });
}

bool ComplexMatrix::operator==(ComplexMatrix const& m) const {
    // The tolerance is absolute. Near 1, neighbouring doubles are already about 1e-16 apart, so
    // only identical values match there. NaN matches nothing, itself included.
    auto const alike = [](Complex const& a, Complex const& b) { return (a - b).abs() < kTiny; };
    return hasShapeOf(m) && std::ranges::equal(data_, m.data_, alike);
}

}  // namespace qxeva
