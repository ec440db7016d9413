#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

/// Crout's LU decomposition with implicit partial pivoting, shared by the real and the complex matrices.
///
/// `Field` supplies the types `Value` and `Real` and the functions `modulus`, `reciprocal`, `is_null_row` (of a row's
/// largest modulus) and `usable_pivot`. Matrices are n x n and stored by rows.
namespace qxeva::crout {

/// Decomposes in place and returns the parity of the row exchanges; returns 0 and changes nothing when a row is null.
template <class Field>
int decompose(typename Field::Value* elements, std::size_t n, std::vector<std::size_t>& index) {
    using Real = typename Field::Real;
    auto const a = [=](std::size_t row) { return std::span{elements + row * n, n}; };

    std::vector<Real> scale(n);
    for (std::size_t i = 0; i < n; ++i) {
        Real largest = 0;
        for (auto const& element : a(i)) largest = std::max(largest, Field::modulus(element));
        if (Field::is_null_row(largest)) return 0;
        scale[i] = 1 / largest;
    }

    int parity = 1;
    index.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t k = 0; k < std::min(i, j); ++k) a(i)[j] -= a(i)[k] * a(k)[j];
        }

        std::size_t pivot_row = j;  // stays when the whole column is NaN
        Real best_merit = 0;
        for (std::size_t i = j; i < n; ++i) {
            if (Real const merit = scale[i] * Field::modulus(a(i)[j]); merit >= best_merit) {
                best_merit = merit;
                pivot_row = i;
            }
        }
        if (pivot_row != j) {
            std::ranges::swap_ranges(a(pivot_row), a(j));
            scale[pivot_row] = scale[j];
            parity = -parity;
        }
        index[j] = pivot_row;

        a(j)[j] = Field::usable_pivot(a(j)[j]);
        auto const reciprocal = Field::reciprocal(a(j)[j]);
        for (std::size_t i = j + 1; i < n; ++i) a(i)[j] *= reciprocal;
    }
    return parity;
}

/// Replaces the right-hand side `b` by the solution.
template <class Value>
void substitute(Value const* lu, std::span<std::size_t const> index, std::span<Value> b) {
    std::size_t const n = index.size();
    std::size_t first_non_zero = n;  // the leading zeros of b need no work
    for (std::size_t i = 0; i < n; ++i) {
        std::swap(b[i], b[index[i]]);
        for (std::size_t k = first_non_zero; k < i; ++k) b[i] -= lu[i * n + k] * b[k];
        if (first_non_zero == n && b[i] != Value{}) first_non_zero = i;
    }
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t k = i + 1; k < n; ++k) b[i] -= lu[i * n + k] * b[k];
        b[i] = b[i] / lu[i * n + i];
    }
}

/// Writes the inverse, one column for each unit vector.
template <class Value>
void invert(Value const* lu, std::span<std::size_t const> index, Value const& one, Value* inverse) {
    std::size_t const n = index.size();
    std::vector<Value> column;
    for (std::size_t j = 0; j < n; ++j) {
        column.assign(n, Value{});
        column[j] = one;
        substitute<Value>(lu, index, column);
        for (std::size_t i = 0; i < n; ++i) inverse[i * n + j] = column[i];
    }
}

}  // namespace qxeva::crout
