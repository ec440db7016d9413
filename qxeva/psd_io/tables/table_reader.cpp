#include "psd_io/tables/table_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>

#include "frame/flag_set.hpp"
#include "frame/repeated_causes.hpp"
#include "platform/clock.hpp"
#include "platform/text_file.hpp"
#include "psd/creation.hpp"
#include "psd/findings.hpp"
#include "psd/keywords.hpp"
#include "psd/object_reference.hpp"
#include "psd/text_key.hpp"
#include "psd_io/import_values.hpp"
#include "psd_io/import_version.hpp"
#include "psd_io/status_codes.hpp"
#include "psd_io/tables/handlers.hpp"

namespace qxeva {
namespace tables {
namespace {

using enum PsdImportTable;

/// A set of tables.
constexpr std::uint32_t in(auto... table) { return ((1U << to_underlying(table)) | ...); }

constexpr std::uint32_t kElementTables = in(kBusbars, kFeeders, kStationNodes, kSwitches, kStationElements);
constexpr std::uint32_t kAnalogTables = in(kTransientsAnalogChannels, kOnlineAnalogChannels);
constexpr std::uint32_t kBinaryTables = in(kTransientsBinaryChannels, kOnlineBinaryChannels);

bool on_network(Parents const& found) { return found.network != nullptr; }
bool in_station(Parents const& found) { return on_network(found) && found.station != nullptr; }
bool on_line(Parents const& found) { return on_network(found) && found.line != nullptr; }
bool of_device(Parents const& found) { return found.device != nullptr; }

struct Handler {
    void (*run)(TableRow&);
    std::uint32_t tables;
    bool (*has_parents)(Parents const&) = nullptr;
};

constexpr Handler kHandlers[] = {
    {PsdImportTextConfigurationVersion, in(kConfigurationVersions)},
    {PsdImportTextRegion, in(kNetworks, kStations, kLines)},
    {PsdImportTextSpot, in(kStations)},
    {PsdImportTextStation, kElementTables | in(kStations, kBays, kDevices)},
    {PsdImportTextPowerLine, in(kLines, kLineSections)},
    {PsdImportTextBay, kElementTables | in(kBays, kDevices)},
    {PsdImportTextCubicle, in(kDevices)},
    {PsdImportTextNetwork, kElementTables | in(kNetworks, kLineSections)},
    {PsdImportTextBusbar, in(kBusbars, kStationElements), in_station},
    {PsdImportTextFeeder, in(kFeeders, kStationElements), in_station},
    {PsdImportTextStationNode, in(kStationNodes, kStationElements), in_station},
    {PsdImportTextSwitch, in(kSwitches, kStationElements), on_network},
    {PsdImportTextLineSection, in(kLineSections), on_line},
    {PsdImportTextSectionCoupling, in(kSectionCouplings)},
    {PsdImportTextDevice, kAnalogTables | kBinaryTables | in(kDevices)},
    {PsdImportTextAnalogChannel, kAnalogTables, of_device},
    {PsdImportTextBinaryChannel, kBinaryTables, of_device},
    {PsdImportTextFamily, in(kFamilies)},
    {PsdImportTextRelationship, in(kRelationships)},
};

/// The latest version of a table import under this label, if it is so recent that the same batch has made it.
PsdConfigurationVersion* version_to_share(Psd& psd, std::string const& label) {
    constexpr std::int64_t kSameBatchSeconds = 10;

    std::string_view const stored_label = label.size() <= kPsdNameLength ? label : std::string_view{};
    for (std::size_t i = psd.configuration_versions.size(); i-- > 0;) {
        PsdConfigurationVersion& version = psd.configuration_versions[i];
        if (equals_ignoring_case(version.source_type, kSourceType) &&
            equals_ignoring_case(version.source_label, stored_label) &&
            std::abs(version.date_and_time - platform::now()) <= kSameBatchSeconds) {
            return &version;
        }
    }
    return nullptr;
}

PsdObjectType object_type_named(std::string_view name) {
    auto const* const found = std::ranges::find_if(
        PsdObjectTypeNames, [name](char const* known) { return equals_ignoring_case(known, name); });
    return static_cast<PsdObjectType>(found == PsdObjectTypeNames.end() ? 0 : found - PsdObjectTypeNames.begin());
}

/// Columns without which the objects of a table would stand in the description with defaults in the place of what
/// the analysis rests on: one of the properties of `any_of` is needed, where the table names one of `given` (always
/// when that is empty). A section's resistance without its reactance would be located on a reactance of 0, and
/// channels without their signal measure nothing. The other columns may be left out, and their properties keep their
/// defaults.
struct NeededColumn {
    PsdImportTable table;
    PsdObjectType object;
    std::array<std::string_view, 3> any_of;
    std::array<std::string_view, 2> given{};
};

constexpr NeededColumn kNeededColumns[] = {
    {kLineSections, PsdObjectType::kLineSection, {"x1", "l1", "X1"}, {"r1", "R1"}},
    {kLineSections, PsdObjectType::kLineSection, {"x0", "l0", "X0"}, {"r0", "R0"}},
    {kTransientsAnalogChannels, PsdObjectType::kAnalogChannel, {"Signal", "QuantityCode", "Quantity"}},
};

/// How a group of properties is written in a message: {Object,A} or {Object,A|B}.
std::string column_text(PsdObjectType object, std::span<std::string_view const> any_of) {
    std::string text = std::string{"{"} + PsdObjectTypeNames[to_underlying(object)] + ",";
    for (std::string_view const property : any_of) {
        if (property.empty()) break;
        if (text.back() != ',') text += '|';
        text += property;
    }
    return text + "}";
}

bool is_channel(PsdObjectType type) {
    return type == PsdObjectType::kAnalogChannel || type == PsdObjectType::kBinaryChannel;
}

bool names_object(PsdTextColumn const& column) {
    return equals_ignoring_case(column.property, "Name") || equals_ignoring_case(column.property, "Label");
}

/// A channel is known by its key within its recorder; another object by its name, or by its label when it has none.
bool is_key_of(PsdTextColumn const& column, PsdObjectType own) {
    constexpr std::string_view kChannelKeys[] = {"KeyType", "KeyId", "DauNumber", "GroupNumber", "ChannelNumber"};
    if (column.object_type != own) return names_object(column);
    if (!is_channel(own)) return equals_ignoring_case(column.property, "Name");
    return std::ranges::any_of(kChannelKeys,
                               [&](std::string_view key) { return equals_ignoring_case(key, column.property); });
}

/// The reading of one file. Each step posts its failure.
class TableImport {
public:
    TableImport(Psd& psd, std::string const& path, platform::TextReader file)
        : psd_{psd}, path_{path}, file_{std::move(file)} {}

