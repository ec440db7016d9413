#include "psd_io/tables/table_reader.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "frame/flag_set.hpp"
#include "frame/repeated_causes.hpp"
#include "platform/clock.hpp"
#include "platform/text_file.hpp"
#include "psd/creation.hpp"
#include "psd/keywords.hpp"
#include "psd/object_reference.hpp"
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
        auto const cells = split_cells(line, columns_.size());
        if (std::ranges::count_if(cells, [](std::string const& cell) { return !cell.empty(); }) < 2) return;
        msg_number_printf(kPsdBadTableHead, MsgLevel::kWarning,
                          "Line 3 is not read, as the rows begin on line 4, but holds cells of a row: \"%s\" (%s / "
                          "line 3)",
                          std::string{on_one_line(line)}.c_str(), path_.c_str());
    }

    Status fail(PostedNumber code, std::string const& what, int line) const {
        msg_number_printf(code, MsgLevel::kError, "%s line %d in file %s", what.c_str(), line, path_.c_str());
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
        // Blanks behind the name, as an editor may leave them, are not part of it.
        auto const words = tokens(line->substr(kPrefix.size()), "\t");
        if (!words.empty()) table_name = trim(words.front());
        table_ = PsdParseImportTable(table_name);
        if (table_ == kUndefined)
            return fail(kPsdUnknownTable, '"' + table_name + "\" is not a recognized token on", 1);
        return kOk;
    }

    /// Leaves no columns when none has a descriptor.
    Status read_columns() {
        constexpr std::size_t kMaxColumns = 40;
        constexpr std::size_t kMaxDescriptorLength = 255;

        auto const line = next_line();
        if (!line) return fail(kPsdTableCutShort, "Reading", 2);
        QX_TRACE(3, "Reading the field description line\n");
        auto descriptors = split_cells(*line, kMaxColumns);
        std::size_t used = 0;
        for (std::size_t i = 0; i < descriptors.size(); ++i) {
            std::string& cell = descriptors[i];
            QX_TRACE(3, "  Column #%zu: \"%s\"\n", i + 1, cell.c_str());
            cell = cell.starts_with('{') ? cell.substr(0, cell.find('}')).substr(1) : std::string{};
            if (cell.size() > kMaxDescriptorLength) return bad_descriptor("String is too long", i);
            if (!cell.empty()) ++used;
        }
        if (used == 0) {
            QX_TRACE(1, "  Nothing to do!\n");
            return kOk;
        }

        QX_TRACE(2, "Decoding %zu fields out of %zu columns\n", used, descriptors.size());
        columns_.resize(descriptors.size());
        for (std::size_t i = 0; i < descriptors.size(); ++i) {
            if (Status const status = descriptors[i].empty() ? kOk : decode_column(descriptors[i], i); status != kOk) {
                return status;
            }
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

    Status read_rows() {
        FileReading reading{.columns = std::vector<ColumnReading>(columns_.size())};
        RepeatedCauses repeated;
        for (;;) {
            // Whole, so that a NUL is posted in its cell rather than cut the line short.
            auto const line = file_.next_line();
            if (!line) break;
            // A blank line, or one of blanks and tabs, is passed over wherever it stands, as editors leave them.
            if (trim(*line).empty()) continue;
            TableRow row{{},
                         psd_,
                         table_,
                         version_,
                         columns_,
                         split_cells(*line, columns_.size()),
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
