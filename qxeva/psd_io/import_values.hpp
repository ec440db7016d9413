// The rules for words, names and values that several import formats share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "frame/messages.hpp"
#include "platform/text_file.hpp"

namespace qxeva {

/// The flags of a record for which its source gives none.
inline constexpr std::int32_t kAllFlags = -1;

/// The rating, in A, of a feeder, switch or line section for which its source gives none.
inline constexpr float kDefaultNominalCurrent = 1000.0F;

inline constexpr double kSecondsPerMicrosecond = 1e-6;

/// Where a value of a description file stands, for the messages about it.
struct FilePlace {
    std::string_view path;
    int line = 0;                ///< from 1; 0 where the reader knows the section only
    std::string_view section{};  ///< for a reader that knows no lines

    /// As messages say it: "file, line 7" or "file, [Section]".
    [[nodiscard]] std::string text() const;
};

/// The text, cut to `limit` characters when it is longer, and at a NUL that it holds; a cut is posted with where the
/// text stands, since the field then holds another text than the file. Without a limit the text stays whole.
std::string fitted_text(std::string_view text, std::size_t limit, FilePlace place, std::string_view key);

/// The text up to a NUL that it holds, cut to `limit` characters; a NUL is posted with where the text stands and what
/// is taken of it.
std::string taken_before_nul(std::string_view text, std::size_t limit, FilePlace place, std::string_view key);

/// Whether the text holds a NUL, which every reader of a stored name takes as its end; one is posted with where the
/// text stands, what it is (`key`) and what becomes of it (`outcome`).
bool said_to_hold_nul(std::string_view text, FilePlace place, std::string_view key, std::string_view outcome);

/// The text up to a NUL that it holds.
inline std::string_view before_nul(std::string_view text) { return text.substr(0, text.find('\0')); }

/// Posts a value that is not read, since it is no number or none that its field can hold.
void post_value_not_read(FilePlace place, std::string_view key, std::string_view value);

/// The number that `text` holds; a text that is not empty and holds none that the type can is posted as not read.
std::optional<float> read_float(std::string_view text, FilePlace place, std::string_view key);
std::optional<std::int32_t> read_int(std::string_view text, FilePlace place, std::string_view key);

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

/// Posts a key that is not read, since the format spells it otherwise.
void post_key_not_read(FilePlace place, std::string_view key, std::string_view spelled);

/// Posts a file whose last line has no line end, since the file may have been cut short: what it lacks is not said
/// by anything else.
void post_if_cut_short(platform::TextReader const& file, std::string_view path);

/// Posts a file that cannot be read, with the reason, and returns `code`.
Status post_unreadable(PostedNumber code, char const* format_name, std::string_view path,
                       MsgLevel level = MsgLevel::kUnspecified);

/// For the callers of the binary file's loader, which leaves its message to them: ": " and why the file cannot be
/// read when the status says so, else nothing.
std::string why_binary_not_opened(Status status, std::string_view path);

/// Takes the next word from the front of `rest`, with the one separator behind it.
std::string_view take_word(std::string_view& rest, std::string_view separators);

/// Lets a name and a label stand in for each other. True when the name was taken from the label.
bool complete_name_and_label(std::string& name, std::string& label);

/// The yes or no of a switch's or coupling's flag, which knows no "true" and "false"; nothing for another word.
std::optional<bool> parse_flag_word(std::string_view word);

/// A factor of next to nothing stands for one that is not given, and becomes 1.
float usable_scale_factor(float factor);

}  // namespace qxeva
