/*
 * Moves data between the fields of plain records and the columns of a table, guided by a list of
 * columns that hold offset, size and types. Column::parameter turns a field into a statement
 * parameter. RowReader goes the other way: its constructor sets up the output buffers, and finish
 * must run after each fetched row to decode and trim. copy_as_stored applies the losses of storing
 * without a database, so a record can be brought into the form that it would have after a round
 * trip.
 */
#include "kd_dat/frame/columns.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kd_dat {
namespace {

std::span<char const> field_of(Column const& column, void const* record) {
    return {static_cast<char const*>(record) + column.offset, column.size};
}

std::span<char> field_of(Column const& column, void* record) {
    return {static_cast<char*>(record) + column.offset, column.size};
}

// Copies the bytes because a field reached through an offset need not be aligned for T.
template <class T>
T value_in(std::span<char const> field) {
    T value;
    std::memcpy(&value, field.data(), sizeof value);
    return value;
}

bool is_integer(Column const& column) {
    return column.field_type == HostType::kInt16 || column.field_type == HostType::kInt32;
}

/// What the column keeps of an integer field. The low bytes come first.
std::int32_t stored_integer(Column const& column, std::span<char const> field) {
    // Wider values are cut to the low bytes: 300 in a one-byte column becomes 44, and 200 becomes
    // -56. This return also skips the null rule below.
    if (column.stored_type == HostType::kInt8) return value_in<std::int8_t>(field);
    std::int32_t const value =
        column.stored_type == HostType::kInt16 ? value_in<std::int16_t>(field) : value_in<std::int32_t>(field);
    // For such a column -1 and 0 are the same, namely no value.
    return column.null == Column::Null::kBelowOne ? std::max(value, 0) : value;
}

}  // namespace

Parameter Column::parameter(void const* record) const {
    std::span<char const> const field = field_of(*this, record);
    if (codec != nullptr) return {name, codec->type, codec->encode(field)};
    if (is_integer(*this)) {
        std::int32_t const value = stored_integer(*this, field);
        return null == Null::kNever ? Parameter{name, value} : Parameter::reference(name, value);
    }
    // The last byte is left to the terminator, so a field of 32 bytes gives at most 31 characters.
    if (field_type == HostType::kText) return {name, without_trailing_blanks(field_text(field.first(size - 1)))};
    if (field_type == HostType::kBlob) return {name, value_in<BlobReference>(field)};
    return {name, field_type, {field.data(), field.size()}};
}

Columns::Columns(std::initializer_list<Columns> groups) {
    for (Columns const& group : groups) columns_.insert(columns_.end(), group.begin(), group.end());
}

Columns Columns::nested_at(std::size_t offset, std::string_view table) const {
    Columns nested = *this;
    for (Column& column : nested.columns_) {
        // The offsets now count from the outer record: a column at 4, nested at 64, is found at
        // 68. An empty table name keeps the table that was set before.
        column.offset += offset;
        if (!table.empty()) column.other_table = table;
    }
    return nested;
}

void Columns::copy_fields(void const* from, void* to) const {
    for (Column const& column : columns_) std::ranges::copy(field_of(column, from), field_of(column, to).begin());
}

void Columns::copy_as_stored(void const* from, void* to) const {
    for (Column const& column : columns_) {
        std::span<char const> const source = field_of(column, from);
        std::span<char> const target = field_of(column, to);
        if (column.codec != nullptr) {
            // Encoding and decoding again cuts the field just as storing and loading would.
            column.codec->decode(column.codec->encode(source), target);
        } else if (is_integer(column)) {
            std::int32_t const value = stored_integer(column, source);
            // Copies the low bytes, which hold the sign-extended value, to a field of two or four
            // bytes alike.
            std::memcpy(target.data(), &value, target.size());
        } else if (column.field_type == HostType::kText) {
            set_text(target, field_text(source));
        } else if (column.field_type == HostType::kFloat && std::isnan(value_in<float>(source))) {
            // NaN becomes 0.0.
            std::ranges::fill(target, '\0');
        } else {
            std::ranges::copy(source, target.begin());
        }
    }
}

bool Columns::are_equal(void const* a, void const* b) const {
    return std::ranges::all_of(columns_, [&](Column const& column) {
        // Compares whole fields, so in texts the bytes after the terminator count too. Floats get
        // a second chance below, which makes 0.0 equal to -0.0 although their bytes differ.
        if (std::ranges::equal(field_of(column, a), field_of(column, b))) return true;
        return column.field_type == HostType::kFloat &&
               std::abs(value_in<float>(field_of(column, a)) - value_in<float>(field_of(column, b))) <=
                   std::numeric_limits<float>::min();
    });
}

RowReader::RowReader(Columns const& columns, void* record) : columns_{columns}, record_{static_cast<char*>(record)} {
    // The outputs point into coded_, which therefore must not grow.
    coded_.reserve(std::ranges::count_if(columns, [](Column const& column) { return column.codec != nullptr; }));
    // Outputs stand in column order. Columns without a codec are fetched straight into the record,
    // so it must outlive the reader.
    outputs_.reserve(columns.size());
    for (Column const& column : columns) {
        auto const size = static_cast<std::uint16_t>(column.size);
        if (column.codec != nullptr) {
            outputs_.push_back({HostType::kBytes, size, coded_.emplace_back(size, '\0').data()});  // Never longer.
        } else {
            outputs_.push_back({column.field_type, size, record_ + column.offset});
        }
    }
}

void RowReader::finish() const {
    auto coded = coded_.begin();
    for (Column const& column : columns_) {
        std::span<char> const field = field_of(column, static_cast<void*>(record_));
        if (column.codec != nullptr) {
            // coded_ has entries for codec columns only, in column order, so the iterator moves on
            // only here.
            column.codec->decode(*coded++, field);
        } else if (column.field_type == HostType::kText) {
            std::string_view const text = field_text(field);
            // Only texts with trailing blanks are written again.
            if (text.ends_with(' ')) set_text(field, text);
        }
    }
}

}  // namespace kd_dat
