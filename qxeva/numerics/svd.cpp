#include "numerics/svd.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/notices.hpp"

namespace qxeva {
namespace {

constexpr int kMaxIterations = 30;

/// sqrt(a² + b²) without overflow or underflow of the squares.
float length(float a, float b) {
    float const larger = std::max(std::abs(a), std::abs(b));
    if (larger == 0.0F) return 0.0F;
    float const ratio = std::min(std::abs(a), std::abs(b)) / larger;
    return larger * std::sqrt(1.0F + ratio * ratio);
}

/// A Householder reflection I - 2 u u', with u of unit length or zero.
class Reflection {
public:
    /// The reflection that maps `x` to a multiple of the first unit vector. It acts on the indexes from `first` on.
    Reflection(std::vector<float> x, std::size_t first) : u_{std::move(x)}, first_{first} {
        float scale = 0.0F;
        for (float const element : u_) scale += std::abs(element);
        if (scale == 0.0F) return;

        float square = 0.0F;
        for (float& element : u_) {
            element /= scale;
            square += element * element;
        }
        // The image lies opposite the first element, so that the subtraction cannot cancel.
        float const image = -std::copysign(std::sqrt(square), u_[0]);
        float const norm = std::sqrt(2.0F * (square - u_[0] * image));
        u_[0] -= image;
        for (float& element : u_) element /= norm;
        image_ = scale * image;
    }

    float image() const { return image_; }

    /// m = H m
    void apply_to_columns_of(FloatMatrix& m, std::size_t first_column) const {
        for (std::size_t j = first_column; j < m.cols(); ++j) reflect([&](std::size_t i) -> float& { return m[i][j]; });
    }

    /// m = m H
    void apply_to_rows_of(FloatMatrix& m, std::size_t first_row) const {
        for (std::size_t i = first_row; i < m.rows(); ++i) reflect([&](std::size_t j) -> float& { return m[i][j]; });
    }

private:
    template <class Element>
    void reflect(Element element) const {
        float projection = 0.0F;
        for (std::size_t k = 0; k < u_.size(); ++k) projection += u_[k] * element(first_ + k);
        for (std::size_t k = 0; k < u_.size(); ++k) element(first_ + k) -= 2.0F * projection * u_[k];
    }

    std::vector<float> u_;
    std::size_t first_;
    float image_ = 0.0F;
};

/// The first `cols` columns of the product of the reflections.
FloatMatrix product_of(std::vector<Reflection> const& reflections, std::size_t rows, std::size_t cols) {
    FloatMatrix product(rows, cols);
    for (std::size_t i = 0; i < cols; ++i) product[i][i] = 1.0F;
    for (std::size_t i = reflections.size(); i-- > 0;) reflections[i].apply_to_columns_of(product, i);
    return product;
}

/// A Givens rotation that maps (a, b) to (radius, 0).
struct Rotation {
    float radius;
    float c = 1.0F;
    float s = 0.0F;

    Rotation(float a, float b) : radius{length(a, b)} {
        if (radius == 0.0F) return;
        c = a / radius;
        s = b / radius;
    }

    void apply(float& a, float& b) const {
        float const old_a = a;
        a = c * old_a + s * b;
        b = c * b - s * old_a;
    }

    void apply_to_columns(FloatMatrix& m, std::size_t first, std::size_t second) const {
        for (std::size_t i = 0; i < m.rows(); ++i) apply(m[i][first], m[i][second]);
    }
};

/// Keeps A = U B V' while B goes from bidiagonal to diagonal. B's diagonal is `w`; `super_[i]` is B[i-1][i].
class Diagonaliser {
public:
    Diagonaliser(FloatMatrix a, Svd& svd) : svd_{svd}, w_{svd.w}, super_(a.cols()) {
        std::size_t const m = a.rows();
        std::size_t const n = a.cols();
        w_.assign(n, 0.0F);
        std::vector<Reflection> left;
        std::vector<Reflection> right;
        for (std::size_t i = 0; i < n; ++i) {
            std::vector<float> column(m - i);
            for (std::size_t k = i; k < m; ++k) column[k - i] = a[k][i];
            left.emplace_back(std::move(column), i).apply_to_columns_of(a, i + 1);
            w_[i] = left.back().image();
            norm_ = std::max(norm_, std::abs(w_[i]) + std::abs(super_[i]));
            if (i + 1 == n) break;

            auto const row = a[i].subspan(i + 1);
            right.emplace_back(std::vector<float>(row.begin(), row.end()), i + 1).apply_to_rows_of(a, i + 1);
            super_[i + 1] = right.back().image();
        }
        svd_.u = product_of(left, m, n);
        svd_.v = product_of(right, n, n);
    }

