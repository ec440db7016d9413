// One data line of a delimited table, and the means by which the handlers of its objects read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "psd/definitions.hpp"
#include "psd/psd.hpp"

namespace qxeva::tables {

struct PsdTextColumn {
    PsdObjectType object_type = PsdObjectType::kUnspecified;  ///< Unspecified: the column is ignored.
    std::string property{};
    bool add = false;  ///< The object may be created.
};

/// What the rows have done with a column.
struct ColumnReading {
    bool offered = false;  ///< An object of its type had a cell in it.
    bool known = false;    ///< The object knew the property.
};

/// What the rows of one file have found, for what is said once for the file.
struct FileReading {
    std::vector<ColumnReading> columns;
};

/// The cells between the separators, `limit` at most, without the blanks around them (a no-break space is one). A cell
/// in double quotes loses them, and a doubled quote inside these is one, as spreadsheets write them; what the quotes
/// hold is one cell, a separator too.
std::vector<std::string> split_cells(std::string_view line, std::size_t limit, char separator = '\t');

/// What a cell reader throws for a cell that is not wholly a number; the row posts it and reads on.
struct NotANumber {};

/// What a cell reader throws for a word that its list does not know, before it changes its field: the row posts it,
/// and the property keeps its default.
struct UnknownWord {};

/// A decimal comma counts as a point, and an exponent may follow. A cell that is not wholly a number throws NotANumber.
float PsdParseTextFloat(std::string_view cell);

std::string PsdCopyWithoutQuotes(std::string_view text);

/// Takes the text of a cell that is not empty.
using CellReader = std::function<void(std::string_view)>;

/// A column that an object knows, by a name of any letter case.
struct Property {
    std::string_view name;
    CellReader read;
};

/// Hands the cell to the property of that name; false when there is none.
bool read_property(std::initializer_list<Property> properties, std::string_view name, std::string_view cell);

/// What a text reader throws for a text longer than its field; the row posts it and reads on.
struct LongText {
    std::size_t limit;
    bool cut;  ///< the first `limit` characters were taken, else nothing
};

/// A longer text is ignored, since a part of a name would name something else.
CellReader whole_text(std::string& field, std::size_t limit = kPsdNameLength);
/// A longer text is cut.
CellReader cut_text(std::string& field, std::size_t limit = kPsdNameLength);
CellReader number(float& field);

/// A cell that is not wholly a number gives `unreadable`, and throws NotANumber.
template <typename Integer>
CellReader integer(Integer& field, std::int32_t unreadable = 0) {
    return [&field, unreadable](std::string_view cell) {
        auto const value = platform::whole_int(cell);
        field = static_cast<Integer>(value.value_or(unreadable));
        if (!value) throw NotANumber{};
    };
}

/// The word "UNDEFINED", which the writer gives a kind without a word, is one of every list.
bool is_undefined_word(std::string_view cell);

/// A word that the parser does not know throws UnknownWord.
template <typename Value>
CellReader keyword(Value& field, Value (*parse)(std::string_view)) {
    return [&field, parse](std::string_view cell) {
        Value const value = parse(cell);
        if (value == Value{} && !is_undefined_word(cell)) throw UnknownWord{};
        field = value;
    };
}

CellReader boolean(bool& field);

/// `read`, which also notes that the cell was there.
CellReader noting(bool& seen, CellReader read);

/// The name and the label of an object.
struct Names {
    std::string& name;
    std::string& label;

    [[nodiscard]] bool given() const { return !name.empty() || !label.empty(); }

    /// Lets each stand in for the other. True when the name was taken from the label.
    bool complete() const;

    /// As messages show them: name="...", label="...".
    [[nodiscard]] std::string text() const;

