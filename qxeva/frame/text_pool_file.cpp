/*
 * Parses the tab-separated text pool file into entries and hands them to a callback one at a time.
 * The two head lines are checked first and yield a list of columns; then the cells of each later
 * line are matched to those columns by position and gathered by an EntryBuilder. Faults in the
 * head end the read with a status before the first entry is handed over, while a bad cell costs
 * only a warning and a fallback value. Everything said along the way goes through notify(), whose
 * counter decides what the caller learns about a quiet read.
 */
#include "frame/text_pool_file.hpp"

#include <algorithm>
#include <vector>

#include "frame/strings.hpp"
#include "platform/notices.hpp"
#include "platform/text_file.hpp"

namespace qxeva {
namespace {

/// Notices given by the read under way.
std::size_t notices = 0;

// Messages of a read have to go through here and not straight to platform::notify(), or
// read_text_pool_file() would report the read as quiet although something was said.
void notify(std::string_view text) {
    ++notices;
    platform::notify(text);
}

constexpr char const* kBanner = "TalvenTextPool:1.0";
// The limits from here on differ in effect: a descriptor or qualifier that is too long refuses the
// file, surplus columns are dropped, and cells that are too long are cut.
constexpr std::size_t kLongestLine = 2047;
constexpr std::size_t kMostColumns = 40;
constexpr std::size_t kLongestDescriptor = 255;
constexpr std::size_t kLongestName = 63;
constexpr std::size_t kLongestDefine = 127;
constexpr std::size_t kLongestText = 255;
constexpr std::size_t kLongestHelp = 511;
constexpr int kFatalBits = 1;

enum class Property {
    kIgnored,
    kType,
    kFamily,
    kHeaderFile,
    kDefine,
    kValue,
    kErrorLevel,
    kDefaultText,
    kText,
    kDefaultHelp,
    kHelp
};

constexpr Keyword<Property> kProperties[] = {
    {"Type", Property::kType},
    {"Family", Property::kFamily},
    {"HeaderFile", Property::kHeaderFile},
    {"Define", Property::kDefine},
    {"Value", Property::kValue},
    {"ErrorLevel", Property::kErrorLevel},
    {"DefaultText", Property::kDefaultText},
    {"Text", Property::kText},
    {"DefaultHelp", Property::kDefaultHelp},
    {"Help", Property::kHelp},
};
constexpr Keyword<TextPoolType> kTypes[] = {
    {"ERROR_MESSAGE", TextPoolType::kErrorMessage}, {"STRING", TextPoolType::kString}, {"CODE", TextPoolType::kCode}};
// Two families of names share the same bits, for example STATEMENT and DEBUG_ALL are both 8.
// Lookups therefore go only from name to bits; a number does not lead back to one name.
constexpr Keyword<int> kLevelBits[] = {{"OFF", 0},       {"STATEMENT", 8}, {"WARNING", 4}, {"ERROR", 2}, {"FATAL", 1},
                                       {"DEBUG_ALL", 8}, {"DEBUG", 4},     {"DETAILS", 2}, {"BASIC", 1}};

struct Column {
    Property property = Property::kIgnored;
    // Empty when the qualifier names no known language. Such a text or help column is accepted,
    // but set_language() drops its cells.
    std::optional<std::size_t> language;
};

// Splits a line at its tabs and takes one pair of quotes off a cell, so "abc" in quotes becomes
// abc. The size test keeps a lone quote mark from counting as both its own start and end. The
// cells are views into the line, which must outlive them.
std::vector<std::string_view> cells_of(std::string_view line) {
    auto cells = split(line, '\t');
    for (auto& cell : cells) {
        if (cell.size() >= 2 && cell.starts_with('"') && cell.ends_with('"')) cell = cell.substr(1, cell.size() - 2);
    }
    return cells;
}

// Gives the part between the braces, so {Text:EN} becomes Text:EN. A cell that does not start with
// a brace, or holds nothing but braces, gives an empty view, and parse_columns() then leaves that
// column ignored.
std::string_view descriptor_of(std::string_view cell) {
    auto const pieces = tokens(cell, "{}");
    return cell.starts_with('{') && !pieces.empty() ? pieces.front() : std::string_view{};
}

// The index counts from 0 and the notice from 1, so index 0 is reported as column 1. Returning the
// code lets callers give the notice and fail in one statement.
Status refuse_column(Status code, std::string const& what, std::size_t index, std::string const& path) {
    notify(str_printf("Error: %s in column %zu on line 2 in file %s", what.c_str(), index + 1, path.c_str()));
    return code;
}

// Splits a descriptor such as Text:EN into the property Text and the qualifier EN; further words
// are ignored. The column is written only when all checks have passed. Text and Help need a
// qualifier, because their cells are stored by language.
Status parse_column(std::string_view descriptor, std::size_t index, std::string const& path, Column& column) {
    auto const words = tokens(descriptor, ",:-;");
    if (words.empty()) return refuse_column(kPoolNoProperty, "Invalid column descriptor", index, path);
    auto const property = find_keyword(kProperties, words[0]);
    if (!property) {
        return refuse_column(kPoolUnknownProperty, "Unrecognized token (" + std::string{words[0]} + ')', index, path);
    }
    auto const qualifier = words.size() > 1 ? words[1] : std::string_view{};
    if (qualifier.size() > kLongestName) return refuse_column(kPoolLanguageTooLong, "Invalid property", index, path);
    if (qualifier.empty() && (property == Property::kText || property == Property::kHelp)) {
        return refuse_column(kPoolNoLanguage, "missing property", index, path);
    }
    column = {*property, pool_language_index(qualifier)};
    return kOk;
}

Status parse_columns(std::string_view line, std::string const& path, std::vector<Column>& columns) {
    auto descriptors = cells_of(line);
    // Columns after the fortieth are dropped without a notice, and so are their cells, since
    // read_entries() stops at the shorter of the two lists.
    descriptors.resize(std::min(descriptors.size(), kMostColumns));
    // All lengths are checked before any descriptor is parsed, so an overlong descriptor in column
    // 5 is reported ahead of an unknown property in column 1.
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        descriptors[i] = descriptor_of(descriptors[i]);
        if (descriptors[i].size() > kLongestDescriptor) {
            return refuse_column(kPoolDescriptorTooLong, "String is too long", i, path);
        }
    }
    // Every descriptor gets a column, even an empty one, which stays kIgnored. This keeps the
    // index of a column equal to the index of its cell.
    columns.resize(descriptors.size());
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        if (descriptors[i].empty()) continue;
        if (Status const status = parse_column(descriptors[i], i, path, columns[i])) return status;
    }
    return kOk;
}

