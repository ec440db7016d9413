// Record files with one sample to a line, read into columns. Lines end with LF, CR LF or CR. Tabs, commas, semicolons
// and blanks separate the fields. Blanks and tabs in a row count as one separator, and with a comma or semicolon beside
// them as that one; two commas or semicolons hold an empty field between them, which is a missing sample. Blanks and
// tabs at the start of a line begin no field, but a comma or semicolon there ends an empty first one, as one at the end
// begins an empty last one. The files are streamed, so only the columns, and the buffer with the longest line, grow
// with their size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "frame/status.hpp"
#include "platform/files.hpp"

namespace qxeva {

/// A line with the field "999999" is no data, nor is any line after it.
struct EndMark {
    bool enabled = true;
};

/// How the text of a field is converted. An integer field that is no whole decimal number of its column's width is read
/// as the nearest one, or as a missing sample when it is no number, empty or not in the line; a missing sample repeats
/// the value before it, or is 0.
enum class ColumnType {
    kInt16 = 3,  ///< A value beyond 16 bits turns the column into one of 32-bit values, so that no value changes on
                 ///< the way in.
    kInt32 = 4,
    kFloat = 5,
    kDouble = 7,
    kInt64 = 8,
    kByte = 9,
    kFlag = 99,  ///< A byte: 1 for any integer but 0.
};

using ColumnValues = std::variant<std::vector<std::uint8_t>, std::vector<std::int16_t>, std::vector<std::int32_t>,
                                  std::vector<float>, std::vector<double>, std::vector<std::int64_t>>;

/// The range of the values that an integer column declares.
struct DeclaredRange {
    std::int32_t min = 0;
    std::int32_t max = 0;
};

/// One integer field that is no whole decimal number of its column's width.
struct OddField {
    std::size_t line = 0;                 ///< From 1.
    std::string text;                     ///< The start of it.
    std::optional<std::int64_t> value{};  ///< Read for it; none for a missing sample.
    bool clipped = false;                 ///< Its number lies beyond that width, and `value` is the nearest within.
};

/// The odd fields of a column, counted.
struct OddFields {
    std::size_t count = 0;
    std::size_t numbers = 0;  ///< Of them, those read as a number: the others are missing samples.
    OddField first_number{};
    bool clipped_above = false;  ///< Some field became the largest value of its width.
    bool clipped_below = false;  ///< Some field became the smallest.
};

struct Column {
    ColumnType type;
    std::size_t field;     ///< From 0.
    ColumnValues* values;  ///< Becomes the vector that fits `type`, with a value for each line.
    /// The marks of a missing sample, 99999 and 999999, are missing samples where it does not hold them. Without it
    /// they are numbers.
    std::optional<DeclaredRange> declared{};
    OddFields* odd = nullptr;                          ///< Gathers the odd fields of an integer column, when given.
    std::vector<std::size_t>* missing_rows = nullptr;  ///< Receives the rows, from 0, of missing samples, when given.
    std::vector<std::size_t>* lines = nullptr;         ///< Receives the line, from 1, of each value, when given.
};

/// A line that holds fields that are no numbers, in columns that gather their odd fields.
struct OddLine {
    std::size_t line = 0;    ///< From 1.
    std::size_t row = 0;     ///< From 0.
    std::string text;        ///< The start of it.
    std::size_t fields = 0;  ///< Those that are no numbers.
};

/// The first lines that are no samples, and how many there are.
struct OddLines {
    static constexpr std::size_t kKept = 5;
    std::size_t count = 0;
    std::vector<OddLine> first;
};

/// Room for 1000 channels of fields that are 1000 characters long, so that no record's lines reach it, while a file
/// without line ends, such as a BINARY file declared as ASCII, cannot fill the memory with one line.
inline constexpr std::size_t kLongestDataLine = std::size_t{1} << 20;

struct TextExtent {
    std::size_t field_count = 0;    ///< Of the header line.
    std::size_t line_count = 0;     ///< With the header line, without the end mark and empty lines at the end.
    std::size_t filled_count = 0;   ///< Of those lines, the ones that hold a field: blank ones hold no sample.
    std::size_t overlong_line = 0;  ///< From 1: the line too long to be read, after `kDataUnreadable`; else 0.
    std::size_t last_fields = 0;    ///< Of the last line that holds a field, which a transfer that stopped cut short.
};

/// Counts fields and lines. The end mark is looked for from `header_line` on, which counts from 0. A line of
/// `kLongestDataLine` characters or more gives `kDataUnreadable`.
Status jev_scan(platform::File& file, std::size_t header_line, EndMark const& end_mark, TextExtent& extent);

/// Fills the columns from at most `extent.line_count` lines, beginning with `first_line`, which counts from 1, and
/// passing over blank ones. Only the fields of the columns are searched for the end mark. A column whose field lies
/// beyond the header line's gives `kDataFieldMissing` before any line is read. `odd_lines`, when given, gets the lines
/// with fields that are no numbers, once each, however many of its fields are.
Status jev_read(platform::File& file, TextExtent const& extent, std::span<Column const> columns, std::size_t first_line,
                EndMark const& end_mark, OddLines* odd_lines = nullptr);

/// Empty values of the kind that a column of this type holds; nothing for an unknown type.
std::optional<ColumnValues> column_values_for(ColumnType type);

}  // namespace qxeva
