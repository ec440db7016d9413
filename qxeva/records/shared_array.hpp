#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace qxeva {

/// An array whose copies all refer to the same elements, which live as long as any copy does.
/// The element model registers one recorded channel on several elements; this keeps that cheap.
template <typename T>
class SharedArray {
public:
    SharedArray() = default;

    /// Takes over `elements`. Assigning a vector leaves earlier copies with the old elements.
    SharedArray(std::vector<T> elements)  // NOLINT(google-explicit-constructor)
        : elements_{std::make_shared<std::vector<T>>(std::move(elements))} {}

    [[nodiscard]] std::size_t size() const { return elements_ ? elements_->size() : 0; }
    [[nodiscard]] bool empty() const { return size() == 0; }

    [[nodiscard]] T* data() { return elements_ ? elements_->data() : nullptr; }
    [[nodiscard]] T const* data() const { return elements_ ? elements_->data() : nullptr; }
    [[nodiscard]] T* begin() { return data(); }
    [[nodiscard]] T const* begin() const { return data(); }
    [[nodiscard]] T* end() { return data() + size(); }
    [[nodiscard]] T const* end() const { return data() + size(); }

    T& operator[](std::size_t index) { return (*elements_)[index]; }
    T const& operator[](std::size_t index) const { return (*elements_)[index]; }

    [[nodiscard]] std::span<T const> span() const { return {data(), size()}; }

private:
    std::shared_ptr<std::vector<T>> elements_;
};

}  // namespace qxeva
