#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

namespace qxeva {

/// Chains the positions of a table's records by the hash of a key, each chain in table order.
class PsdHashIndex {
public:
    static constexpr std::uint32_t kEnd = std::numeric_limits<std::uint32_t>::max();

    /// Enters the record at position `size()`.
    void append(std::size_t hash);

    /// The number of records entered.
    std::size_t size() const { return next_.size(); }

    /// The first position with this hash, or `kEnd`.
    std::uint32_t first(std::size_t hash) const;

    /// The next position with the same hash, or `kEnd`.
    std::uint32_t next(std::uint32_t position) const { return next_[position]; }

private:
    struct Chain {
        std::uint32_t first;
        std::uint32_t last;
    };

    std::unordered_map<std::size_t, Chain> chains_;
    std::vector<std::uint32_t> next_;
};

}  // namespace qxeva