    Status run(std::string const& label) {
        std::string table_name;
        if (Status const status = read_banner(table_name); status != kOk) return status;
        QX_TRACE(1, "Importing %s from ASCII file (%s)\n", table_name.c_str(), path_.c_str());
        MessageContext const context{table_name};

        if (Status const status = read_columns(); status != kOk || columns_.empty()) return status;
        auto const third = next_line();
        if (!third) {
            msg_number_printf(kPsdBadTableHead, MsgLevel::kError, "Invalid second line in file %s", path_.c_str());
            return kPsdBadTableHead;
        }
        say_row_not_read(*third);
        if (Status const status = choose_version(label); status != kOk) return status;
        return read_rows();
    }

private:
    std::optional<std::string_view> next_line() {
        auto const line = file_.next_line();
        if (!line) return std::nullopt;
        return platform::field_text(*line);
    }

    /// Line 3 is not read; a row there, such as one left behind when the empty line was deleted, is not taken.
    void say_row_not_read(std::string_view line) const {
        auto const cells = split_cells(line, columns_.size(), separator_);
        if (std::ranges::count_if(cells, [](std::string const& cell) { return !cell.empty(); }) < 2) return;
        msg_number_printf(kPsdBadTableHead, MsgLevel::kWarning,
                          "Line 3 is not read, as the rows begin on line 4, but holds cells of a row: \"%s\" (%s / "
                          "line 3)",
                          std::string{on_one_line(line)}.c_str(), path_.c_str());
    }

    /// How a refusal is posted: as an error of the file, or as a defect of the description, for a head that would
    /// leave its objects meaningless, so that no record is analysed on what is left.
    enum class Refusal { kError, kDefect };

    Status fail(PostedNumber code, std::string const& what, int line, Refusal refusal = Refusal::kError) const {
        if (refusal == Refusal::kDefect) {
            store_defect(psd_, code, str_printf("%s line %d in file %s", what.c_str(), line, path_.c_str()));
        } else {
            msg_number_printf(code, MsgLevel::kError, "%s line %d in file %s", what.c_str(), line, path_.c_str());
        }
        return code.number;
    }

