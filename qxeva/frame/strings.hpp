// Small operations on texts, numbers and file names that the whole engine shares.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/strings.hpp"

namespace qxeva {

using platform::cut;
using platform::equals_ignoring_case;
using platform::on_one_line;
using platform::scan_double;
using platform::scan_float;
using platform::scan_int;
using platform::scan_unsigned;
using platform::split;
using platform::starts_with_ignoring_case;
using platform::str_printf;
using platform::to_upper;
using platform::tokens;
using platform::trim;

/// A row of a table that gives words their meaning.
template <class Value>
struct Keyword {
    std::string_view word;
    Value value;
};

/// The value of the first row with this word, whatever its letter case.
template <class Value, std::size_t N>
std::optional<Value> find_keyword(Keyword<Value> const (&table)[N], std::string_view word) {
    for (auto const& row : table) {
        if (equals_ignoring_case(row.word, word)) return row.value;
    }
    return std::nullopt;
}

void str_upper(std::string& text);

/// 0 for texts that are equal in upper case, else the difference of the first characters that differ.
int str_case_compare(std::string_view a, std::string_view b);

/// The text without blanks, tabs, commas and line ends at either end.
std::string_view str_trim(std::string_view text);

/// True when the text has a byte above 127 and all such bytes form UTF-8 sequences: a text written in UTF-8 where
/// ISO-8859-1 is read, whose letters would come out as two or three others.
bool looks_like_utf8(std::string_view text);

/// A name from outside, such as a file name, in the text's own encoding: one that looks_like_utf8() is converted,
/// each character that the encoding lacks written as the numeric reference "&#N;" (N its Unicode number); any other
/// name is taken as it stands. So no character is lost: an "&#" of the name itself becomes "&#38;#".
std::string name_as_text(std::string_view name);

/// The numeric reference "&#N;" to the character, as name_as_text() writes one and a document reads it.
std::string character_reference(char32_t character);

/// The length of the numeric reference "&#N;" to a character with which the text begins, as name_as_text() writes
/// one; 0 where none begins.
std::size_t character_reference_length(std::string_view text);

/// The text when it fits, else "..." and as much of its end as fits.
std::string shorten_for_display(std::string_view text, std::size_t width);

/// Formats as vprintf does, but each text and character that an argument brings is put on one line, so that a name
/// cannot end a line of the result. The line ends of the format stay.
[[gnu::format(printf, 1, 0)]] std::string str_vprintf_on_one_line(char const* format, std::va_list arguments);

/// The nearest integer; an exact half goes toward zero.
double round_nearest(double x);
/// The same, held within the range of int; 0 for not-a-number.
int round_nearest_int(double x);

/// True for a file that can be read, and for the editor "NOTEPAD.EXE", which is looked for along the search path.
bool file_exists(std::string_view path);

/// Drives count from 0 for A. A system without drives has the one drive 0.
int get_current_drive();
/// The current directory of a drive (0 the current one, 1 for A); nothing when there is no such drive.
std::optional<std::string> get_current_dir(int drive);

}  // namespace qxeva
