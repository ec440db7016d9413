/*
 * Cuts the lines of a table into cells and hands each cell to the reader that its column names.
 * split_cells makes the cells; a handler then calls TableRow::read with a list of properties,
 * whose readers parse straight into the fields of a definition and throw when a cell does not fit.
 * TableRow::read catches these throws cell by cell, posts them and goes on, so a faulty cell costs
 * only itself. What is learnt about the columns gathers in file_reading, which is shared by the
 * rows, and a refused creation leaves its verdict in fatal_status.
 */
#include "psd_io/tables/table_row.hpp"

#include <algorithm>
#include <cstdarg>
#include <optional>
#include <utility>

#include "frame/flag_set.hpp"
#include "frame/repeated_causes.hpp"
#include "psd/keywords.hpp"
#include "psd/object_reference.hpp"
#include "psd_io/import_values.hpp"
#include "psd_io/import_version.hpp"
#include "psd_io/status_codes.hpp"

namespace qxeva::tables {

namespace {

/// Blanks, tabs and the no-break space that a spreadsheet pastes, in ISO-8859-1 and in UTF-8. A lone 0xA0 behind a
/// byte from 0xC2 up ends a UTF-8 letter, such as "\xC3\xA0" (a grave), and is kept with it.
std::string_view without_blanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t";
    constexpr std::string_view kUtf8NoBreakSpace = "\xC2\xA0";
    constexpr char kNoBreakSpace = '\xA0';
    constexpr unsigned char kFirstUtf8LeadOfTwo = 0xC2;
    // Each round takes off one piece, since blanks and no-break spaces may alternate: in " \xA0
    // \tA" the blank and tab before the A can only be reached once the 0xA0 is gone. Every branch
    // but the last shortens the text, so the loop ends.
    for (;;) {
        text = trim(text, kBlanks);
        if (text.starts_with(kUtf8NoBreakSpace)) {
            text.remove_prefix(kUtf8NoBreakSpace.size());
        } else if (text.starts_with(kNoBreakSpace)) {
            // At the front no lead byte can stand before it, so this 0xA0 is not the second half
            // of a letter.
            text.remove_prefix(1);
        } else if (text.ends_with(kUtf8NoBreakSpace)) {
            // Has to be tested before the lone byte: "\xC2\xA0" ends in 0xA0 as well, and its 0xC2
            // would make the next test keep it as a letter.
            text.remove_suffix(kUtf8NoBreakSpace.size());
        } else if (text.ends_with(kNoBreakSpace) &&
                   (text.size() == 1 || static_cast<unsigned char>(text[text.size() - 2]) < kFirstUtf8LeadOfTwo)) {
            text.remove_suffix(1);
        } else {
            return text;
        }
    }
}

/// The cell in quotes that begins at `at`, and where its closing quote ends; none when no quote closes it.
std::optional<std::pair<std::string, std::size_t>> quoted_cell(std::string_view line, std::size_t at) {
    std::string cell;
    // Starts behind the opening quote. From "a""b" the cell becomes a"b, and the end returned is
    // the index just behind the last quote.
    for (std::size_t i = at + 1; i < line.size(); ++i) {
        if (line[i] != '"') {
            cell += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
            cell += '"';
            ++i;
        } else {
            return std::pair{std::move(cell), i + 1};
        }
    }
    // The caller then takes the text as it stands, with its opening quote.
    return std::nullopt;
}

}  // namespace

