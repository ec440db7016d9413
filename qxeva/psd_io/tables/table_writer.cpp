/*
 * Writes one kind of record as a tab-separated table: a heading with the keyword of the table, a
 * line of column descriptors in braces, an empty line, and a line for each record. PsdSaveText
 * picks the records, and `save` asks the cells_of overload of their type for a list that pairs
 * each descriptor with its text. Head and data come from the same list, so a column added there
 * appears in both at the same place.
 */
#include "psd_io/tables/table_writer.hpp"

#include <string>
#include <vector>

#include "frame/flag_set.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "platform/text_file.hpp"
#include "psd/keywords.hpp"
#include "psd/object_reference.hpp"
#include "psd_io/finish_file.hpp"
#include "psd_io/status_codes.hpp"

namespace qxeva {
namespace {

struct Cell {
    std::string descriptor;  ///< Without its braces.
    std::string text;
};

using Cells = std::vector<Cell>;

// Puts the shared columns behind the object's own. The bookkeeping overload of TableRow::read
// looks these property names up, so a name changed here must be changed there.
Cells with_bookkeeping(std::string const& object, PsdBookkeeping const& record, Cells cells) {
    cells.insert(cells.end(), {{object + ",Flags,Int", std::to_string(record.flags)},
                               {object + ",CreationVersionId,Int", std::to_string(id_of(record.creation_version))},
                               {object + ",UpdateVersionId,Int", std::to_string(id_of(record.update_version))},
                               {object + ",ConfInProgress,String", PsdBoolKeyword(record.conf_in_progress)},
                               {object + ",Comment,String", record.comment}});
    return cells;
}

// Only the device's own name says ADD: on import the station and the bay are looked up as they
// are, and the device can be created. This runs on a default-made device as well, for the head, so
// each expression must cope with unset fields.
Cells cells_of(PsdDevice const& device) {
    return with_bookkeeping(
        "DEVICE", device,
        {{"STATION,Name,String", name_of(device.station)},
         {"BAY,Name,String", name_of(device.bay)},
         {"DEVICE,Name,String,ADD", device.name},
         {"DEVICE,Label,String", device.label},
         {"DEVICE,KeyType,String", PsdDeviceKeyTypeKeyword(device.key_type)},
         {"DEVICE,KeyId,String", device.key_id},
         {"DEVICE,Profile,String", device.profile},
         {"DEVICE,Type,String", PsdDeviceTypeKeyword(device.device_type)},
         {"DEVICE,MainFunction,String", device.main_function},
         {"DEVICE,Manufacturer,String", device.manufacturer},
         {"DEVICE,Model,String", device.model},
         {"DEVICE,MonitoredPowerMeasurementSpot,String", name_of(device.monitored_node)},
         {"DEVICE,Digital,String", PsdBoolKeyword(device.digital)},
         {"DEVICE,TransientsRecorderFunction,String", PsdBoolKeyword(device.transients_recorder_function)},
         {"DEVICE,PowerMeterFunction,String", PsdBoolKeyword(device.power_meter_function)},
         {"DEVICE,CommNetworkAddress, String", device.comm_network_address}});
}

Cells cells_of(PsdFamily const& family) {
    return with_bookkeeping("FAMILY", family,
                            {{"FAMILY,Name,String,ADD", family.name},
                             {"FAMILY,Label,String", family.label},
                             {"FAMILY,Type,String", PsdFamilyTypeKeyword(family.family_type)},
                             {"FAMILY,Obsolete,String", PsdBoolKeyword(family.obsolete)}});
}

/// In all file formats the type and the operation stand under each other's names.
Cells cells_of(PsdRelationship const& right) {
    // The column RelationshipType therefore carries the keyword of `operation`, and Operation that
    // of `relationship_type`. Pairing them by name would make files that are read the wrong way
    // round. With no name of its own, a relationship has its ADD on one of these columns.
    return with_bookkeeping("RELATIONSHIP", right,
                            {{"RELATIONSHIP,ObjectName1,String", PsdPlaceholderName(right.object1)},
                             {"RELATIONSHIP,ObjectType1,String", PsdObjectTypeKeyword(right.object1.object_type)},
                             {"RELATIONSHIP,ObjectName2,String", PsdPlaceholderName(right.object2)},
                             {"RELATIONSHIP,ObjectType2,String", PsdObjectTypeKeyword(right.object2.object_type)},
                             {"RELATIONSHIP,RelationshipType,String,ADD", PsdOperationTypeKeyword(right.operation)},
                             {"RELATIONSHIP,Operation,String", PsdRelationshipTypeKeyword(right.relationship_type)}});
}

// Each cell gets a tab, and the last tab is then turned into the line end: A and B give "A\tB\n".
// The list must not be empty, since back() needs a character; the bookkeeping columns see to that.
std::string line_of(Cells const& cells, std::string (*text_of)(Cell const&)) {
    std::string line;
    for (Cell const& cell : cells) line += text_of(cell) + '\t';
    line.back() = '\n';
    return line;
}

template <typename Record>
Status save(PsdTable<Record> const& records, std::string const& path, PsdImportTable table) {
    platform::TextWriter file{path};
    if (!file.is_open()) {
        msg_number_printf(kPsdCannotCreateFile, MsgLevel::kUnspecified, "Opening file %s", path.c_str());
        return kPsdCannotCreateFile;
    }

    file.printf("PSD:2.0:%s\n", PsdImportTableKeyword(table));
    // The empty record serves only for its descriptors. The second line break makes the line that
    // the import ignores.
    file.write(line_of(cells_of(Record{}), [](Cell const& cell) { return '{' + cell.descriptor + '}'; }) + '\n');
    // An empty line would end the table on import. No record gives one, since its flags and
    // version numbers are always written.
    for (Record const& record : records) {
        // A tab or a line break in a text would move the cells behind it.
        file.write(line_of(cells_of(record), [](Cell const& cell) { return on_one_line(cell.text); }));
    }
    return finish_file_or_post(file, path);
}

}  // namespace

Status PsdSaveText(Psd const& psd, std::string const& path, PsdImportTable table) {
    switch (table) {
        // `table` gives only the keyword of the heading; the columns follow from the type of the
        // records.
        case PsdImportTable::kDevices: return save(psd.devices, path, table);
        case PsdImportTable::kFamilies: return save(psd.families, path, table);
        case PsdImportTable::kRelationships: return save(psd.relationships, path, table);
        default:
            msg_number_printf(kPsdTableNotWritable, MsgLevel::kUnspecified, "Table identifier %d for file %s",
                              to_underlying(table), path.c_str());
            return kPsdTableNotWritable;
    }
}

}  // namespace qxeva