    /// Looks the object up by its name, or by its label when it has none. `scope` goes before either.
    template <typename Find, typename... Scope>
    auto const* find(Find by_name, Find by_label, Scope const&... scope) const {
        return !name.empty() ? by_name(scope..., name) : !label.empty() ? by_label(scope..., label) : nullptr;
    }
};

Names names_of(auto& definition) { return {definition.name, definition.label}; }

/// What the handlers of a line have found or created so far; parents of the objects after them.
struct Parents {
    PsdRegion const* region = nullptr;
    PsdSpot const* spot = nullptr;
    PsdStation const* station = nullptr;
    PsdLine const* line = nullptr;
    PsdBay const* bay = nullptr;
    PsdCubicle const* cubicle = nullptr;
    PsdNetwork const* network = nullptr;
    PsdDevice const* device = nullptr;
};

struct TableRow : Parents {
    /// Takes the property name, as the file spells it, and the cell of a column that no `Property` names; true when it
    /// knows the property.
    using OtherCells = std::function<bool(std::string_view, std::string_view)>;

    Psd& psd;
    PsdImportTable table;
    PsdConfigurationVersion const* version;  ///< Of the import; may be null.
    std::span<PsdTextColumn const> columns;
    std::vector<std::string> cells;  ///< No more than there are columns.
    std::string context;             ///< The file and the line.
    FileReading& file_reading;       ///< Kept over the rows.
    Status fatal_status = kOk;       ///< Set when the import must end.

    /// Reads the cells of one object type from left to right; "?" counts as empty. A cell that holds a NUL or a text
    /// too long for its field is posted, and the others are read all the same. True when the object may be created.
    bool read(PsdObjectType type, std::initializer_list<Property> properties, OtherCells const& others = {}) const;

    /// The same, with the columns that nearly all objects have, and their defaults.
    bool read(PsdObjectType type, PsdBookkeepingDefinition& bookkeeping, std::initializer_list<Property> properties,
              OtherCells const& others = {}) const;

    /// The same, with the name and the label as well.
    template <typename Definition>
    bool read_named(PsdObjectType type, Definition& definition, std::initializer_list<Property> properties = {},
                    OtherCells const& others = {}) const {
        return read(type, definition.bookkeeping, properties, [&](std::string_view property, std::string_view cell) {
            return read_name_or_label(names_of(definition), property, cell) || (others && others(property, cell));
        });
    }

    [[nodiscard]] bool is_in(std::initializer_list<PsdImportTable> any_of) const;

    /// The bookkeeping of an object that has no columns of its own.
    [[nodiscard]] PsdBookkeepingDefinition default_bookkeeping() const;

    // These add the context in parentheses.
    [[gnu::format(printf, 3, 4)]] void error(PostedNumber code, char const* format, ...) const;
    [[gnu::format(printf, 2, 3)]] void warn_default_name(char const* format, ...) const;
    [[gnu::format(printf, 3, 4)]] void trace(int level, char const* format, ...) const;

    /// Posts the refusal of a creation, if `status` is one, and ends the import after a fatal error.
    [[gnu::format(printf, 3, 4)]] bool refused(PostedNumber status, char const* format, ...);

    /// Posts the text behind the context.
    [[gnu::format(printf, 4, 5)]] void remark(PostedNumber code, MsgLevel level, char const* format, ...) const;

    /// Completes the names, and warns when the name had to be taken from the label.
    void complete_names(Names const& names, std::string const& introduction) const;

    /// Says that an object cannot be created in this table.
    void wrong_table(char const* object, char const* own_tables) const;

    /// An element of a station as messages show it: its network, its station and its names.
    [[nodiscard]] std::string element_text(Names const& names) const;

    /// For an element that was not found: the table of all station elements creates it even without `add`. Posts
    /// `not_found` when it is not to be created.
    [[nodiscard]] bool may_create_element(bool add, PostedNumber not_found, char const* kind, Names const& names) const;

private:
    static bool read_name_or_label(Names const& names, std::string_view property, std::string_view cell);

    /// Says that a cell was not read as it stands.
    void text_not_read(PsdObjectType type, std::string_view property, std::string const& why) const;

    /// Says a cell that is not a value of its kind, with its column.
    void value_not_read(PostedNumber code, PsdObjectType type, std::string_view property, std::string_view cell,
                        std::size_t column, std::string const& outcome) const;

    /// Says the first text of the file that looks like UTF-8, and counts the others.
    void note_utf8(PsdObjectType type, std::string_view property) const;
};

/// Finds or creates the objects of one line, parents first. Gives the status that must end the import, if any.
Status PsdImportTextLine(TableRow& row);

}  // namespace qxeva::tables