    Status bad_descriptor(std::string const& what, std::size_t column) const {
        return fail(kPsdBadTableHead, str_printf("%s in column %zu on", what.c_str(), column + 1), 2);
    }

    Status read_banner(std::string& table_name) {
        constexpr std::string_view kPrefix = "PSD:2.0:";

        auto const line = next_line();
        if (!line) return fail(kPsdTableCutShort, "Reading", 1);
        if (!line->starts_with(kPrefix))
            return fail(kPsdBadTableBanner, '"' + std::string{kPrefix} + "\" expected on", 1);
        // Blanks behind the name, as an editor may leave them, are not part of it, nor are the separators with which
        // a spreadsheet fills the rest of the line in its CSV.
        auto const words = tokens(line->substr(kPrefix.size()), "\t;,");
        if (!words.empty()) table_name = trim(words.front());
        table_ = PsdParseImportTable(table_name);
        if (table_ == kUndefined)
            return fail(kPsdUnknownTable, '"' + table_name + "\" is not a recognized token on", 1);
        return kOk;
    }

    /// A spreadsheet that saves its CSV in a locale with a decimal comma separates the cells by semicolons. That is
    /// certain when line 2 holds no tab and each of its cells is a descriptor; then the rows are read so too.
    /// Commas cannot be told from those inside the descriptors and in numbers, so such a table is refused.
    Status choose_separator(std::string_view line) {
        if (line.find('\t') != std::string_view::npos) return kOk;
        auto const cells = split_cells(line, std::string_view::npos, ';');
        bool const descriptors = cells.size() > 1 && std::ranges::all_of(cells, [](std::string const& cell) {
                                     return cell.empty() || (cell.starts_with('{') && cell.ends_with('}'));
                                 });
        if (descriptors) {
            separator_ = ';';
            QX_TRACE(2, "The cells of %s are separated by semicolons\n", path_.c_str());
            return kOk;
        }
        if (line.find("},{") != std::string_view::npos || line.find("}\",\"{") != std::string_view::npos) {
            return fail(kPsdBadTableHead, "The columns are separated by commas, not by tabs, on", 2);
        }
        return kOk;
    }

    Status read_columns() {
        constexpr std::size_t kMaxColumns = 40;
        constexpr std::size_t kMaxDescriptorLength = 255;

        auto const line = next_line();
        if (!line) return fail(kPsdTableCutShort, "Reading", 2);
        QX_TRACE(3, "Reading the field description line\n");
        if (Status const status = choose_separator(*line); status != kOk) return status;
        auto descriptors = split_cells(*line, kMaxColumns, separator_);
        std::size_t used = 0;
        for (std::size_t i = 0; i < descriptors.size(); ++i) {
            std::string& cell = descriptors[i];
            QX_TRACE(3, "  Column #%zu: \"%s\"\n", i + 1, cell.c_str());
            cell = cell.starts_with('{') ? cell.substr(0, cell.find('}')).substr(1) : std::string{};
            if (cell.size() > kMaxDescriptorLength) return bad_descriptor("String is too long", i);
            if (!cell.empty()) ++used;
        }
        if (used == 0) return refuse_rows_without_columns();

        QX_TRACE(2, "Decoding %zu fields out of %zu columns\n", used, descriptors.size());
        columns_.resize(descriptors.size());
        for (std::size_t i = 0; i < descriptors.size(); ++i) {
            if (Status const status = descriptors[i].empty() ? kOk : decode_column(descriptors[i], i); status != kOk) {
                return status;
            }
        }
        if (Status const status = refuse_doubled_column(); status != kOk) return status;
        return refuse_missing_column();
    }

    /// A table without columns has nothing to do, unless rows follow, as when the line of descriptors was deleted:
    /// they would be taken for nothing, and the tables that refer to them would fail instead.
    Status refuse_rows_without_columns() {
        while (auto const line = file_.next_line()) {
            if (!trim(*line).empty()) {
                return fail(kPsdBadTableHead,
                            "No column descriptor such as {Station,Name,String,ADD}, yet rows follow, on", 2,
                            Refusal::kDefect);
            }
        }
        QX_TRACE(1, "  Nothing to do!\n");
        return kOk;
    }

