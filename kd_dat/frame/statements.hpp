// Statements with bound values. An SQL error is reported and fails the running export with KD_SQL_ERROR.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kd_dat/frame/texts.hpp"
#include "kd_dat/stand_ins/sql_client.hpp"

namespace kd_dat {

/// The value for a `:name`. The name may be a qualified column, of which only the last part counts.
class Parameter {
public:
    Parameter(std::string_view column, std::int32_t value) : Parameter{column, HostType::kInt32, bytes(value)} {}
    Parameter(std::string_view column, double value) : Parameter{column, HostType::kDouble, bytes(value)} {}
    Parameter(std::string_view column, std::string_view text) : Parameter{column, HostType::kText, text} {}
    Parameter(std::string_view column, BlobReference const& blob)
        : Parameter{column, HostType::kBlob, bytes(blob), blob.id == 0} {}
    Parameter(std::string_view column, HostType type, std::string_view value, bool is_null = false)
        : column_{column}, value_{value}, type_{type}, indicator_{static_cast<std::int16_t>(is_null ? -1 : 0)} {}

    /// A reference to another row, which is NULL when it is 0.
    static Parameter reference(std::string_view column, std::int32_t id) {
        return {column, HostType::kInt32, bytes(id), id == 0};
    }

    [[nodiscard]] std::string_view column() const { return column_; }
    [[nodiscard]] std::string_view name() const { return column_.substr(column_.rfind('.') + 1); }
    /// The host variables point into this parameter.
    void add_to(std::vector<InputVariable>& inputs) const;

private:
    template <class T>
    static std::string_view bytes(T const& value) {
        return {reinterpret_cast<char const*>(&value), sizeof value};
    }

    std::string_view column_;
    std::string value_;
    HostType type_;
    std::int16_t indicator_;
};

using Parameters = std::vector<Parameter>;

/// The conditions that a row must all meet: `{{"device_id", 5}, {"dau_id", 2}}`. Without any it is every row.
class Where {
public:
    Where() = default;
    Where(std::initializer_list<Parameter> equalities);

    Where& equal(Parameter parameter);
    Where& equal_if(bool applies, Parameter parameter) { return applies ? equal(std::move(parameter)) : *this; }
    Where& also(std::string_view condition, std::initializer_list<Parameter> values = {});

    /// Empty, or a WHERE clause with a leading blank.
    [[nodiscard]] std::string const& clause() const { return clause_; }
    [[nodiscard]] Parameters const& parameters() const { return parameters_; }

private:
    std::string clause_;
    Parameters parameters_;
};

/// Gives false for "no row".
bool check_sql(SqlStatus status);

// These two leave an error to the caller.
SqlStatus send(std::string_view text, Parameters const& parameters = {});
SqlStatus send_receive(std::string_view text, Parameters const& parameters, OutputList outputs);

/// Gives false when an UPDATE or DELETE matched no row.
inline bool execute(std::string_view text, Parameters const& parameters = {}) {
    return check_sql(send(text, parameters));
}

/// Keeps other processes from writing until the transaction ends. Needed before a read on which a write relies.
inline void take_write_lock() { execute("LOCK;"); }

/// One integer, such as "MAX(part_id)". NULL is 0.
std::int32_t select_int(std::string_view expression, std::string_view table, Where const& where = {});
inline std::int32_t count_rows(std::string_view table, Where const& where = {}) {
    return select_int("COUNT(*)", table, where);
}
bool update_rows(std::string_view table, Parameters values, Where const& where);
void delete_rows(std::string_view table, Where const& where);

/// The rows of a query. Other queries may run while it is open; a first write must not, for it would be based on the
/// cursor's snapshot and be refused when another process has committed since.
class Cursor {
public:
    Cursor(std::string_view text, Parameters const& parameters);
    ~Cursor() { DqCancel(handle_); }
    Cursor(Cursor const&) = delete;
    Cursor& operator=(Cursor const&) = delete;

    /// False behind the last row.
    [[nodiscard]] bool fetch(OutputList outputs) const { return check_sql(DqReceive(handle_, outputs)); }

private:
    CursorHandle handle_ = 0;
};

/// While it lives, all reads see one state of the database and share one read lock. Nothing may be written meanwhile.
class ReadSnapshot {
public:
    ReadSnapshot() { static_cast<void>(anchor_.fetch({})); }

private:
    Cursor anchor_{"SELECT version FROM global", {}};  ///< SQLite keeps its snapshot while any cursor stands on a row
};

/// A blob of these pieces, for the next statement to store.
BlobReference create_blob(std::initializer_list<std::span<char const>> pieces);

/// Reads a blob of the row on which a cursor stands. NULL reads as no bytes.
class BlobReader {
public:
    explicit BlobReader(BlobReference blob);
    ~BlobReader();
    BlobReader(BlobReader const&) = delete;
    BlobReader& operator=(BlobReader const&) = delete;

    [[nodiscard]] std::int32_t size() const;
    /// Reads on, and gives the number of bytes read.
    std::size_t read(std::span<char> bytes);

private:
    BlobReference blob_;
};

}  // namespace kd_dat