// Works by index into the line. `at` may equal the size, so a separator at the end still gives an
// empty cell: "a\t" gives "a" and "", and an empty line gives one empty cell. Cells beyond `limit`
// are not looked at.
std::vector<std::string> split_cells(std::string_view line, std::size_t limit, char separator) {
    auto const end_of_cell = [&](std::size_t from) { return std::min(line.find(separator, from), line.size()); };
    std::vector<std::string> cells;
    for (std::size_t at = 0; cells.size() < limit && at <= line.size();) {
        std::size_t end = end_of_cell(at);
        // Blanks, such as an editor leaves behind a word, would make another name or an unknown word of it.
        std::string_view const part = without_blanks(line.substr(at, end - at));
        // `part` is a view into `line`, so the distance between their data pointers is the index
        // of the opening quote, behind any blanks that were taken off.
        auto quoted = part.starts_with('"') ? quoted_cell(line, part.data() - line.data()) : std::nullopt;
        // The quotes hold what lies between them, a separator too, when nothing but blanks follows them.
        if (quoted &&
            without_blanks(line.substr(quoted->second, end_of_cell(quoted->second) - quoted->second)).empty()) {
            // Blanks inside the quotes stay. A cell such as "A" 2 does not come here, because text
            // follows the closing quote; it is kept whole, quotes included.
            cells.push_back(std::move(quoted->first));
            // The first `end` may lie on a separator inside the quotes. Going on from there would
            // cut the cell in two.
            end = end_of_cell(quoted->second);
        } else {
            cells.emplace_back(part);
        }
        at = end + 1;
    }
    return cells;
}

// Every comma becomes a point, so "1,5" gives 1.5 and "1,234" gives 1.234. With both signs,
// "1,234.5" turns into "1.234.5", which is no number and throws.
float PsdParseTextFloat(std::string_view cell) {
    std::string text{cell};
    std::ranges::replace(text, ',', '.');
    auto const value = platform::whole_float(text);
    if (!value) throw NotANumber{};
    return *value;
}

bool is_undefined_word(std::string_view cell) { return equals_ignoring_case(cell, "UNDEFINED"); }

std::string PsdCopyWithoutQuotes(std::string_view text) {
    std::string copy{text};
    std::erase(copy, '"');
    return copy;
}

// The first property of that name takes the cell, so an earlier entry hides a later one. When its
// reader throws, the caller gets no answer from here, which is why TableRow::read marks the column
// as known in its handlers too.
bool read_property(std::initializer_list<Property> properties, std::string_view name, std::string_view cell) {
    for (Property const& property : properties) {
        if (!equals_ignoring_case(property.name, name)) continue;
        property.read(cell);
        return true;
    }
    return false;
}

// The reader keeps a reference to `field`, so it must not outlive the definition that it fills.
// The length is tested before the assignment: a text that is too long leaves the field as it was.
CellReader whole_text(std::string& field, std::size_t limit) {
    return [&field, limit](std::string_view cell) {
        if (cell.size() > limit) throw LongText{limit, false};
        field = cell;
    };
}

CellReader cut_text(std::string& field, std::size_t limit) {
    return [&field, limit](std::string_view cell) {
        // Filled before the throw, so that the beginning of the text stays although the cell is
        // posted.
        field = cut(cell, limit);
        if (cell.size() > limit) throw LongText{limit, true};
    };
}

// The parser throws before the assignment, so the field keeps its value, unlike with `integer`,
// which stores its substitute first.
CellReader number(float& field) {
    return [&field](std::string_view cell) { field = PsdParseTextFloat(cell); };
}

CellReader boolean(bool& field) {
    return [&field](std::string_view cell) {
        // The parser answers only true or false, so a false does not tell a word for "no" from a
        // word it does not know. This list separates them.
        constexpr std::string_view kFalseWords[] = {"false", "no", "nein", "faux", "non", "0"};
        bool const value = PsdParseBool(cell);
        if (!value && std::ranges::none_of(kFalseWords,
                                           [&](std::string_view word) { return equals_ignoring_case(word, cell); })) {
            throw UnknownWord{};
        }
        field = value;
    };
}

CellReader noting(bool& seen, CellReader read) {
    return [&seen, read = std::move(read)](std::string_view cell) {
        // Set before the cell is read, so a cell whose reader throws counts as seen as well.
        seen = true;
        read(cell);
    };
}

bool Names::complete() const { return complete_name_and_label(name, label); }

std::string Names::text() const { return "name=\"" + name + "\", label=\"" + label + '"'; }

