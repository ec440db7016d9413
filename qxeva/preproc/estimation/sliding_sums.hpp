#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace qxeva {

/// result[p] = sum over k of taps[k] x[p + k], for every position p at which the taps lie within x.
///
/// Each sum is formed in the order of k, so that equal windows give equal sums wherever they lie. The speed comes
/// from working on a block of neighbouring positions at once, which the compiler keeps in vector registers.
template <typename Sum>
std::vector<Sum> sliding_dot_products(std::span<float const> x, std::span<Sum const> taps) {
    if (taps.empty() || x.size() < taps.size()) return {};
    constexpr std::size_t kBlock = 128 / sizeof(Sum);
    std::size_t const count = x.size() - taps.size() + 1;
    std::vector<Sum> padded(x.size() + kBlock);
    std::ranges::copy(x, padded.begin());

    std::vector<Sum> result(count + kBlock);
    for (std::size_t first = 0; first < count; first += kBlock) {
        std::array<Sum, kBlock> sums{};
        Sum const* window = padded.data() + first;
        for (Sum const tap : taps) {
#pragma GCC unroll 32
            for (std::size_t p = 0; p < kBlock; ++p) sums[p] += tap * window[p];
            ++window;
        }
        std::ranges::copy(sums, result.data() + first);
    }
    result.resize(count);
    return result;
}

}  // namespace qxeva
