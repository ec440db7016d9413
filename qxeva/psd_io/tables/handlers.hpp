// One handler for each kind of object. It reads the object's cells, looks it up, and creates it when it may. One that
// can be a parent leaves its object in the row. The dispatcher has made sure of the parents that a handler needs.
#pragma once

#include "psd_io/tables/table_row.hpp"

namespace qxeva::tables {

/// The source type of the configuration versions that tables bring.
inline constexpr char const* kSourceType = "EXCEL";

// organisation_rows.cpp
void PsdImportTextConfigurationVersion(TableRow& row);
void PsdImportTextRegion(TableRow& row);
void PsdImportTextSpot(TableRow& row);
void PsdImportTextStation(TableRow& row);
void PsdImportTextPowerLine(TableRow& row);
void PsdImportTextBay(TableRow& row);
void PsdImportTextCubicle(TableRow& row);
void PsdImportTextFamily(TableRow& row);
void PsdImportTextRelationship(TableRow& row);

// station_rows.cpp
void PsdImportTextNetwork(TableRow& row);
void PsdImportTextBusbar(TableRow& row);
void PsdImportTextFeeder(TableRow& row);
void PsdImportTextStationNode(TableRow& row);

// branch_rows.cpp
void PsdImportTextSwitch(TableRow& row);
void PsdImportTextLineSection(TableRow& row);
void PsdImportTextSectionCoupling(TableRow& row);
/// Whether a column holds a constant of a line section, whose letter case tells a value per km from one for the
/// whole section: `x1` and `X1` are two columns, where other properties are known in any letter case.
bool is_section_constant(PsdObjectType object, std::string_view property);
/// Whether a column is one of this property: in any letter case, but for the constants of a line section.
bool is_column_of(PsdTextColumn const& column, PsdObjectType object, std::string_view property);

// equipment_rows.cpp
void PsdImportTextDevice(TableRow& row);
void PsdImportTextAnalogChannel(TableRow& row);
void PsdImportTextBinaryChannel(TableRow& row);

}  // namespace qxeva::tables
