#include "records/delimited_text.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "records/status_codes.hpp"

namespace qxeva {
namespace {

constexpr std::string_view kEndMarkText = "999999";
constexpr std::int32_t kMissingSample = 99999;

/// The lines of a text file, a block at a time. The text ends at byte 26.
class LineStream {
public:
    explicit LineStream(platform::File& file) : file_{file}, block_(kBlockSize) {}

    /// Without its line end, and valid until the next call. A line longer than a block comes in pieces.
    std::optional<std::string_view> next() {
        std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos && refill()) end = rest_.find('\n');
        if (rest_.empty()) return std::nullopt;

        std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(std::min(line.size() + 1, rest_.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        return line;
    }

private:
    static constexpr std::size_t kBlockSize = 65536;
    static constexpr char kEndOfText = 26;

    bool refill() {
        if (exhausted_) return false;
        std::size_t const kept = rest_.size();
        if (kept > 0) std::memmove(block_.data(), rest_.data(), kept);
        rest_ = {block_.data(), kept + file_.read(std::span{block_}.subspan(kept))};
        rest_ = rest_.substr(0, rest_.find(kEndOfText, kept));
        exhausted_ = rest_.size() < block_.size();
        return true;
    }

    platform::File& file_;
    std::vector<char> block_;
    std::string_view rest_;
    bool exhausted_ = false;
};

constexpr bool is_separator(char c) { return c == ',' || c == ' ' || c == '\t' || c == ';'; }

/// Takes the next field from the front of `line`; empty when there is none.
std::string_view take_field(std::string_view& line) {
    char const* const end = line.data() + line.size();
    char const* first = line.data();
    while (first != end && is_separator(*first)) ++first;
    char const* last = first;
    while (last != end && !is_separator(*last)) ++last;
    line = {last, end};
    return {first, last};
}

std::size_t count_fields(std::string_view line) {
    std::size_t count = 0;
    while (!take_field(line).empty()) ++count;
    return count;
}

bool is_end_mark(std::string_view text, std::size_t field, EndMark const& end_mark) {
    return text == kEndMarkText && end_mark.enabled && end_mark.exempt_field != field;
}

bool holds_end_mark(std::string_view line, EndMark const& end_mark) {
    if (line.find(kEndMarkText) == std::string_view::npos) return false;
    for (std::size_t field = 0; !line.empty(); ++field) {
        if (is_end_mark(take_field(line), field, end_mark)) return true;
    }
    return false;
}

/// 0 for a field that is no number. Nearly all the time of a conversion is spent here, hence the short cut.
std::int32_t integer_of(std::string_view field) {
    if (field.size() > std::numeric_limits<std::int32_t>::digits10) return scan_int(field).value_or(0);
    bool const negative = field.front() == '-';
    if (negative || field.front() == '+') field.remove_prefix(1);
    std::int32_t value = 0;
    for (char const c : field) {
        if (!platform::is_digit(c)) break;
        value = 10 * value + (c - '0');
    }
    return negative ? -value : value;
}

template <typename T>
void append(ColumnValues& values, T value) {
    std::get<std::vector<T>>(values).push_back(value);
}

/// The value before stands in for the mark of a missing sample.
template <typename T>
std::int32_t repeated_for_missing(std::vector<T> const& values, std::int32_t value) {
    if (value != kMissingSample) return value;
    return values.empty() ? 0 : values.back();
}

void append_int16(ColumnValues& values, std::int32_t value) {
    if (auto* const narrow = std::get_if<std::vector<std::int16_t>>(&values)) {
        value = repeated_for_missing(*narrow, value);
        if (std::in_range<std::int16_t>(value)) return narrow->push_back(static_cast<std::int16_t>(value));
        std::vector<std::int32_t> wide;
        wide.reserve(narrow->capacity());
        wide.assign(narrow->begin(), narrow->end());
        values = std::move(wide);
    }
    auto& wide = std::get<std::vector<std::int32_t>>(values);
    wide.push_back(repeated_for_missing(wide, value));
}

void append_field(ColumnType type, std::string_view field, ColumnValues& values) {
    switch (type) {
        case ColumnType::kInt16: return append_int16(values, integer_of(field));
        case ColumnType::kInt32: return append(values, integer_of(field));
        case ColumnType::kFloat: return append(values, scan_float(field).value_or(0.0F));
        case ColumnType::kDouble: return append(values, scan_double(field).value_or(0.0));
        case ColumnType::kByte: return append(values, static_cast<std::uint8_t>(integer_of(field)));
        case ColumnType::kFlag: return append(values, static_cast<std::uint8_t>(integer_of(field) != 0));
    }
}

enum class LineResult { kRead, kEndMark, kFieldMissing };

/// The columns are in the order of their fields.
LineResult read_line(std::string_view line, std::span<Column const> columns, EndMark const& end_mark) {
    std::string_view text;
    std::size_t fields_taken = 0;
    for (Column const& column : columns) {
        for (; fields_taken <= column.field; ++fields_taken) text = take_field(line);
        if (text.empty()) return LineResult::kFieldMissing;
        if (is_end_mark(text, column.field, end_mark)) return LineResult::kEndMark;
        append_field(column.type, text, *column.values);
    }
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
        case ColumnType::kFloat: return std::vector<float>{};
        case ColumnType::kDouble: return std::vector<double>{};
        case ColumnType::kByte:
        case ColumnType::kFlag: return std::vector<std::uint8_t>{};
    }
    return std::nullopt;
}

Status jev_scan(platform::File& file, std::size_t header_line, EndMark const& end_mark, TextExtent& extent) {
    constexpr std::size_t kOverlongLine = 1948;

    extent = {};
    if (!file.seek(0)) return kDataUnreadable;
    LineStream lines{file};
    for (std::size_t number = 0;; ++number) {
        auto line = lines.next();
        if (!line) break;
        if (line->size() >= kOverlongLine) return kDataUnreadable;
        if (number == header_line) extent.field_count = count_fields(*line);
        if (number >= header_line && holds_end_mark(*line, end_mark)) break;
        if (!take_field(*line).empty()) extent.line_count = number + 1;
    }
    return kOk;
}

Status jev_read(platform::File& file, TextExtent const& extent, std::span<Column const> columns, std::size_t first_line,
                EndMark const& end_mark) {
    constexpr std::size_t kOverlongLine = 2047;

    if (columns.empty() || extent.field_count == 0 || extent.line_count == 0 || first_line == 0) return kOk;
    std::vector<Column> wanted;
    if (Status const status = prepare_columns(columns, extent.field_count, wanted); status != kOk) return status;
    if (wanted.empty()) return kOk;
    if (!file.seek(0)) return kDataUnreadable;

    // A field and its separator take two bytes at least, which limits the room that a file can ask for.
    std::size_t const room = std::min<std::uint64_t>(extent.line_count, file.size() / (2 * wanted.back().field + 1));
    for (Column const& column : wanted) std::visit([room](auto& values) { values.reserve(room); }, *column.values);

    LineStream lines{file};
    std::size_t rows = 0;
    for (std::size_t number = 1; rows < extent.line_count; ++number) {
        auto const line = lines.next();
        if (!line || line->size() >= kOverlongLine) break;
        if (number < first_line) continue;
        LineResult const result = read_line(*line, wanted, end_mark);
        if (result == LineResult::kFieldMissing) return kDataFieldMissing;
        if (result == LineResult::kEndMark) break;
        ++rows;
    }
    for (Column const& column : wanted) std::visit([rows](auto& values) { values.resize(rows); }, *column.values);
    return kOk;
}

}  // namespace qxeva