// Cells and columns run side by side, and the loop goes by the cells, since a line may end early.
// More cells than columns would index past the columns, hence the limit on their number.
bool TableRow::read(PsdObjectType type, std::initializer_list<Property> properties, OtherCells const& others) const {
    bool may_create = false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (columns[i].object_type != type) continue;
        // Collected before the test for an empty cell, so ADD counts for a column whose cell is
        // empty or "?".
        may_create = may_create || columns[i].add;
        std::string_view const cell = cells[i];
        std::string_view const property = columns[i].property;
        if (cell.empty() || cell == "?") continue;
        // A reference member, so this const method can still note what it finds for the whole
        // file.
        ColumnReading& reading = file_reading.columns[i];
        reading.offered = true;
        // A NUL ends a text in the records, and would give the object another name.
        if (cell.find('\0') != std::string_view::npos) {
            text_not_read(type, property, "holds a NUL character; it is not read");
            reading.known = true;
            continue;
        }
        if (looks_like_utf8(cell)) note_utf8(type, property);
        try {
            // The object's own properties go first, and `others` is asked only when none of them
            // has the name. `known` is never set back, so one row that knows the property is
            // enough.
            if (read_property(properties, property, cell) || (others && others(property, cell))) reading.known = true;
        } catch (LongText const& text) {
            reading.known = true;
            text_not_read(type, property,
                          str_printf("has %zu characters, of which %zu fit; %s", cell.size(), text.limit,
                                     text.cut ? "the rest is cut off" : "it is not read"));
        } catch (NotANumber const&) {
            reading.known = true;
            value_not_read(kPsdValueNotRead, type, property, cell, i, "is no number, and is not read");
        } catch (UnknownWord const&) {
            reading.known = true;
            value_not_read(kPsdValueReplaced, type, property, cell, i, "is no word of its list; the default stays");
        }
    }
    return may_create;
}

bool TableRow::read(PsdObjectType type, PsdBookkeepingDefinition& bookkeeping,
                    std::initializer_list<Property> properties, OtherCells const& others) const {
    // Replaces whatever the bookkeeping held, so it has to come before the cells, which then
    // change only what the line gives.
    bookkeeping = default_bookkeeping();
    // The creation of an object passes over those of these that its record does not have.
    std::initializer_list<Property> const common{
        {"Comment",
         [&bookkeeping](std::string_view cell) {
             if (cell.size() > kPsdLabelLength) throw LongText{kPsdLabelLength, false};
             bookkeeping.comment = PsdCopyWithoutQuotes(cell);
         }},
        {"ConfInProgress", boolean(bookkeeping.conf_in_progress)},
        {"Obsolete", boolean(bookkeeping.obsolete)},
        {"Flags", integer(bookkeeping.flags, kAllFlags)},
        {"CreationVersionId", integer(bookkeeping.creation_version_id)},
        {"UpdateVersionId", integer(bookkeeping.update_version_id)},
    };
    // The order of search is the object's own properties, then the common ones, then `others`; an
    // object can thus read "Comment" or "Flags" in its own way.
    return read(type, properties, [&](std::string_view property, std::string_view cell) {
        return read_property(common, property, cell) || (others && others(property, cell));
    });
}

// Names holds references, so these readers write into the definition itself although `names` is
// const.
bool TableRow::read_name_or_label(Names const& names, std::string_view property, std::string_view cell) {
    return read_property({{"Name", whole_text(names.name)}, {"Label", whole_text(names.label, kPsdLabelLength)}},
                         property, cell);
}

bool TableRow::is_in(std::initializer_list<PsdImportTable> any_of) const {
    return std::ranges::find(any_of, table) != any_of.end();
}

PsdBookkeepingDefinition TableRow::default_bookkeeping() const { return created_in(version, kAllFlags); }

void TableRow::error(PostedNumber code, char const* format, ...) const {
    std::va_list arguments;
    va_start(arguments, format);
    // The context is joined on after the formatting, so a percent sign in a file name is not taken
    // for a conversion.
    msg_number(code, MsgLevel::kError, platform::str_vprintf(format, arguments) + " (" + context + ')');
    va_end(arguments);
}

void TableRow::warn_default_name(char const* format, ...) const {
    std::va_list arguments;
    va_start(arguments, format);
    msg_number(kPsdDefaultNameSet, MsgLevel::kWarning,
               "Default name set for " + platform::str_vprintf(format, arguments) + " (" + context + ')');
    va_end(arguments);
}