/// Gathers the cells of one line into an entry.
class EntryBuilder {
public:
    EntryBuilder(std::string const& path, int line) : path_{path}, line_{line} {}

    void take(Column const& column, std::string_view cell) {
        // An empty cell and a question mark both mean that no value is given, so the entry keeps
        // its default there.
        if (column.property == Property::kIgnored || cell.empty() || cell == "?") return;
        // Set before the value is checked: a line whose only cell is an invalid number still
        // becomes an entry, with the value 0.
        has_cells_ = true;
        switch (column.property) {
            case Property::kIgnored: break;
            case Property::kType:
                entry_.type = checked(find_keyword(kTypes, cell), "Undefined type").value_or(TextPoolType{});
                break;
            case Property::kFamily: entry_.family = cell.substr(0, kLongestName); break;
            case Property::kHeaderFile: entry_.headerFile = cell.substr(0, kLongestName); break;
            case Property::kDefine: entry_.define = cell.substr(0, kLongestDefine); break;
            case Property::kValue: entry_.value = checked(scan_int(cell), "Invalid value").value_or(0); break;
            // An invalid level leaves level_ empty, so finish() picks the same default as for a
            // line without a level.
            case Property::kErrorLevel: level_ = checked(find_keyword(kLevelBits, cell), "Invalid error level"); break;
            case Property::kDefaultText: set_default(entry_.text, cell.substr(0, kLongestText)); break;
            case Property::kDefaultHelp: set_default(entry_.help, cell.substr(0, kLongestHelp)); break;
            case Property::kText: set_language(entry_.text, column, cell.substr(0, kLongestText)); break;
            case Property::kHelp: set_language(entry_.help, column, cell.substr(0, kLongestHelp)); break;
        }
    }