    /// Two columns of one property: which of them an object took would depend on their order. A property of which
    /// each column adds one, such as a feeder's relays, may stand in several.
    Status refuse_doubled_column() const {
        constexpr std::string_view kListProperties[] = {"AddProtectionRelay"};
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                PsdTextColumn const& column = columns_[i];
                PsdTextColumn const& earlier = columns_[j];
                bool const listed = std::ranges::any_of(kListProperties, [&](std::string_view list) {
                    return equals_ignoring_case(list, column.property);
                });
                if (column.object_type == PsdObjectType::kUnspecified ||
                    !is_column_of(column, earlier.object_type, earlier.property) || listed) {
                    continue;
                }
                std::string_view const property = column.property;
                return fail(kPsdColumnNeeded,
                            str_printf("%s: column %zu repeats column %zu, %s, on", PsdImportTableKeyword(table_),
                                       i + 1, j + 1, column_text(column.object_type, {&property, 1}).c_str()),
                            2, Refusal::kDefect);
            }
        }
        return kOk;
    }

    [[nodiscard]] bool has_column(PsdObjectType object, std::span<std::string_view const> any_of) const {
        return std::ranges::any_of(columns_, [&](PsdTextColumn const& column) {
            return std::ranges::any_of(any_of, [&](std::string_view property) {
                return !property.empty() && is_column_of(column, object, property);
            });
        });
    }

    Status refuse_missing_column() const {
        for (NeededColumn const& needed : kNeededColumns) {
            bool const wanted = needed.given.front().empty() || has_column(needed.object, needed.given);
            if (needed.table != table_ || !wanted || has_column(needed.object, needed.any_of)) {
                continue;
            }
            return fail(kPsdColumnNeeded,
                        str_printf("%s: no column %s on", PsdImportTableKeyword(table_),
                                   column_text(needed.object, needed.any_of).c_str()),
                        2, Refusal::kDefect);
        }
        return kOk;
    }

    /// The data type must be there, but each property is read by its own rule.
    Status decode_column(std::string_view descriptor, std::size_t index) {
        constexpr std::size_t kMaxDataTypeLength = 39;

        auto items = tokens(descriptor, ",:-;");
        items.resize(4);
        std::string_view const object = items[0], property = items[1], data_type = items[2], flag = items[3];
        if (object.empty()) return bad_descriptor("Invalid column descriptor", index);
        PsdObjectType const type = object_type_named(object);
        if (type == PsdObjectType::kUnspecified) {
            return bad_descriptor("Unrecognized object type (" + std::string{object} + ')', index);
        }
        if (property.empty() || property.size() > kPsdNameLength) return bad_descriptor("Invalid property name", index);
        if (data_type.empty() || data_type.size() > kMaxDataTypeLength || equals_ignoring_case(data_type, "ADD")) {
            return bad_descriptor("Invalid property data type", index);
        }
        columns_[index] = {type, std::string{property}, equals_ignoring_case(flag, "ADD")};
        return kOk;
    }

    Status choose_version(std::string const& label) {
        Status const status = provide_storage(psd_);
        if (status != kOk || table_ == kConfigurationVersions) return status;

        PsdConfigurationVersion* const shared = version_to_share(psd_, label);
        if (!shared)
            return begin_import(psd_, {kSourceType, label, PsdImportTableKeyword(table_), path_, '"'}, version_);
        shared->date_and_time = static_cast<std::uint32_t>(platform::now());
        shared->contents = "*";
        version_ = shared;
        return kOk;
    }

