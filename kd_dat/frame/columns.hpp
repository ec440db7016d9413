// Ties the columns of a table to the fields of a record. See table.hpp for an example.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "kd_dat/frame/statements.hpp"

namespace kd_dat {

/// Turns a field into what its column stores, where the two differ in form.
struct Codec {
    HostType type;
    std::string (*encode)(std::span<char const> field);
    void (*decode)(std::string_view stored, std::span<char> field);
};

struct Column {
    enum class Null : std::uint8_t { kNever, kWhenZero, kBelowOne };

    std::string_view name;
    std::size_t offset = 0;
    std::size_t size = 0;
    HostType field_type = HostType::kBytes;
    HostType stored_type = HostType::kBytes;  ///< an integer may be narrower than its field, and keeps its low bytes
    Null null = Null::kNever;
    bool is_key = false;
    std::string_view other_table{};  ///< set for a column that a join supplies, which is never written
    Codec const* codec = nullptr;

    [[nodiscard]] Column key() const { return with(&Column::is_key, true); }
    [[nodiscard]] Column named(std::string_view column) const { return with(&Column::name, column); }
    [[nodiscard]] Column stored_as(HostType type) const { return with(&Column::stored_type, type); }
    [[nodiscard]] Column null_if(Null rule) const { return with(&Column::null, rule); }
    [[nodiscard]] Column coded(Codec const& with_codec) const { return with(&Column::codec, &with_codec); }
    [[nodiscard]] Column of(std::string_view table) const { return with(&Column::other_table, table); }

    /// The value to store. A text loses its trailing blanks and what does not fit before a terminator.
    [[nodiscard]] Parameter parameter(void const* record) const;

private:
    template <class T>
    [[nodiscard]] Column with(T Column::*member, T value) const {
        Column changed = *this;
        changed.*member = value;
        return changed;
    }
};

template <class Field>
constexpr HostType host_type_of() {
    if constexpr (std::is_same_v<Field, std::int16_t>) return HostType::kInt16;
    if constexpr (std::is_same_v<Field, std::int32_t>) return HostType::kInt32;
    if constexpr (std::is_same_v<Field, float>) return HostType::kFloat;
    if constexpr (std::is_same_v<Field, double>) return HostType::kDouble;
    if constexpr (std::is_same_v<Field, BlobReference>) return HostType::kBlob;
    if constexpr (std::is_same_v<std::remove_extent_t<Field>, char>) return HostType::kText;
    return HostType::kBytes;
}

/// `path` names the field from its record on; the column is called like its last part.
template <class Field>
Column column_at(std::string_view path, std::size_t offset) {
    return {path.substr(path.rfind('.') + 1), offset, sizeof(Field), host_type_of<Field>(), host_type_of<Field>()};
}

/// Some columns of one kind of record. Lists nest, so that tables can share a group of columns.
class Columns {
public:
    Columns(Column const& column) : columns_{column} {}
    Columns(std::initializer_list<Columns> groups);

    /// For a record that holds the listed one at `offset`. With `table` the columns are those of a join, else its own.
    [[nodiscard]] Columns nested_at(std::size_t offset, std::string_view table = {}) const;

    [[nodiscard]] auto begin() const { return columns_.begin(); }
    [[nodiscard]] auto end() const { return columns_.end(); }
    [[nodiscard]] std::size_t size() const { return columns_.size(); }

    void copy_fields(void const* from, void* to) const;
    /// Gives the fields of `to` the values that storing `from` and loading it again would.
    void copy_as_stored(void const* from, void* to) const;
    /// For records that are as stored. Floats count as equal within the smallest normal float.
    [[nodiscard]] bool are_equal(void const* a, void const* b) const;

private:
    std::vector<Column> columns_;
};

/// The host variables that fetch a row into one record.
class RowReader {
public:
    RowReader(Columns const& columns, void* record);

    [[nodiscard]] OutputList outputs() const { return outputs_; }
    /// After each fetch: trims the texts and decodes the coded columns.
    void finish() const;

private:
    Columns const& columns_;
    char* record_;
    std::vector<std::string> coded_;
    std::vector<OutputVariable> outputs_;
};

}  // namespace kd_dat

// Offsets, not pointers to members, because the fields of a packed record are misaligned and may be nested.
#define KD_COLUMN(field) ::kd_dat::column_at<decltype(std::declval<Row&>().field)>(#field, offsetof(Row, field))
#define KD_KEY(field) KD_COLUMN(field).key()
/// A reference to another row: NULL in the table when it is below 1, and 0 when it is read back.
#define KD_OPTIONAL(field) KD_COLUMN(field).null_if(::kd_dat::Column::Null::kBelowOne)
#define KD_BYTE(field) KD_COLUMN(field).stored_as(::kd_dat::HostType::kInt8)
#define KD_SHORT(field) KD_COLUMN(field).stored_as(::kd_dat::HostType::kInt16)
/// A nested record, all of which comes from a joined table.
#define KD_JOINED(field, table) (table).columns().nested_at(offsetof(Row, field), (table).name())

#define KD_COLUMNS(Record, ...)                \
    [] {                                       \
        using Row = Record;                    \
        return ::kd_dat::Columns{__VA_ARGS__}; \
    }()
