#include "records/delimited_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "platform/text_file.hpp"
#include "records/status_codes.hpp"

namespace qxeva {
namespace {

constexpr std::string_view kEndMarkText = "999999";
/// Marks of a missing sample that recorders write in place of a value.
constexpr std::int32_t kMissingMarks[] = {99999, 999999};
/// The longest start of an odd field that is kept to be shown.
constexpr std::size_t kShownFieldLength = 40;

/// Blanks and tabs only pad a field; a comma or a semicolon ends it.
constexpr bool is_padding(char c) { return c == ' ' || c == '\t'; }
constexpr bool is_delimiter(char c) { return c == ',' || c == ';'; }
constexpr bool is_separator(char c) { return is_padding(c) || is_delimiter(c); }

/// The fields of a line, from the first. Padding before the first field begins none, but a delimiter there ends an
/// empty one, as a delimiter at the end begins one: a sample number or a last sample that the writer left out.
class Fields {
public:
    explicit Fields(std::string_view line) : rest_{line} {
        rest_.remove_prefix(static_cast<std::size_t>(std::ranges::find_if_not(rest_, is_padding) - rest_.begin()));
    }

    /// Empty for an empty field; none after the last.
    std::optional<std::string_view> next() {
        if (rest_.empty()) return std::exchange(empty_last_, false) ? std::optional{std::string_view{}} : std::nullopt;
        char const* const end = rest_.data() + rest_.size();
        char const* last = rest_.data();
        while (last != end && !is_separator(*last)) ++last;
        std::string_view const field{rest_.data(), last};
        // One separator: padding, with a delimiter in it at most, so that a second delimiter begins an empty field.
        bool delimited = false;
        for (; last != end && is_separator(*last); ++last) {
            if (!is_delimiter(*last)) continue;
            if (delimited) break;
            delimited = true;
        }
        rest_ = {last, end};
        empty_last_ = delimited && rest_.empty();
        return field;
    }

private:
    std::string_view rest_;
    bool empty_last_ = false;
};

std::size_t count_fields(std::string_view line) {
    std::size_t count = 0;
    for (Fields fields{line}; fields.next();) ++count;
    return count;
}

bool is_end_mark(std::string_view text, EndMark const& end_mark) { return end_mark.enabled && text == kEndMarkText; }

bool holds_end_mark(std::string_view line, EndMark const& end_mark) {
    if (!end_mark.enabled || line.find(kEndMarkText) == std::string_view::npos) return false;
    Fields fields{line};
    for (auto field = fields.next(); field; field = fields.next()) {
        if (is_end_mark(*field, end_mark)) return true;
    }
    return false;
}

/// An integer field as its text gives it.
struct IntegerField {
    std::optional<std::int64_t> value;  ///< None where the text is no number.
    bool whole = true;                  ///< The text is a whole decimal number that the column holds.
    bool clipped = false;               ///< Its number lies beyond what the column holds.
};

/// The integers that a column holds.
struct IntegerRange {
    std::int64_t lowest;
    std::int64_t highest;
};

template <typename T>
constexpr IntegerRange kRangeOf{std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};

/// The integer of the column's range that lies nearest to the number of a field, which may be written in any form.
IntegerField nearest_integer(std::string_view field, IntegerRange range) {
    std::string_view const number = field.starts_with('+') ? field.substr(1) : field;  // from_chars takes no plus
    char const* const end = number.data() + number.size();
    double value = 0;
    auto const [stop, error] = std::from_chars(number.data(), end, value);
    if (error != std::errc{} || stop != end || !std::isfinite(value)) return {std::nullopt, false};

    // The largest value of 64 bits has no double; the one above it has, as the smallest value has.
    double const rounded = std::round(value);
    bool const clipped =
        !(rounded < static_cast<double>(range.highest) + 1.0) || rounded < static_cast<double>(range.lowest);
    std::int64_t const nearest =
        clipped ? (rounded > 0 ? range.highest : range.lowest) : static_cast<std::int64_t>(rounded);
    bool const digits_only = std::ranges::all_of(number.substr(number.starts_with('-') ? 1 : 0), platform::is_digit);
    return {nearest, digits_only && !clipped, clipped};
}

/// Nearly all the time of a conversion is spent here, hence the short cut for the usual field.
IntegerField integer_field(std::string_view field, IntegerRange range) {
    if (field.empty()) return {std::nullopt, false};
    bool const negative = field.front() == '-';
    std::string_view digits = field;
    if (negative || field.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.size() > std::numeric_limits<std::int64_t>::digits10) {
        return nearest_integer(field, range);
    }
    std::int64_t value = 0;
    for (char const c : digits) {
        if (!platform::is_digit(c)) return nearest_integer(field, range);
        value = 10 * value + (c - '0');
    }
    if (negative) value = -value;
    if (value < range.lowest || value > range.highest) return nearest_integer(field, range);
    return {value};
}

IntegerRange range_of(ColumnType type) {
    return type == ColumnType::kInt64 ? kRangeOf<std::int64_t> : kRangeOf<std::int32_t>;
}

bool is_missing_mark(std::int64_t value, std::optional<DeclaredRange> const& declared) {
    if (!declared || std::ranges::find(kMissingMarks, value) == std::end(kMissingMarks)) return false;
    return value < declared->min || value > declared->max;
}

void note_odd_field(OddFields& odd, std::size_t line, std::string_view text, IntegerField const& field,
                    std::optional<std::int64_t> value) {
    ++odd.count;
    if (value && odd.numbers++ == 0) odd.first_number = {line, cut(text, kShownFieldLength), value, field.clipped};
    if (field.clipped) (*field.value > 0 ? odd.clipped_above : odd.clipped_below) = true;
}

/// The sample of an integer field, none for a missing one; and whether the field is no number, in a column that
/// gathers its odd fields.
struct IntegerSample {
    std::optional<std::int64_t> value;
    bool no_number = false;
};

IntegerSample integer_sample(Column const& column, std::string_view text, std::size_t line) {
    IntegerField const field = integer_field(text, range_of(column.type));
    std::optional<std::int64_t> value = field.value;
    if (value && is_missing_mark(*value, column.declared)) value.reset();
    if (field.whole || !column.odd) return {value};
    note_odd_field(*column.odd, line, text, field, value);
    return {value, !value};
}

template <typename T>
void append(ColumnValues& values, T value) {
    std::get<std::vector<T>>(values).push_back(value);
}

/// The value before stands in for a missing sample.
void append_missing(Column const& column) {
    ColumnValues& values = *column.values;
    if (column.missing_rows) {
        column.missing_rows->push_back(std::visit([](auto const& samples) { return samples.size(); }, values));
    }
    std::visit(
        [](auto& samples) {
            auto const last = samples.empty() ? typename std::decay_t<decltype(samples)>::value_type{} : samples.back();
            samples.push_back(last);
        },
        values);
}

void append_int16(ColumnValues& values, std::int32_t value) {
    if (auto* const narrow = std::get_if<std::vector<std::int16_t>>(&values)) {
        if (std::in_range<std::int16_t>(value)) return narrow->push_back(static_cast<std::int16_t>(value));
        std::vector<std::int32_t> wide;
        wide.reserve(narrow->capacity());
        wide.assign(narrow->begin(), narrow->end());
        values = std::move(wide);
    }
    append(values, value);
}

void append_integer(Column const& column, std::optional<std::int64_t> sample) {
    ColumnValues& values = *column.values;
    if (!sample) return append_missing(column);
    switch (column.type) {
        case ColumnType::kInt16: return append_int16(values, static_cast<std::int32_t>(*sample));
        case ColumnType::kByte: return append(values, static_cast<std::uint8_t>(*sample));
        case ColumnType::kFlag: return append(values, static_cast<std::uint8_t>(*sample != 0));
        case ColumnType::kInt64: return append(values, *sample);
        default: return append(values, static_cast<std::int32_t>(*sample));
    }
}

/// Whether the field is no number, in a column that gathers its odd fields.
bool append_field(Column const& column, std::string_view text, std::size_t line) {
    if (column.lines) column.lines->push_back(line);
    if (column.type == ColumnType::kFloat) {
        append(*column.values, scan_float(text).value_or(0.0F));
        return false;
    }
    if (column.type == ColumnType::kDouble) {
        append(*column.values, scan_double(text).value_or(0.0));
        return false;
    }
    auto const [sample, no_number] = integer_sample(column, text, line);
    append_integer(column, sample);
    return no_number;
}

enum class LineResult { kRead, kEndMark };

/// The columns are in the order of their fields. A field that the line lacks is a missing sample, as an empty one is.
LineResult read_line(std::string_view line, std::size_t number, std::size_t row, std::span<Column const> columns,
                     EndMark const& end_mark, OddLines* odd_lines) {
    Fields fields{line};
    std::optional<std::string_view> text;
    std::size_t fields_taken = 0;
    std::size_t no_numbers = 0;
    for (Column const& column : columns) {
        for (; fields_taken <= column.field; ++fields_taken) text = fields.next();
        if (text && is_end_mark(*text, end_mark)) return LineResult::kEndMark;
        no_numbers += append_field(column, text.value_or(std::string_view{}), number) ? 1 : 0;
    }
    if (odd_lines && no_numbers > 0 && odd_lines->count++ < OddLines::kKept)
        odd_lines->first.push_back({number, row, cut(line, kShownFieldLength), no_numbers});
    return LineResult::kRead;
}

/// Checks the columns, empties them, and lists those that take values in the order of their fields.
Status prepare_columns(std::span<Column const> columns, std::size_t field_count, std::vector<Column>& wanted) {
    for (Column const& column : columns) {
        if (column.field >= field_count) return kDataFieldMissing;
        auto empty_values = column_values_for(column.type);
        if (!empty_values) return kDataUnreadable;
        if (!column.values) {
            trace_text(true, "JEV format deprecated");
            continue;
        }
        *column.values = std::move(*empty_values);
        wanted.push_back(column);
    }
    std::ranges::stable_sort(wanted, {}, &Column::field);
    return kOk;
}

}  // namespace

std::optional<ColumnValues> column_values_for(ColumnType type) {
    switch (type) {
        case ColumnType::kInt16: return std::vector<std::int16_t>{};
        case ColumnType::kInt32: return std::vector<std::int32_t>{};
        case ColumnType::kInt64: return std::vector<std::int64_t>{};
        case ColumnType::kFloat: return std::vector<float>{};
        case ColumnType::kDouble: return std::vector<double>{};
        case ColumnType::kByte:
        case ColumnType::kFlag: return std::vector<std::uint8_t>{};
    }
    return std::nullopt;
}

Status jev_scan(platform::File& file, std::size_t header_line, EndMark const& end_mark, TextExtent& extent) {
    extent = {};
    if (!file.seek(0)) return kDataUnreadable;
    platform::LineStream lines{file, kLongestDataLine};
    std::string last;  // a copy, since the stream reuses its line; its fields are counted once, at the end
    for (std::size_t number = 0;; ++number) {
        auto line = lines.next();
        if (!line) break;
        if (line->size() >= kLongestDataLine) {
            extent.overlong_line = number + 1;
            return kDataUnreadable;
        }
        if (number == header_line) extent.field_count = count_fields(*line);
        if (number >= header_line && holds_end_mark(*line, end_mark)) break;
        if (!Fields{*line}.next()) continue;
        extent.line_count = number + 1;
        ++extent.filled_count;
        last.assign(*line);
    }
    extent.last_fields = count_fields(last);
    return kOk;
}

Status jev_read(platform::File& file, TextExtent const& extent, std::span<Column const> columns, std::size_t first_line,
                EndMark const& end_mark, OddLines* odd_lines) {
    if (columns.empty() || extent.field_count == 0 || extent.line_count == 0 || first_line == 0) return kOk;
    std::vector<Column> wanted;
    if (Status const status = prepare_columns(columns, extent.field_count, wanted); status != kOk) return status;
    if (wanted.empty()) return kOk;
    if (!file.seek(0)) return kDataUnreadable;

    // A field takes one byte at least, its separator or the line end, which limits the room that a file can ask for.
    std::size_t const room = std::min<std::uint64_t>(extent.line_count, file.size() / (wanted.back().field + 1));
    for (Column const& column : wanted) std::visit([room](auto& values) { values.reserve(room); }, *column.values);

    platform::LineStream lines{file, kLongestDataLine};
    std::size_t rows = 0;
    for (std::size_t number = 1; rows < extent.line_count; ++number) {
        auto const line = lines.next();
        if (!line || line->size() >= kLongestDataLine) break;
        if (number < first_line || !Fields{*line}.next()) continue;  // a blank line holds no sample
        if (read_line(*line, number, rows, wanted, end_mark, odd_lines) == LineResult::kEndMark) break;
        ++rows;
    }
    for (Column const& column : wanted) std::visit([rows](auto& values) { values.resize(rows); }, *column.values);
    return kOk;
}

}  // namespace qxeva
