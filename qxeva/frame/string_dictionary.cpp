/*
 * Keeps pairs in a vector that is sorted only when a search needs it. dict_add() appends and marks
 * the order as lost; dict_lookup() restores it before its binary search and so cannot be const.
 */
#include "frame/string_dictionary.hpp"

#include <algorithm>

#include "platform/text_file.hpp"

namespace qxeva {

DictionaryResult StringDictionary::dict_add(std::string_view key, std::string_view value) {
    constexpr std::size_t kLongestPair = 65518;
    constexpr std::size_t kMostEntries = 8190;
    // The limit holds for both together: a key of 18 characters leaves 65500 for the value.
    if (key.size() + value.size() > kLongestPair) return DictionaryResult::kTextTooLong;
    if (entries_.size() >= kMostEntries) return DictionaryResult::kFull;
    entries_.emplace_back(key, value);
    sorted_ = false;
    return DictionaryResult::kDone;
}

std::optional<std::string_view> StringDictionary::dict_lookup(std::string_view key) {
    dict_sort();
    // This finds the first of equal keys, and the stable sort keeps those in the order added, so
    // the earliest value wins.
    auto const found = std::ranges::lower_bound(entries_, key, std::less<>{}, &Entry::first);
    if (found == entries_.end() || found->first != key) return std::nullopt;
    return found->second;
}

void StringDictionary::dict_sort() {
    if (!std::exchange(sorted_, true)) std::ranges::stable_sort(entries_, {}, &Entry::first);
}

DictionaryResult StringDictionary::dict_write(std::string_view path) const {
    platform::TextWriter file{path};
    for (auto const& [key, value] : entries_) file.printf("%s=%s\n", key.c_str(), value.c_str());
    return file.close() ? DictionaryResult::kDone : DictionaryResult::kNotWritten;
}

}  // namespace qxeva
