/*
 * Links each new position behind the last one of its hash, which Chain keeps, so that append never
 * walks a chain and first starts at the oldest record.
 */
#include "psd/hash_index.hpp"

namespace qxeva {

void PsdHashIndex::append(std::size_t hash) {
    auto const position = static_cast<std::uint32_t>(next_.size());
    next_.push_back(kEnd);
    auto const [entry, is_new] = chains_.try_emplace(hash, Chain{position, position});
    if (is_new) return;
    next_[entry->second.last] = position;
    entry->second.last = position;
}

std::uint32_t PsdHashIndex::first(std::size_t hash) const {
    auto const entry = chains_.find(hash);
    return entry == chains_.end() ? kEnd : entry->second.first;
}

}  // namespace qxeva
