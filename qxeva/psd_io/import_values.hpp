// The rules for words, names and values that several import formats share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame/file_texts.hpp"
#include "frame/messages.hpp"
#include "platform/text_file.hpp"

namespace qxeva {

/// The flags of a record for which its source gives none.
inline constexpr std::int32_t kAllFlags = -1;

/// The rating, in A, of a feeder, switch or line section for which its source gives none.
inline constexpr float kDefaultNominalCurrent = 1000.0F;

inline constexpr double kSecondsPerMicrosecond = 1e-6;

/// The text, cut to `limit` characters when it is longer, and at a NUL that it holds; a cut is posted with where the
/// text stands, since the field then holds another text than the file. Without a limit the text stays whole.
std::string fitted_text(std::string_view text, std::size_t limit, FilePlace place, std::string_view key);

/// Posts a value that is not read, since it is no number or none that its field can hold.
void post_value_not_read(FilePlace place, std::string_view key, std::string_view value);

/// The number that `text` holds; a text that is not empty and holds none that the type can is posted as not read.
std::optional<float> read_float(std::string_view text, FilePlace place, std::string_view key);
std::optional<std::int32_t> read_int(std::string_view text, FilePlace place, std::string_view key);

/// Posts a key that is not read, since the format spells it otherwise.
void post_key_not_read(FilePlace place, std::string_view key, std::string_view spelled);

/// Posts a file whose last line has no line end, since the file may have been cut short: what it lacks is not said
/// by anything else.
void post_if_cut_short(platform::TextReader const& file, std::string_view path);

/// Posts a file that cannot be read, with the reason, and returns `code`.
Status post_unreadable(PostedNumber code, char const* format_name, std::string_view path,
                       MsgLevel level = MsgLevel::kUnspecified);
/// Posts a file that is not read for the reason `why`, and returns `code`.
Status post_not_read(PostedNumber code, char const* format_name, std::string_view path, std::string_view why,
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
