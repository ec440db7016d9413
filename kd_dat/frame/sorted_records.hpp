// Searching and sorting by the module's compare functions, which give a negative number, 0 or a positive one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>

namespace kd_dat {

template <class Record>
using Compare = std::int16_t (*)(Record const*, Record const*);

/// -1, 0 or 1 by the first of these fields in which two records differ.
inline std::int16_t order_by(std::initializer_list<std::int32_t> a, std::initializer_list<std::int32_t> b) {
    for (auto const *left = a.begin(), *right = b.begin(); left != a.end(); ++left, ++right) {
        if (*left != *right) return *left < *right ? -1 : 1;
    }
    return 0;
}

struct SearchResult {
    bool found;
    std::size_t index;  ///< of the match, or where the key would be inserted
};

template <class Record>
SearchResult searchDir(Record const& key, std::span<Record> sorted, Compare<Record> compare) {
    std::size_t low = 0;
    for (std::size_t count = sorted.size(); count >= 1;) {
        std::size_t const half = count / 2;
        int const order = compare(&key, &sorted[low + half]);
        if (order == 0) return {true, low + half};
        if (order > 0) low += half + 1;
        count = order > 0 ? count - half - 1 : half;
    }
    return {false, low};
}

/// Not stable, but the order in which equal records end up is the same with every compiler.
template <class Record>
void heapSort(std::span<Record> records, Compare<Record> compare) {
    auto const node = [&](std::size_t number) { return &records[number - 1]; };
    auto const sift_down = [&](std::size_t parent, std::size_t count) {
        while (parent <= count / 2) {
            std::size_t child = 2 * parent;
            if (child < count && compare(node(child), node(child + 1)) < 0) ++child;
            if (compare(node(parent), node(child)) >= 0) return;
            std::swap(*node(parent), *node(child));
            parent = child;
        }
    };
    for (std::size_t i = records.size() / 2; i >= 1; --i) sift_down(i, records.size());
    for (std::size_t i = records.size(); i >= 2; --i) {
        std::swap(*node(1), *node(i));
        sift_down(1, i - 1);
    }
}

}  // namespace kd_dat
