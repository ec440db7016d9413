#pragma once

#include <string_view>

#include "psd/enums.hpp"

// The words by which description files name the kinds of psd/enums.hpp.

namespace qxeva {

/// True for "true", "yes", "ja", "vrai", "oui" and "1"; any other text is false.
bool PsdParseBool(std::string_view text);

inline char const* PsdBoolKeyword(bool value) { return value ? "true" : "false"; }

// The parsers know English, German and French words, in any case of A to Z and without trimming. An unknown word gives
// the undefined kind, 0. For auto-reclosing, the word "UNDEFINED" itself reads as yes.

PsdObjectType PsdParseObjectType(std::string_view text);
PsdNetworkType PsdParseNetworkType(std::string_view text);
PsdVoltageLevelType PsdParseVoltageLevelType(std::string_view text);
PsdStationType PsdParseStationType(std::string_view text);
PsdBayType PsdParseBayType(std::string_view text);
PsdGroundingMode PsdParseGroundingMode(std::string_view text);
PsdNodeType PsdParseNodeType(std::string_view text);
PsdBusbarType PsdParseBusbarType(std::string_view text);
PsdFeederType PsdParseFeederType(std::string_view text);
PsdAutoReclosing PsdParseAutoReclosing(std::string_view text);
PsdSwitchType PsdParseSwitchType(std::string_view text);
PsdLineTechnology PsdParseLineTechnology(std::string_view text);
PsdModalTransformation PsdParseModalTransformation(std::string_view text);
PsdDeviceKeyType PsdParseDeviceKeyType(std::string_view text);
PsdDeviceType PsdParseDeviceType(std::string_view text);
PsdSyncRate PsdParseSyncRate(std::string_view text);
PsdChannelKeyType PsdParseChannelKeyType(std::string_view text);
PsdFamilyType PsdParseFamilyType(std::string_view text);
PsdRelationshipType PsdParseRelationshipType(std::string_view text);
PsdOperationType PsdParseOperationType(std::string_view text);
PsdImportTable PsdParseImportTable(std::string_view text);

// The writers give the English word, and "UNDEFINED" for a number without one. Of the object types, only families,
// stations, bays, lines, feeders, switches and devices are written.

char const* PsdObjectTypeKeyword(PsdObjectType code);
char const* PsdNetworkTypeKeyword(PsdNetworkType code);
char const* PsdVoltageLevelTypeKeyword(PsdVoltageLevelType code);
char const* PsdStationTypeKeyword(PsdStationType code);
char const* PsdBayTypeKeyword(PsdBayType code);
char const* PsdGroundingModeKeyword(PsdGroundingMode code);
char const* PsdBusbarTypeKeyword(PsdBusbarType code);
char const* PsdFeederTypeKeyword(PsdFeederType code);
char const* PsdAutoReclosingKeyword(PsdAutoReclosing code);
char const* PsdSwitchTypeKeyword(PsdSwitchType code);
char const* PsdLineTechnologyKeyword(PsdLineTechnology code);
char const* PsdModalTransformationKeyword(PsdModalTransformation code);
char const* PsdDeviceKeyTypeKeyword(PsdDeviceKeyType code);
char const* PsdDeviceTypeKeyword(PsdDeviceType code);
char const* PsdSyncRateKeyword(PsdSyncRate code);
char const* PsdChannelKeyTypeKeyword(PsdChannelKeyType code);
char const* PsdFamilyTypeKeyword(PsdFamilyType code);
char const* PsdRelationshipTypeKeyword(PsdRelationshipType code);
char const* PsdOperationTypeKeyword(PsdOperationType code);
char const* PsdImportTableKeyword(PsdImportTable code);

}  // namespace qxeva