    /// The cells by which the row names the object that the table creates, with its parents, in one text; empty
    /// when it names none. Two rows of one such text describe one object.
    [[nodiscard]] std::string identity_of(std::vector<std::string> const& cells) const {
        auto const created = std::ranges::find_if(columns_, &PsdTextColumn::add);
        if (created == columns_.end()) return {};
        PsdObjectType const own = created->object_type;
        std::string identity;
        bool named = false;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (!is_key_of(columns_[i], own)) continue;
            named = named || (columns_[i].object_type == own && !cells[i].empty() &&
                              !equals_ignoring_case(columns_[i].property, "KeyType"));
            for (char const character : cells[i]) identity += static_cast<char>(fold_case(character));
            identity += '\t';
        }
        if (named) return identity;
        // Without a name, or a channel without the number or text of its key, the label names it.
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (columns_[i].object_type != own || !equals_ignoring_case(columns_[i].property, "Label")) continue;
            if (cells[i].empty()) return {};
            for (char const character : cells[i]) identity += static_cast<char>(fold_case(character));
            return identity;
        }
        return {};
    }

    /// A second row of one object is not taken: which of the two was meant cannot be told, and the first alone, such
    /// as a line section of half its length, would give another answer without a word. Said once, for the second row,
    /// which is then not read, so that what is wrong with it is not said again. True for such a row.
    bool say_described_again(std::vector<std::string> const& cells, std::unordered_map<std::string, int>& rows) const {
        std::string const identity = identity_of(cells);
        if (identity.empty()) return false;
        auto const [first, added] = rows.try_emplace(identity, file_.line_number());
        if (added) return false;
        PsdObjectType const own = std::ranges::find_if(columns_, &PsdTextColumn::add)->object_type;
        // Its name, or the key of a channel.
        std::string name;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            bool const names = is_channel(own) ? is_key_of(columns_[i], own) : names_object(columns_[i]);
            if (columns_[i].object_type != own || !names || cells[i].empty()) continue;
            if (!name.empty() && !is_channel(own)) break;
            name += (name.empty() ? "" : " ") + cells[i];
        }
        std::string const detail =
            str_printf("%s: %s \"%s\" is described again, as on line %d; the second row is not taken (%s / line %d)",
                       PsdImportTableKeyword(table_), PsdObjectTypeNames[to_underlying(own)], name.c_str(),
                       first->second, path_.c_str(), file_.line_number());
        store_defect(psd_, kPsdKeyRepeated, detail);
        return true;
    }

    Status read_rows() {
        FileReading reading{.columns = std::vector<ColumnReading>(columns_.size())};
        RepeatedCauses repeated;
        std::unordered_map<std::string, int> rows;
        for (;;) {
            // Whole, so that a NUL is posted in its cell rather than cut the line short.
            auto const line = file_.next_line();
            if (!line) break;
            // A blank line, or one of blanks and tabs, is passed over wherever it stands, as editors leave them.
            if (trim(*line).empty()) continue;
            auto cells = split_cells(*line, columns_.size(), separator_);
            if (say_described_again(cells, rows)) continue;
            TableRow row{{},
                         psd_,
                         table_,
                         version_,
                         columns_,
                         std::move(cells),
                         path_ + " / line " + std::to_string(file_.line_number()),
                         reading};
            PsdCreationSource const source{row.context};
            if (Status const status = PsdImportTextLine(row); status != kOk) return status;
        }
        post_if_cut_short(file_, path_);
        say_unknown_columns(reading.columns);
        repeated.post_counts();
        return kOk;
    }

    /// A column whose property its object does not have, such as a misspelt one, leaves the objects at defaults.
    void say_unknown_columns(std::vector<ColumnReading> const& readings) const {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            PsdTextColumn const& column = columns_[i];
            if (!readings[i].offered || readings[i].known) continue;
            msg_number_printf(
                kPsdColumnNotRead, MsgLevel::kWarning, "%s: column %zu {%s,%s}: no %s has this property (%s / line 2)",
                PsdImportTableKeyword(table_), i + 1, PsdObjectTypeNames[to_underlying(column.object_type)],
                column.property.c_str(), PsdObjectTypeNames[to_underlying(column.object_type)], path_.c_str());
        }
    }

    Psd& psd_;
    std::string const& path_;
    platform::TextReader file_;
    PsdImportTable table_ = kUndefined;
    std::vector<PsdTextColumn> columns_;
    char separator_ = '\t';
    PsdConfigurationVersion const* version_ = nullptr;
};

}  // namespace

Status PsdImportTextLine(TableRow& row) {
    for (Handler const& handler : kHandlers) {
        if ((handler.tables & in(row.table)) == 0 || (handler.has_parents && !handler.has_parents(row))) continue;
        handler.run(row);
        if (row.fatal_status != kOk) break;
    }
    return row.fatal_status;
}

}  // namespace tables

Status PsdImportText(Psd& psd, std::string const& path, std::string const& label) {
    msg_number_printf(kPsdImportingTable, MsgLevel::kStatement, "File name: \"%s\"", path.c_str());
    auto file = platform::TextReader::open_named(path);
    if (!file) return post_unreadable(kPsdCannotOpenTable, "table", path, MsgLevel::kError);
    return tables::TableImport{psd, path, std::move(*file)}.run(label);
}

}  // namespace qxeva