    // The default level depends on the type, whose column may come after the level's, so it is
    // settled only here. An error message without a level gets the fatal bit, other types get 0.
    // The entry is moved out, so call this once.
    std::optional<TextPoolEntry> finish() {
        if (!has_cells_) return std::nullopt;
        entry_.errorLevel = level_.value_or(entry_.type == TextPoolType::kErrorMessage ? kFatalBits : 0);
        return std::move(entry_);
    }

private:
    // Passes the value through unchanged and warns when it is empty; the caller supplies the
    // fallback.
    template <class T>
    std::optional<T> checked(std::optional<T> value, char const* fault) const {
        if (!value) notify(str_printf("Warning: %s (%s / line %d)\n", fault, path_.c_str(), line_));
        return value;
    }

    // The first non-empty cell wins when several columns declare the same default. In
    // set_language() the last one wins.
    static void set_default(PoolText& text, std::string_view cell) {
        if (text.by_default.empty()) text.by_default = cell;
    }

    static void set_language(PoolText& text, Column const& column, std::string_view cell) {
        if (column.language) text.by_language[*column.language] = cell;
    }

    std::string const& path_;
    int line_;
    TextPoolEntry entry_;
    std::optional<int> level_;
    bool has_cells_ = false;
};

Status read_head(platform::TextReader& file, std::string const& path, std::vector<Column>& columns) {
    auto const banner = file.next_line(kLongestLine);
    if (!banner) {
        notify(str_printf("Error while reading line 1 in file %s.\n", path.c_str()));
        return kPoolNoBannerLine;
    }
    // Only the start of the line is compared, so further text after the banner is accepted.
    if (!banner->starts_with(kBanner)) {
        notify(str_printf("Invalid format: '%s' expected on line 1 in file %s.\n", kBanner, path.c_str()));
        return kPoolWrongBanner;
    }
    auto const declaration = file.next_line(kLongestLine);
    if (!declaration) {
        notify(str_printf("Error while reading line 2 in file %s", path.c_str()));
        return kPoolNoColumnLine;
    }
    // The third line is for people and is skipped unseen. It must be consumed here, or
    // read_entries() would take it for an entry. Its absence is no failure; the file then has no
    // entries.
    file.next_line(kLongestLine);
    return parse_columns(*declaration, path, columns);
}

Status read_entries(std::string const& path, std::optional<std::string> const& bytes, std::size_t room,
                    std::function<void(TextPoolEntry&&)> const& add) {
    if (!bytes) {
        notify(str_printf("Error while opening file %s.\n", path.c_str()));
        return kPoolNotOpened;
    }
    platform::TextReader file{*bytes};
    std::vector<Column> columns;
    if (Status const status = read_head(file, path, columns)) return status;
    // With no usable column no line could yield an entry, so the read ends early as a success,
    // though not a quiet one.
    if (std::ranges::all_of(columns, [](Column const& column) { return column.property == Property::kIgnored; })) {
        notify("Nothing to do!\n");
        return kOk;
    }

    while (auto const line = file.next_line(kLongestLine)) {
        // Tested only once another line has been read, so a file that ends exactly when the room
        // is used up gives no notice. Any further line, even a blank one, does.
        if (room == 0) {
            notify(str_printf("Scan interrupted at line %d - maximum number of entries has been reached.\n",
                              file.line_number()));
            break;
        }
        auto const cells = cells_of(*line);
        EntryBuilder builder{path, file.line_number()};
        // Surplus cells are ignored, and missing ones leave the defaults of the entry.
        for (std::size_t i = 0; i < std::min(cells.size(), columns.size()); ++i) builder.take(columns[i], cells[i]);
        if (auto entry = builder.finish()) {
            add(std::move(*entry));
            // Lines without a usable cell take up no room.
            --room;
        }
    }
    return kOk;
}

}  // namespace

std::optional<std::size_t> pool_language_index(std::string_view language) {
    for (std::size_t i = 0; i < PoolText::kLanguages.size(); ++i) {
        if (equals_ignoring_case(PoolText::kLanguages[i], language)) return i;
    }
    return std::nullopt;
}

// The counter is reset before the read and compared after it, so notices of an earlier read do not
// count. As it is shared by the whole file, reads must not overlap.
Status read_text_pool_file(std::string const& path, std::optional<std::string> const& bytes, std::size_t room,
                           std::function<void(TextPoolEntry&&)> const& add, bool& quiet) {
    notices = 0;
    Status const status = read_entries(path, bytes, room, add);
    quiet = notices == 0;
    return status;
}

}  // namespace qxeva
