/*
 * Derives the statements of a table from its column list once, in the constructor, and takes the
 * values from a record by the same list at each call. The predicates is_own, is_key and is_value
 * choose the columns for both, so that each placeholder finds a value of its name. Columns of
 * joined tables are selected, but never written or used as a key.
 */
#include "kd_dat/frame/table.hpp"

namespace kd_dat {
namespace {

bool is_any(Column const& /*column*/) { return true; }
bool is_own(Column const& column) { return column.other_table.empty(); }
bool is_key(Column const& column) { return is_own(column) && column.is_key; }
bool is_value(Column const& column) { return is_own(column) && !column.is_key; }

std::string name_of(Column const& column) { return std::string{column.name}; }
std::string placeholder(Column const& column) { return ":" + name_of(column); }
std::string equation(Column const& column) { return name_of(column) + " = " + placeholder(column); }

// Puts the separator only between included columns: keys a and b with " AND " give "a = :a AND b =
// :b".
template <class Spell>
std::string listed(Columns const& columns, bool (*included)(Column const&), Spell const& spell,
                   std::string_view separator = ", ") {
    std::string text;
    for (Column const& column : columns) {
        if (included(column)) text.append(text.empty() ? "" : separator).append(spell(column));
    }
    return text;
}

Parameters values_of(Columns const& columns, bool (*included)(Column const&), void const* record) {
    Parameters parameters;
    parameters.reserve(columns.size());
    for (Column const& column : columns) {
        if (included(column)) parameters.push_back(column.parameter(record));
    }
    return parameters;
}

}  // namespace

UntypedTable::UntypedTable(std::string_view name, Columns columns, std::string_view joins)
    : name_{name}, columns_{std::move(columns)} {
    // From here on columns_ is read, as the argument has been moved from.
    std::string const table{name};
    auto const qualified = [&](Column const& column) {
        return (is_own(column) ? table : std::string{column.other_table}) + "." + name_of(column);
    };
    // The column is qualified because a joined table may have one of the same name; the
    // placeholder is not, as Parameter::name() drops the qualifier: "region.region_id =
    // :region_id".
    auto const qualified_equation = [&](Column const& column) { return table + "." + equation(column); };

    from_ = joins.empty() ? table : table + " " + std::string{joins};
    key_order_ = listed(columns_, is_key, qualified);
    select_ = "SELECT " + listed(columns_, is_any, qualified) + " FROM " + from_;
    load_ = select_ + " WHERE " + listed(columns_, is_key, qualified_equation, " AND ");
    insert_ = "INSERT INTO " + table + " (" + listed(columns_, is_own, name_of) + ") VALUES (" +
              listed(columns_, is_own, placeholder) + ")";
    update_ = "UPDATE " + table + " SET " + listed(columns_, is_value, equation) + " WHERE " +
              listed(columns_, is_key, equation, " AND ");
}

std::string UntypedTable::select_text(Where const& where, std::string_view order) const {
    std::string text;
    // The literal covers both separators used below, so the text is allocated once.
    text.reserve(select_.size() + where.clause().size() + order.size() + key_order_.size() + sizeof " ORDER BY , ");
    text.append(select_).append(where.clause());
    if (!order.empty()) text.append(" ORDER BY ").append(order);
    // The key breaks ties: an order of "region_name" becomes " ORDER BY region_name,
    // region.region_id", and without an order the key alone sorts.
    if (!key_order_.empty()) text.append(order.empty() ? " ORDER BY " : ", ").append(key_order_);
    return text;
}

bool UntypedTable::read_first(std::string_view text, Parameters const& parameters, void* record) const {
    RowReader const reader{columns_, record};
    if (!check_sql(send_receive(text, parameters, reader.outputs()))) return false;
    // Completes the record from what was received, so it must not run without a row.
    reader.finish();
    return true;
}

Parameters UntypedTable::key_values(void const* record) const { return values_of(columns_, is_key, record); }

Parameters UntypedTable::all_values(void const* record) const { return values_of(columns_, is_own, record); }

Where UntypedTable::key_conditions(void const* record) const {
    Where where;
    // The loop keeps the temporary list alive, and its values can be moved out.
    for (Parameter& value : key_values(record)) where.equal(std::move(value));
    return where;
}

bool UntypedTable::update_or_insert(void const* record, char const* insert_note) const {
    // One list serves both statements, as each names only own columns, the key among them.
    Parameters const values = all_values(record);
    // False here means that no row has the key, which is what leads to the insert.
    if (execute(update_, values)) return false;
    if (insert_note != nullptr) trace_note(insert_note);
    return execute(insert_, values);
}

}  // namespace kd_dat