void TableRow::trace(int level, char const* format, ...) const {
    std::va_list arguments;
    va_start(arguments, format);
    QX_TRACE(level, "%s (%s)\n", platform::str_vprintf(format, arguments).c_str(), context.c_str());
    va_end(arguments);
}

bool TableRow::refused(PostedNumber status, char const* format, ...) {
    if (status.number == kOk) return false;
    // A full table refuses every row after it for the one cause: the file says so once, with the count.
    bool const for_room =
        status.number >= kPsdTooManyConfigurationVersions && status.number <= kPsdTooManyBinaryChannels;
    // The range test above needs the codes between its two ends to stay those of full tables.
    if (for_room &&
        !RepeatedCauses::first_time(status, MsgLevel::kError, "", "rows refused for the same reason", context)) {
        // Needed here too, since a refusal that is only counted can still be one that ends the
        // import.
        fatal_status = if_fatal(status.number);
        return true;
    }
    std::va_list arguments;
    va_start(arguments, format);
    // The finished text goes through "%s" because names in it may hold percent signs.
    error(status, "%s", platform::str_vprintf(format, arguments).c_str());
    va_end(arguments);
    fatal_status = if_fatal(status.number);
    return true;
}

void TableRow::remark(PostedNumber code, MsgLevel level, char const* format, ...) const {
    std::va_list arguments;
    va_start(arguments, format);
    msg_number(code, level, context + ":  " + platform::str_vprintf(format, arguments));
    va_end(arguments);
}

void TableRow::text_not_read(PsdObjectType type, std::string_view property, std::string const& why) const {
    msg_number(kPsdTextNotRead, MsgLevel::kWarning,
               str_printf("%s: %s of the %s %s (%s)", PsdImportTableKeyword(table), std::string{property}.c_str(),
                          PsdObjectTypeNames[to_underlying(type)], why.c_str(), context.c_str()));
}

void TableRow::value_not_read(PostedNumber code, PsdObjectType type, std::string_view property, std::string_view cell,
                              std::size_t column, std::string const& outcome) const {
    // The index counts from 0 and the message from 1: cells[2] is shown as column 3.
    msg_number(code, MsgLevel::kWarning,
               str_printf("%s: %s of the %s \"%s\" %s (%s, column %zu)", PsdImportTableKeyword(table),
                          std::string{property}.c_str(), PsdObjectTypeNames[to_underlying(type)],
                          std::string{cell}.c_str(), outcome.c_str(), context.c_str(), column + 1));
}

void TableRow::note_utf8(PsdObjectType type, std::string_view property) const {
    if (!RepeatedCauses::first_time(kPsdTextInUtf8, MsgLevel::kWarning, "", "texts that look like UTF-8", context)) {
        return;
    }
    msg_number(kPsdTextInUtf8, MsgLevel::kWarning,
               str_printf("%s: %s of the %s is read as ISO-8859-1 (Windows-1252) but looks like UTF-8 (%s)",
                          PsdImportTableKeyword(table), std::string{property}.c_str(),
                          PsdObjectTypeNames[to_underlying(type)], context.c_str()));
}

void TableRow::complete_names(Names const& names, std::string const& introduction) const {
    // complete() comes first, so the message shows the names as they are after filling in.
    if (names.complete()) warn_default_name("%s %s", introduction.c_str(), names.text().c_str());
}

void TableRow::wrong_table(char const* object, char const* own_tables) const {
    remark(kPsdWrongTable, MsgLevel::kError, "%s can be created in %s import table only", object, own_tables);
}

std::string TableRow::element_text(Names const& names) const {
    // The network and the station are those that the handlers have set on this row so far.
    return str_printf("network=\"%s\", station=\"%s\", ", name_of(network), name_of(station)) + names.text();
}

bool TableRow::may_create_element(bool add, PostedNumber not_found, char const* kind, Names const& names) const {
    if (add || table == PsdImportTable::kStationElements) return true;
    error(not_found, "Searching %s: %s", kind, element_text(names).c_str());
    return false;
}

}  // namespace qxeva::tables
