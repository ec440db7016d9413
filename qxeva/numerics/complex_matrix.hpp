#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "numerics/complex.hpp"

namespace qxeva {

/// A complex matrix of any size. It forgives misuse: an index out of range reads as zero and is not written, operands
/// that do not fit give the empty 0 x 0 matrix, and a compound assignment with them does nothing.
class ComplexMatrix {
public:
    /// As both ends of a rotation's range: all rows or columns.
    static constexpr int kWholeRange = -1;

    ComplexMatrix() = default;
    /// A matrix of zeros; it has no elements unless both dimensions are positive.
    ComplexMatrix(int rows, int cols);

    /// Symmetrical components (0, 1, 2) to phase values.
    static ComplexMatrix fortescue();
    /// Components (0, alpha, beta) to phase values; orthonormal.
    static ComplexMatrix clarke();

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    bool isSquare() const { return rows_ == cols_; }

    Complex get(int row, int col) const;
    void set(int row, int col, Complex const& value);
    void copyElement(int from_row, int from_col, int to_row, int to_col);
    void addToElement(int row, int col, Complex const& value) { set(row, col, get(row, col) + value); }
    void multiplyElement(int row, int col, Complex const& value) { set(row, col, get(row, col) * value); }

    /// Copies `m` in with its first element at [row][col], if all of it fits.
    void setSubMatrix(int row, int col, ComplexMatrix const& m);
    /// The block between two corners, both included.
    ComplexMatrix subMatrix(int first_row, int first_col, int last_row, int last_col) const;

    void addRow(int source, int target) { addRowTimes(1.0, source, target); }
    void subtractRow(int source, int target) { addRowTimes(-1.0, source, target); }
    void addColumn(int source, int target) { addColumnTimes(1.0, source, target); }
    void subtractColumn(int source, int target) { addColumnTimes(-1.0, source, target); }

    // Each moves the range first..last by one place; what falls out at one end comes in at the other.
    void rotateColumnsLeft(int first, int last);
    void rotateColumnsRight(int first, int last);
    void rotateRowsUp(int first, int last);
    void rotateRowsDown(int first, int last);

    ComplexMatrix copy() const { return *this; }
    ComplexMatrix transpose() const;

    /// Replaces this square matrix by its LU form and records the row exchanges. False, with nothing changed, when it
    /// is not square or all of a row is below 1e-20. A pivot below 1e-20 is raised to that.
    bool luDecompose(std::vector<std::size_t>& index);
    /// Replaces `b`, a row or a column, by the solution.
    static void luSolve(ComplexMatrix const& lu, std::span<std::size_t const> index, ComplexMatrix& b);
    /// The inverse; the empty matrix where `luDecompose` fails.
    ComplexMatrix inverse() const;

    ComplexMatrix& operator+=(ComplexMatrix const& m);
    ComplexMatrix& operator-=(ComplexMatrix const& m) { return *this += -m; }
    ComplexMatrix& operator*=(Complex const& z);
    ComplexMatrix& operator/=(Complex const& z);
    ComplexMatrix operator-() const;
    ComplexMatrix operator+(ComplexMatrix const& m) const { return hasShapeOf(m) ? copy() += m : ComplexMatrix{}; }
    ComplexMatrix operator-(ComplexMatrix const& m) const { return *this + -m; }
    ComplexMatrix operator*(ComplexMatrix const& m) const;
    ComplexMatrix operator*(Complex const& z) const { return copy() *= z; }
    friend ComplexMatrix operator*(Complex const& z, ComplexMatrix const& m) { return m * z; }
    ComplexMatrix operator/(Complex const& z) const { return copy() /= z; }
    ComplexMatrix operator/(double divisor) const;

    /// Equal dimensions, and elements that differ by less than 1e-20.
    bool operator==(ComplexMatrix const& m) const;

private:
    bool hasShapeOf(ComplexMatrix const& m) const { return rows_ == m.rows_ && cols_ == m.cols_; }
    bool contains(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < cols_; }
    std::size_t position(int row, int col) const;
    void addRowTimes(double factor, int source, int target);
    void addColumnTimes(double factor, int source, int target);
    void rotateColumns(int first, int last, bool left);

    int rows_ = 0;
    int cols_ = 0;
    std::vector<Complex> data_;
};

}  // namespace qxeva
