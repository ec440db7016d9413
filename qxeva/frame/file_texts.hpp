// Texts taken from a file: where they stand, up to a NUL that they hold, and names that a cut to their field makes one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace qxeva {

/// Where a value of a file stands, for the messages about it.
struct FilePlace {
    std::string_view path;
    int line = 0;                ///< from 1; 0 where the reader knows the section only
    std::string_view section{};  ///< for a reader that knows no lines

    /// As messages say it: "file, line 7" or "file, [Section]".
    [[nodiscard]] std::string text() const;
};

/// The text up to a NUL that it holds.
inline std::string_view before_nul(std::string_view text) { return text.substr(0, text.find('\0')); }

/// The text up to a NUL that it holds, cut to `limit` characters; a NUL is posted with where the text stands and what
/// is taken of it.
std::string taken_before_nul(std::string_view text, std::size_t limit, FilePlace place, std::string_view key);

/// Whether the text holds a NUL, which every reader of a stored name takes as its end; one is posted with where the
/// text stands, what it is (`key`) and what becomes of it (`outcome`).
bool said_to_hold_nul(std::string_view text, FilePlace place, std::string_view key, std::string_view outcome);

/// A file's records by their names as stored, each with the name as written and where it stands, so that two names
/// that the cut to their field makes one are told apart.
class CutNames {
public:
    /// Where the earlier record stands when `name` is that of one written otherwise; else nothing, and the name is
    /// taken for this record.
    std::optional<std::uint32_t> clash(std::string const& name, std::string_view written, std::uint32_t where) {
        auto const [earlier, is_new] = taken_.try_emplace(name, std::string{written}, where);
        if (is_new || earlier->second.first == written) return std::nullopt;
        return earlier->second.second;
    }

private:
    std::unordered_map<std::string, std::pair<std::string, std::uint32_t>> taken_;
};

}  // namespace qxeva
