// A table and the record that carries its rows. One list of columns gives all its statements and host variables:
//
//     auto const kRegions = KD_TABLE(RegionRecord, "region", KD_KEY(region_id), KD_COLUMN(region_name));
//     kRegions.store(region, "...");
//     auto const all = kRegions.select({}, "region_name");
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kd_dat/frame/columns.hpp"
#include "kd_dat/frame/dir.hpp"
#include "kd_dat/frame/trace.hpp"

namespace kd_dat {

/// The part of Table that does not depend on the record's type.
class UntypedTable {
public:
    UntypedTable(std::string_view name, Columns columns, std::string_view joins = {});

    [[nodiscard]] std::string_view name() const { return name_; }
    [[nodiscard]] Columns const& columns() const { return columns_; }

    [[nodiscard]] std::int32_t count(Where const& where = {}) const { return count_rows(from_, where); }
    void remove(Where const& where) const { delete_rows(name_, where); }

protected:
    /// Rows that are equal in `order` come in key order.
    [[nodiscard]] std::string select_text(Where const& where, std::string_view order) const;
    bool read_first(std::string_view text, Parameters const& parameters, void* record) const;
    bool read_by_key(void* record) const { return read_first(load_, key_values(record), record); }
    [[nodiscard]] Parameters key_values(void const* record) const;
    [[nodiscard]] Parameters all_values(void const* record) const;
    [[nodiscard]] Where key_conditions(void const* record) const;
    bool update_or_insert(void const* record, char const* insert_note) const;

    std::string insert_;
    std::string update_;

private:
    std::string_view name_;
    Columns columns_;
    std::string from_;
    std::string select_;
    std::string load_;
    std::string key_order_;
};

template <class Record>
class Table : public UntypedTable {
public:
    using UntypedTable::UntypedTable;

    /// The same table, with the joins that its selects need for the columns of other tables.
    [[nodiscard]] Table joining(std::string_view joins) const { return {name(), columns(), joins}; }

    /// Selects the row of this record.
    [[nodiscard]] Where key_of(Record const& record) const { return key_conditions(&record); }

    /// Fills the columns' fields from the row of the record's key. Without such a row it gives false and fills nothing.
    [[nodiscard]] bool load(Record& record) const { return read_by_key(&record); }

    /// The same, but a missing row is reported and fails with KD_NOT_FOUND.
    void get(Record& record) const {
        if (!load(record)) report_and_fail(KD_NOT_FOUND);
    }

    [[nodiscard]] std::optional<Record> first(Where const& where, std::string_view order = {}) const {
        Record record{};
        if (!read_first(select_text(where, order), where.parameters(), &record)) return std::nullopt;
        return record;
    }

    /// Shows each row, in an otherwise zeroed record, to `visit` until that gives false. Its blobs last for that call.
    template <class Visit>
    void for_each(Where const& where, std::string_view order, Visit const& visit) const {
        Record record{};
        RowReader const reader{columns(), &record};
        Cursor const cursor{select_text(where, order), where.parameters()};
        while (cursor.fetch(reader.outputs())) {
            reader.finish();
            if (!visit(std::as_const(record))) return;
        }
    }

    [[nodiscard]] std::vector<Record> select(Where const& where = {}, std::string_view order = {}) const {
        std::vector<Record> records;
        for_each(where, order, [&](Record const& record) {
            records.push_back(record);
            return true;
        });
        return records;
    }

    /// False when no row has the record's key.
    [[nodiscard]] bool update(Record const& record) const { return execute(update_, all_values(&record)); }
    void insert(Record const& record) const { execute(insert_, all_values(&record)); }

    /// False when a row has the record's key already.
    [[nodiscard]] bool try_insert(Record const& record) const {
        SqlStatus const status = send(insert_, all_values(&record));
        return status != kSqlDuplicateKey && check_sql(status);
    }

    /// Updates the row, or else traces the note (unless null) and inserts it. True when the row is new.
    bool store(Record const& record, char const* insert_note) const { return update_or_insert(&record, insert_note); }

    /// What a load would give after a store of this record, in an otherwise zeroed one.
    [[nodiscard]] Record as_stored(Record const& record) const {
        Record stored{};
        columns().copy_as_stored(&record, &stored);
        return stored;
    }

    /// Whether storing either record would give the same row.
    [[nodiscard]] bool are_equal(Record const& a, Record const& b) const {
        Record const left = as_stored(a);
        Record const right = as_stored(b);
        return columns().are_equal(&left, &right);
    }
};

/// Replaces some rows by the elements of a Dir. `adjust` is given a copy of each, and its number from 1.
template <class Record, class Adjust>
void replace_rows(Table<Record> const& table, Where const& old_rows, Dir const& dir, Adjust const& adjust) {
    std::span<Record> const records = elements<Record>(dir);
    table.remove(old_rows);
    std::int16_t number = 0;
    for (Record record : records) {
        adjust(record, ++number);
        table.insert(record);
    }
}

}  // namespace kd_dat

#define KD_TABLE(Record, name, ...) ::kd_dat::Table<Record>(name, KD_COLUMNS(Record, __VA_ARGS__))
