#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qxeva {

/// These are never posted, and share their numbers with status codes of the record files.
enum class DictionaryResult {
    kDone = 0,
    kTextTooLong = 105,
    kFull = 106,
    kNotWritten = 107,
};

/// Pairs of key and value, sorted when they are first searched. Letter case matters.
class StringDictionary {
public:
    /// Takes 8190 pairs, each of at most 65518 characters. A key may stand twice.
    DictionaryResult dict_add(std::string_view key, std::string_view value);

    /// The value lasts until the dictionary changes.
    std::optional<std::string_view> dict_lookup(std::string_view key);

    void dict_sort();

    /// Writes "key=value" lines in the order of the last sort, and later pairs behind them.
    [[nodiscard]] DictionaryResult dict_write(std::string_view path) const;

private:
    using Entry = std::pair<std::string, std::string>;

    std::vector<Entry> entries_;
    bool sorted_ = true;
};

}  // namespace qxeva