    /// Iterates until singular value k stands alone; those after it must do so already.
    bool isolate(std::size_t k) {
        for (int iteration = 1;; ++iteration) {
            std::size_t const first = split_off_block(k);
            if (first == k) break;
            if (iteration == kMaxIterations) return false;
            qr_step(first, k);
        }
        if (w_[k] < 0.0F) {
            w_[k] = -w_[k];
            for (std::size_t i = 0; i < svd_.v.rows(); ++i) svd_.v[i][k] = -svd_.v[i][k];
        }
        return true;
    }

private:
    bool is_negligible(float x) const { return double{std::abs(x)} + double{norm_} == double{norm_}; }

    /// The first index of the block that ends at `last` and is not tied to the rows above it.
    std::size_t split_off_block(std::size_t last) {
        for (std::size_t first = last; first > 0; --first) {
            if (is_negligible(super_[first])) return first;
            if (is_negligible(w_[first - 1])) {
                cancel_superdiagonal(first, last);
                return first;
            }
        }
        return 0;
    }

    /// With w[first - 1] zero, chases the superdiagonal element of that row out to the right.
    void cancel_superdiagonal(std::size_t first, std::size_t last) {
        float c = 0.0F;
        float s = 1.0F;
        for (std::size_t i = first; i <= last; ++i) {
            float const bulge = s * super_[i];
            super_[i] *= c;
            if (is_negligible(bulge)) return;
            Rotation const rotation{w_[i], bulge};
            w_[i] = rotation.radius;
            rotation.apply_to_columns(svd_.u, i, first - 1);
            c = rotation.c;
            s = -rotation.s;
        }
    }

    /// (w[first]² - shift) / w[first], the shift being the eigenvalue of the bottom 2 x 2 minor of B'B that is nearer
    /// to its last diagonal element.
    float shifted_corner(std::size_t first, std::size_t last) const {
        float const x = w_[first];
        float const y = w_[last - 1];
        float const z = w_[last];
        float const g = last - 1 == first ? 0.0F : super_[last - 1];
        float const h = super_[last];
        float const f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0F * h * y);
        return ((x - z) * (x + z) + h * (y / (f + std::copysign(length(f, 1.0F), f)) - h)) / x;
    }

    /// One implicitly shifted QR step: rotations from the right and from the left chase a bulge down the block.
    void qr_step(std::size_t first, std::size_t last) {
        float above = shifted_corner(first, last);
        float bulge = super_[first + 1];
        for (std::size_t j = first; j < last; ++j) {
            Rotation const right{above, bulge};
            super_[j] = j == first ? 0.0F : right.radius;
            right.apply(w_[j], super_[j + 1]);
            bulge = 0.0F;
            right.apply(bulge, w_[j + 1]);
            right.apply_to_columns(svd_.v, j, j + 1);

            Rotation const left{w_[j], bulge};
            w_[j] = left.radius;
            left.apply(super_[j + 1], w_[j + 1]);
            left.apply_to_columns(svd_.u, j, j + 1);
            above = super_[j + 1];
            bulge = 0.0F;
            if (j + 1 < last) left.apply(bulge, super_[j + 2]);
        }
    }

    Svd& svd_;
    std::vector<float>& w_;
    std::vector<float> super_;
    float norm_ = 0.0F;
};

}  // namespace

int svd_decompose(FloatMatrix const& a, Svd& result) {
    if (a.rows() < a.cols()) {
        platform::notify("SVD: You must augment A with extra zero rows");
        return kSvdTooFewRows;
    }
    if (a.cols() == 0) return kSvdNoColumns;

    Diagonaliser diagonaliser{a, result};
    for (std::size_t k = a.cols(); k-- > 0;) {
        if (!diagonaliser.isolate(k)) {
            platform::notify("No convergence in 30 SVD iterations");
            return kSvdNotConverged;
        }
    }
    return 0;
}

int svd_solve(Svd const& svd, std::span<float const> b, std::span<float> x) {
    std::size_t const n = svd.w.size();
    if (n == 0) return kFmatEmpty;

    std::ranges::fill(x, 0.0F);
    for (std::size_t k = 0; k < n; ++k) {
        if (svd.w[k] == 0.0F) continue;
        float projection = 0.0F;
        for (std::size_t i = 0; i < svd.u.rows(); ++i) projection += svd.u[i][k] * b[i];
        for (std::size_t j = 0; j < n; ++j) x[j] += svd.v[j][k] * (projection / svd.w[k]);
    }
    return 0;
}

}  // namespace qxeva
