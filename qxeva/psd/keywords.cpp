/*
 * Translates between the words of a description file and the enum kinds, with one table of
 * synonyms for each enum. Reading goes from a PsdParse function to parse, which takes the first
 * row that holds the word; writing goes from a Keyword function to write, which gives the front
 * word of the row. Both directions share the table, so a front word reads back as the kind it was
 * written for as long as no earlier row holds it too. The tables are constants and no call keeps
 * any state.
 */
#include "psd/keywords.hpp"

#include <algorithm>
#include <array>

#include "frame/strings.hpp"

namespace qxeva {
namespace {

// Only kAutoReclosings holds this word itself. In the other tables it finds no row, and parse
// falls back to the undefined kind.
constexpr char const* kUndefinedWord = "UNDEFINED";
// Room for the longest row. The fullest rows hold nine words, for example the one of
// PsdFeederType::kInductor, and a row of more than ten would not compile.
constexpr std::size_t kMostWords = 10;

/// The word that is written for a code, then the others that are read as it. The undefined kinds need no row.
template <typename Code>
struct Synonyms {
    Code code;
    // Putting another word in front changes what write gives, and so the text of new files. The
    // order of the words behind it has no effect in either direction. Places that a row does not
    // fill are null pointers.
    std::array<char const*, kMostWords> words;
};

// Compares the whole text with one word after the other, row by row, so a word that stood in two
// rows would be read as the kind of the earlier row. N is deduced from the table, so a new row
// needs no count to be kept.
template <typename Code, std::size_t N>
Code parse(Synonyms<Code> const (&keywords)[N], std::string_view text) {
    for (auto const& keyword : keywords) {
        for (char const* word : keyword.words) {
            // The null test passes over the unfilled places of a row. Without it, the row of
            // "REGION", with nine of its ten places empty, would hand null pointers to the
            // comparison.
            if (word && equals_ignoring_case(word, text)) return keyword.code;
        }
    }
    // Value-initialisation gives 0 for an unknown or empty text. The caller gets no other sign
    // that the word was not understood.
    return Code{};
}

// Code is deduced from the table and from the argument, so a table of another enum does not
// compile. The result points at a string literal, which lives as long as the program and must not
// be freed.
template <typename Code, std::size_t N>
char const* write(Synonyms<Code> const (&keywords)[N], Code code) {
    for (auto const& keyword : keywords) {
        if (keyword.code == code) return keyword.words.front();
    }
    return kUndefinedWord;
}

// \304 is the single byte 0xC4, the letter Ä in Latin-1. An octal escape ends after three digits
// at most, so the T or R behind it stays a letter. Case is folded for A to Z only, so this letter
// matches in upper case alone, while the spelling with AE matches in any case.
constexpr Synonyms<PsdObjectType> kObjectTypes[] = {
    {PsdObjectType::kRegion, {"REGION"}},
    {PsdObjectType::kSpot, {"SPOT", "ORT", "LIEU", "EMPLACEMENT"}},
    {PsdObjectType::kFamily, {"FAMILY", "FAMILLE"}},
    {PsdObjectType::kRelationship, {"RELATIONSHIP", "RELATION"}},
    {PsdObjectType::kStation, {"STATION", "ANLAGE", "POSTE"}},
    {PsdObjectType::kBay, {"BAY", "FELD", "TRAVEE", "CELLULE"}},
    {PsdObjectType::kCubicle, {"CUBICLE", "SCHRANK", "ARMOIRE"}},
    {PsdObjectType::kLine, {"LINE", "LEITUNG", "LIGNE"}},
    {PsdObjectType::kNetwork, {"NETWORK", "NETZ", "RESEAU"}},
    {PsdObjectType::kNode, {"NODE", "KNOTEN", "NOEUD"}},
    {PsdObjectType::kBranch, {"BRANCH", "ZWEIG", "BRANCHE"}},
    {PsdObjectType::kBusbar, {"BUSBAR", "SAMMELSCHIENE", "JEU_DE_BARRES"}},
    {PsdObjectType::kFeeder, {"FEEDER", "ABZWEIG", "DEPART"}},
    {PsdObjectType::kSwitch, {"SWITCH", "SCHALTGER\304T", "SCHALTGERAET", "APPAREIL_DE_COUPURE"}},
    {PsdObjectType::kLoad, {"LOAD", "LAST", "CHARGE"}},
    {PsdObjectType::kGenerator, {"GENERATOR", "GENERATEUR"}},
    {PsdObjectType::kSource, {"SOURCE", "QUELLE"}},
    {PsdObjectType::kTransformer, {"TRANSFORMER", "TRANSFORMATOR", "TRANSFORMATEUR"}},
    {PsdObjectType::kLineSection, {"LINE_SECTION", "LEITUNGSABSCHNITT", "SECTION_DE_LIGNE"}},
    {PsdObjectType::kSectionCoupling, {"SECTION_COUPLING", "LEITUNGSKUPPLUNG", "COUPLAGE_DE_LIGNES"}},
    {PsdObjectType::kTower, {"TOWER", "MAST", "PYLONE"}},
    {PsdObjectType::kConductor, {"CONDUCTOR", "LEITER", "CONDUCTEUR"}},
    {PsdObjectType::kDevice, {"DEVICE", "GER\304T", "GERAET", "APPAREIL"}},
    {PsdObjectType::kAnalogChannel, {"ANALOG_CHANNEL", "ANALOGER_KANAL", "CANAL_ANALOGIQUE"}},
    {PsdObjectType::kBinaryChannel,
     {"BINARY_CHANNEL", "BIN\304RKANAL", "BINAERKANAL", "CANAL_BINAIRE", "CANAL_LOGIQUE"}},
    {PsdObjectType::kConfigurationVersion,
     {"CONFIGURATION_VERSION", "VERSION", "KONFIGURATIONSVERSION", "VERSION_DE_CONFIGURATION"}},
};

// Because whole texts are compared, "AC_3_PHASES" is not taken for the longer
// "AC_3_PHASES_WITH_NEUTRAL", and the order of these rows does not matter.
constexpr Synonyms<PsdNetworkType> kNetworkTypes[] = {
    {PsdNetworkType::kAc3PhasesWithNeutral,
     {"AC_3_PHASES_WITH_NEUTRAL", "WECHSELSTROM_DREIPOLIG_4L", "ALTERNATIF_TRIPHASE_AVEC_NEUTRE"}},
    {PsdNetworkType::kAc3Phases, {"AC_3_PHASES", "WECHSELSTROM_DREIPOLIG_3L", "ALTERNATIF_TRIPHASE"}},
    {PsdNetworkType::kAcSinglePhase, {"AC_SINGLE_PHASE", "WECHSELSTROM_EINPOLIG", "ALTERNATIF_MONOPHASE"}},
};

// Delta words mean the voltage between two phases, star words the voltage from a phase to neutral.
// In a balanced three-phase network the first is √3 times the second, so 110 kV between phases is
// about 63.5 kV to neutral; a word must not slip into the other row.
constexpr Synonyms<PsdVoltageLevelType> kVoltageLevelTypes[] = {
    {PsdVoltageLevelType::kPhaseToPhase,
     {"PHASE_TO_PHASE", "DELTA", "LEITER_LEITER", "DREIECK", "ENTRE_PHASES", "TRIANGLE"}},
    {PsdVoltageLevelType::kPhaseToNeutral, {"PHASE_TO_NEUTRAL", "STAR", "LEITER_N", "STERN", "PHASE_NEUTRE", "ETOILE"}},
};

// A word can mean something else in another table: "TRANSPORT" is a switching station here and a
// transmission feeder in kFeederTypes.
constexpr Synonyms<PsdStationType> kStationTypes[] = {
    {PsdStationType::kSwitchingStation, {"SWITCHING_STATION", "SCHALTANLAGE", "TRANSPORT"}},
    {PsdStationType::kSubstation, {"SUBSTATION", "UNTERWERK", "SOUS_STATION"}},
    {PsdStationType::kTransformerStation,
     {"TRANSFORMER_STATION", "TRAFO_ANLAGE", "TRAFO_HAUS", "POSTE_TRANSFORMATION", "CABINE_TRANSFORMATION"}},
    {PsdStationType::kPowerPlant, {"POWER_PLANT", "KRAFTWERK", "CENTRALE"}},
};

// Infeeds count as feeder bays: "SUPPLY", "EINSPEISUNG" and "ARRIVEE" share the row of "FEEDER",
// whereas kFeederTypes keeps them apart as kSupply. A bay read from any of these words is written
// as "FEEDER".
constexpr Synonyms<PsdBayType> kBayTypes[] = {
    {PsdBayType::kFeeder, {"FEEDER", "SUPPLY", "ABZWEIG", "EINSPEISUNG", "DEPART", "ARRIVEE"}},
    {PsdBayType::kBusbar, {"BUSBAR", "SAMMELSCHIENE", "SCHIENE", "JEU_DE_BARRES", "BARRES"}},
    {PsdBayType::kBusbarCoupling,
     {"BUSBAR_COUPLING", "COUPLING", "KUPPLUNG", "KUPPLUNGSFELD", "KUPPELFELD", "COUPLAGE", "PONT_DE_BARRES"}},
};

// "RPN" alone is a resistance and "BPN" alone a reactance, while the two joined by a plus sign are
// an impedance. The joined form is one word to parse, so "BPN+RPN" is unknown.
constexpr Synonyms<PsdGroundingMode> kGroundingModes[] = {
    {PsdGroundingMode::kSolid, {"SOLID", "STARR", "DIRECT", "DIRECTE"}},
    {PsdGroundingMode::kResistance, {"RESISTANCE", "WIDERSTAND", "RPN"}},
    {PsdGroundingMode::kReactance, {"REACTANCE", "REAKTANZ", "BPN"}},
    {PsdGroundingMode::kImpedance, {"IMPEDANCE", "IMPEDANZ", "SPULE", "ZPN", "RPN+BPN"}},
    {PsdGroundingMode::kIsolated, {"ISOLATED", "ISOLIERT", "ISOLE", "ISOLEE"}},
    {PsdGroundingMode::kCompensated, {"COMPENSATED", "GELOESCHT", "PETERSEN", "COMPENSE", "COMPENSEE"}},
    {PsdGroundingMode::kTuned, {"TUNED", "GEREGELT", "REGLE", "REGLEE"}},
};

// This table is only read from: there is no Keyword function for node types, so even the place of
// the front word has no effect here.
constexpr Synonyms<PsdNodeType> kNodeTypes[] = {
    {PsdNodeType::kStationNode, {"STATION_NODE", "ZWISCHENKNOTEN"}},
    {PsdNodeType::kTower, {"TOWER", "MAST", "PYLONE"}},
    {PsdNodeType::kCableJunction, {"CABLE_JUNCTION", "KABELMUFFE", "KABELENDVERSCHLUSS", "JONCTION_DE_CABLE"}},
    {PsdNodeType::kLoad, {"LOAD", "LAST", "CHARGE"}},
    {PsdNodeType::kStation, {"STATION", "ANLAGE", "TRAFOSTATION", "POSTE", "CABINE"}},
};

// "RESERVE" is a backup busbar here but a spare feeder in kFeederTypes, so the caller has to
// choose the parser by the field that the word comes from.
constexpr Synonyms<PsdBusbarType> kBusbarTypes[] = {
    {PsdBusbarType::kNormal, {"NORMAL", "MAIN"}},
    {PsdBusbarType::kTransfer, {"TRANSFER", "UMGEHUNG", "UMGEHUNGSSCHIENE", "TRANSFERT"}},
    {PsdBusbarType::kBackup,
     {"BACKUP", "BACK-UP", "HILFE", "HILFSSCHIENE", "HILFE/RESERVE", "SECOURS", "RESERVE", "DEPART",
      "RESERVE/AUXILIAIRE"}},
};

// "SPULE" and "REACTANCE" are both an inductor here, while kGroundingModes reads them as an
// impedance and a reactance. Words with blanks, such as "MISE A LA TERRE", must have them in the
// text as well.
constexpr Synonyms<PsdFeederType> kFeederTypes[] = {
    {PsdFeederType::kTransmission, {"TRANSMISSION", "UEBERTRAGUNG", "LEITUNG", "LEITUNGSFELD", "TRANSPORT"}},
    {PsdFeederType::kSupply, {"SUPPLY", "EINSPEISUNG", "ARRIVEE"}},
    {PsdFeederType::kDistribution, {"DISTRIBUTION", "VERTEILUNG", "DEPART"}},
    {PsdFeederType::kLoad, {"LOAD", "LAST", "CHARGE"}},
    {PsdFeederType::kTransformer, {"TRANSFORMER", "TRANSFORMATOR", "TRAFO", "TRAFOFELD", "TRANSFORMATEUR"}},
    {PsdFeederType::kGenerator, {"GENERATOR", "GENERATEUR"}},
    {PsdFeederType::kCapacitor, {"CAPACITOR", "KONDENSATOR", "CONDENSATEUR"}},
    {PsdFeederType::kInductor,
     {"INDUCTOR", "REACTOR", "COIL", "REAKTANZ", "SPULE", "DROSSEL", "INDUCTANCE", "REACTANCE", "BOBINE"}},
    {PsdFeederType::kCoupling, {"COUPLING", "KUPPLUNG", "COUPLAGE"}},
    {PsdFeederType::kGrounding, {"GROUNDING", "ERDUNG", "MISE A LA TERRE", "MALT"}},
    {PsdFeederType::kShunt, {"SHUNT"}},
    {PsdFeederType::kSpare, {"SPARE", "RESERVEFELD", "RESERVE"}},
};

// The words for undefined stand in the row of kYes, so parse finds them before it reaches its
// fallback; an empty or unknown text still gives the undefined kind. That kind is written as
// "UNDEFINED", which this table then reads as kYes.
constexpr Synonyms<PsdAutoReclosing> kAutoReclosings[] = {
    {PsdAutoReclosing::kNo, {"NO", "NONE", "NEIN", "NON"}},
    {PsdAutoReclosing::kYes, {"YES", "JA", "OUI", "UNDEFINED", "UNDEFINIERT", "INDEFINI"}},
    {PsdAutoReclosing::kThreePole, {"3P", "THREE POLE", "DREIPOLIG", "TRIPHASE"}},
    {PsdAutoReclosing::kSinglePole, {"1P", "SINGLE POLE", "EINPOLIG", "MONOPHASE"}},
};

// A plain "SWITCH" is a load switch. The front words of the breaker and the load switch have a
// blank, so "CIRCUIT_BREAKER" is read but "CIRCUIT BREAKER" is what gets written.
constexpr Synonyms<PsdSwitchType> kSwitchTypes[] = {
    {PsdSwitchType::kCircuitBreaker,
     {"CIRCUIT BREAKER", "CIRCUIT_BREAKER", "BREAKER", "LEISTUNGSSCHALTER", "LS", "DISJONCTEUR"}},
    {PsdSwitchType::kShunter, {"SHUNTER", "SHUNT"}},
    {PsdSwitchType::kLoadSwitch, {"LOAD SWITCH", "LOAD_SWITCH", "SWITCH", "LASTSCHALTER", "SCHALTER", "INTERRUPTEUR"}},
    {PsdSwitchType::kSectionalizer, {"SECTIONALIZER", "TRENNER", "SECTIONNEUR"}},
};

// "CABLE" or "KABEL" without a number of phases is a three-phase cable. The number may stand on
// either side, as in "1P CABLE" and "CABLE 1P".
constexpr Synonyms<PsdLineTechnology> kLineTechnologies[] = {
    {PsdLineTechnology::kOverhead, {"OVERHEAD", "FREILEITUNG", "AERIEN"}},
    {PsdLineTechnology::kThreePhaseCable, {"3P CABLE", "CABLE", "3P KABEL", "KABEL", "CABLE TRIPHASE", "CABLE 3P"}},
    {PsdLineTechnology::kSinglePhaseCable, {"1P CABLE", "1P KABEL", "CABLE MONOPHASE", "CABLE 1P"}},
    {PsdLineTechnology::kTwistedCable, {"TWISTED CABLE", "VERDRILLTES KABEL", "CABLE TORSADE", "TORSADE"}},
};

// "CLARKE" without a letter is read as the A variant and written back as "CLARKE A". "TRANSPOSED"
// and "SYMMETRICAL" choose Fortescue, since symmetrical components decouple the phases of a fully
// transposed line.
constexpr Synonyms<PsdModalTransformation> kModalTransformations[] = {
    {PsdModalTransformation::kFortescue,
     {"FORTESCUE", "SEQUENCE", "SYMMETRICAL", "TRANSPOSED", "SYMMETRISCH", "VERDRILLT", "SYMETRIQUE", "TRANSPOSE"}},
    {PsdModalTransformation::kClarkeA, {"CLARKE A", "CLARKE"}},
    {PsdModalTransformation::kClarkeB, {"CLARKE B"}},
    {PsdModalTransformation::kClarkeC, {"CLARKE C"}},
};

// Fixed identifiers with a single spelling each, so reading and writing use the same word.
constexpr Synonyms<PsdDeviceKeyType> kDeviceKeyTypes[] = {
    {PsdDeviceKeyType::kComtradeRecDevId, {"COMTRADE_REC_DEV_ID"}},
    {PsdDeviceKeyType::kComtradeStationName, {"COMTRADE_STATION_NAME"}},
    {PsdDeviceKeyType::kComtradeStationNameAndRecDevId, {"COMTRADE_STATION_NAME_AND_REC_DEV_ID"}},
    {PsdDeviceKeyType::kKadelDeviceName, {"KADEL_DEVICE_NAME"}},
    {PsdDeviceKeyType::kKadelDeviceUid, {"KADEL_DEVICE_UID"}},
    {PsdDeviceKeyType::kDriverInstanceName, {"DRIVER_INSTANCE_NAME"}},
    {PsdDeviceKeyType::kRelativePathname, {"RELATIVE_PATHNAME"}},
    {PsdDeviceKeyType::kDriverInstanceAndRelativePathname, {"DRIVER_INSTANCE_AND_RELATIVE_PATHNAME"}},
    {PsdDeviceKeyType::kEndDirectory, {"END_DIRECTORY"}},
    {PsdDeviceKeyType::kRecordName, {"RECORD_NAME"}},
    {PsdDeviceKeyType::kDeviceName, {"DEVICE_NAME"}},
    {PsdDeviceKeyType::kChannelListChecksum, {"CHANNEL_LIST_CHECKSUM"}},
    {PsdDeviceKeyType::kOther, {"OTHER"}},
};

// kOther has a row and is thus distinct from the undefined kind: "OTHER" is a known answer and is
// written again, while a word that no row holds gives 0.
constexpr Synonyms<PsdDeviceType> kDeviceTypes[] = {
    {PsdDeviceType::kProtection, {"PROTECTION", "SCHUTZ", "SCHUTZGERAET", "RELAIS"}},
    {PsdDeviceType::kControl, {"CONTROL", "LEITGERAET", "STEUERGERAET", "COMMANDE", "CONTROLE-COMMANDE"}},
    {PsdDeviceType::kRecorder,
     {"RECORDER", "TRANSIENTS_RECORDER", "FAULT_RECORDER", "DFR", "STOERSCHREIBER", "MITTELWERTSCHREIBER", "SCHREIBER",
      "PERTURBOGRAPHE", "ENREGISTREUR"}},
    {PsdDeviceType::kMeter, {"METER", "MESSGERAET", "MESURE"}},
    {PsdDeviceType::kCounter, {"COUNTER", "ZAEHLER", "COMPTEUR"}},
    {PsdDeviceType::kComputer, {"COMPUTER", "RECHNER", "ORDINATEUR"}},
    {PsdDeviceType::kOther, {"OTHER", "ANDERE", "AUTRE"}},
};

// "NONE" is an answer of its own as well. An empty text gives the undefined kind instead, which is
// written as "UNDEFINED" and not as "NONE".
constexpr Synonyms<PsdSyncRate> kSyncRates[] = {
    {PsdSyncRate::kNone, {"NONE", "KEIN", "KEINE", "AUCUN", "AUCUNE"}},
    {PsdSyncRate::kManually, {"MANUALLY", "HAND", "MANUEL", "MANUELLE"}},
    {PsdSyncRate::kOccasionally, {"OCCASIONALLY", "UNREGELMAESSIG", "OCCASIONNEL", "OCCASIONNELLE"}},
    {PsdSyncRate::kFrequently, {"FREQUENTLY", "OFT", "FREQUENT", "FREQUENTE"}},
    {PsdSyncRate::kContinuously, {"CONTINUOUSLY", "KONTINUIERLICH", "EN CONTINU", "CONTINUE"}},
};

// The forms without a letter, "COMTRADE_CH_NBR", "COMTRADE_CH_ID" and "COMTRADE_CCBM", are read as
// analog keys. A binary key needs its B, because parse sees only the text and not the kind of
// channel that it belongs to.
constexpr Synonyms<PsdChannelKeyType> kChannelKeyTypes[] = {
    {PsdChannelKeyType::kComtradeAnalogNumber, {"COMTRADE_A_CH_NBR", "COMTRADE_CH_NBR"}},
    {PsdChannelKeyType::kComtradeBinaryNumber, {"COMTRADE_B_CH_NBR"}},
    {PsdChannelKeyType::kComtradeAnalogId, {"COMTRADE_A_CH_ID", "COMTRADE_CH_ID"}},
    {PsdChannelKeyType::kComtradeBinaryId, {"COMTRADE_B_CH_ID"}},
    {PsdChannelKeyType::kComtradeAnalogCcbm, {"COMTRADE_A_CH_CCBM", "COMTRADE_CCBM"}},
    {PsdChannelKeyType::kComtradeBinaryCcbm, {"COMTRADE_B_CH_CCBM"}},
    {PsdChannelKeyType::kKadelDauAndAnalogNumber, {"KADEL_DAU_AND_A_CH_NBR"}},
    {PsdChannelKeyType::kKadelDauAndBinaryNumber, {"KADEL_DAU_AND_B_CH_NBR"}},
    {PsdChannelKeyType::kChannelName, {"CHANNEL_NAME"}},
    {PsdChannelKeyType::kModbusRegister, {"MODBUS_REGISTER"}},
    {PsdChannelKeyType::kModbusRegisterAndBit, {"MODBUS_REGISTER_AND_BIT"}},
    {PsdChannelKeyType::kDataBase, {"DATA_BASE"}},
    {PsdChannelKeyType::kOther, {"OTHER"}},
    {PsdChannelKeyType::kVirtual, {"VIRTUAL"}},
};

constexpr Synonyms<PsdFamilyType> kFamilyTypes[] = {
    {PsdFamilyType::kCompany, {"COMPANY"}},
    {PsdFamilyType::kAdministration, {"ADMINISTRATION"}},
};

constexpr Synonyms<PsdRelationshipType> kRelationshipTypes[] = {
    {PsdRelationshipType::kInclude, {"INCLUDE", "INCLUS"}},
    {PsdRelationshipType::kExclude, {"EXCLUDE", "EXCLU"}},
};

constexpr Synonyms<PsdOperationType> kOperationTypes[] = {
    {PsdOperationType::kOperates, {"OPERATES"}},
};

// These words name tables and are plural: "STATION" is unknown here, just as "STATIONS" is unknown
// to kObjectTypes.
constexpr Synonyms<PsdImportTable> kImportTables[] = {
    {PsdImportTable::kConfigurationVersions, {"CONFIGURATION_VERSIONS"}},
    {PsdImportTable::kNetworks, {"NETWORKS"}},
    {PsdImportTable::kStations, {"STATIONS"}},
    {PsdImportTable::kBays, {"BAYS"}},
    {PsdImportTable::kBusbars, {"BUSBARS"}},
    {PsdImportTable::kFeeders, {"FEEDERS"}},
    {PsdImportTable::kStationNodes, {"STATION_NODES"}},
    {PsdImportTable::kSwitches, {"SWITCHES"}},
    {PsdImportTable::kStationElements, {"STATION_ELEMENTS"}},
    {PsdImportTable::kLines, {"LINES"}},
    {PsdImportTable::kLineSections, {"LINE_SECTIONS"}},
    {PsdImportTable::kSectionCouplings, {"SECTION_COUPLINGS"}},
    {PsdImportTable::kDevices, {"DEVICES"}},
    {PsdImportTable::kTransientsAnalogChannels, {"TRANSIENTS_ANALOG_CHANNELS"}},
    {PsdImportTable::kTransientsBinaryChannels, {"TRANSIENTS_BINARY_CHANNELS"}},
    {PsdImportTable::kOnlineAnalogChannels, {"ONLINE_ANALOG_CHANNELS"}},
    {PsdImportTable::kOnlineBinaryChannels, {"ONLINE_BINARY_CHANNELS"}},
    {PsdImportTable::kFamilies, {"FAMILIES"}},
    {PsdImportTable::kRelationships, {"RELATIONSHIPS"}},
};

}  // namespace

// A truth value has no undefined state, so a misspelt "ture" or an empty text cannot be told from
// a written "false". The two words of PsdBoolKeyword read back as the values they were written
// for.
bool PsdParseBool(std::string_view text) {
    constexpr std::string_view kTrueWords[] = {"true", "yes", "ja", "vrai", "oui", "1"};
    return std::ranges::any_of(kTrueWords, [&](std::string_view word) { return equals_ignoring_case(word, text); });
}

// Each parser below ties one enum to its table. A table of another enum does not compile, because
// parse returns the kind of its table and one enum does not convert to another.
PsdObjectType PsdParseObjectType(std::string_view text) { return parse(kObjectTypes, text); }
PsdNetworkType PsdParseNetworkType(std::string_view text) { return parse(kNetworkTypes, text); }
PsdVoltageLevelType PsdParseVoltageLevelType(std::string_view text) { return parse(kVoltageLevelTypes, text); }
PsdStationType PsdParseStationType(std::string_view text) { return parse(kStationTypes, text); }
PsdBayType PsdParseBayType(std::string_view text) { return parse(kBayTypes, text); }
PsdGroundingMode PsdParseGroundingMode(std::string_view text) { return parse(kGroundingModes, text); }
PsdNodeType PsdParseNodeType(std::string_view text) { return parse(kNodeTypes, text); }
PsdBusbarType PsdParseBusbarType(std::string_view text) { return parse(kBusbarTypes, text); }
PsdFeederType PsdParseFeederType(std::string_view text) { return parse(kFeederTypes, text); }
PsdAutoReclosing PsdParseAutoReclosing(std::string_view text) { return parse(kAutoReclosings, text); }
PsdSwitchType PsdParseSwitchType(std::string_view text) { return parse(kSwitchTypes, text); }
PsdLineTechnology PsdParseLineTechnology(std::string_view text) { return parse(kLineTechnologies, text); }
PsdModalTransformation PsdParseModalTransformation(std::string_view text) { return parse(kModalTransformations, text); }
PsdDeviceKeyType PsdParseDeviceKeyType(std::string_view text) { return parse(kDeviceKeyTypes, text); }
PsdDeviceType PsdParseDeviceType(std::string_view text) { return parse(kDeviceTypes, text); }
PsdSyncRate PsdParseSyncRate(std::string_view text) { return parse(kSyncRates, text); }
PsdChannelKeyType PsdParseChannelKeyType(std::string_view text) { return parse(kChannelKeyTypes, text); }
PsdFamilyType PsdParseFamilyType(std::string_view text) { return parse(kFamilyTypes, text); }
PsdRelationshipType PsdParseRelationshipType(std::string_view text) { return parse(kRelationshipTypes, text); }
PsdOperationType PsdParseOperationType(std::string_view text) { return parse(kOperationTypes, text); }
PsdImportTable PsdParseImportTable(std::string_view text) { return parse(kImportTables, text); }

char const* PsdObjectTypeKeyword(PsdObjectType code) {
    using enum PsdObjectType;
    // Narrower than kObjectTypes, whose other rows serve reading only: "BUSBAR" is read as
    // kBusbar, but kBusbar is written as "UNDEFINED". A type that is to be written needs an entry
    // here besides its row.
    constexpr std::array kWritten = {kFamily, kStation, kBay, kLine, kFeeder, kSwitch, kDevice};
    return std::ranges::find(kWritten, code) != kWritten.end() ? write(kObjectTypes, code) : kUndefinedWord;
}

// The writers search by code and do not use it as an index, so a number that no enumerator has
// gives "UNDEFINED" and never reaches beyond a table.
char const* PsdNetworkTypeKeyword(PsdNetworkType code) { return write(kNetworkTypes, code); }
char const* PsdVoltageLevelTypeKeyword(PsdVoltageLevelType code) { return write(kVoltageLevelTypes, code); }
char const* PsdStationTypeKeyword(PsdStationType code) { return write(kStationTypes, code); }
char const* PsdBayTypeKeyword(PsdBayType code) { return write(kBayTypes, code); }
char const* PsdGroundingModeKeyword(PsdGroundingMode code) { return write(kGroundingModes, code); }
char const* PsdBusbarTypeKeyword(PsdBusbarType code) { return write(kBusbarTypes, code); }
char const* PsdFeederTypeKeyword(PsdFeederType code) { return write(kFeederTypes, code); }
char const* PsdAutoReclosingKeyword(PsdAutoReclosing code) { return write(kAutoReclosings, code); }
char const* PsdSwitchTypeKeyword(PsdSwitchType code) { return write(kSwitchTypes, code); }
char const* PsdLineTechnologyKeyword(PsdLineTechnology code) { return write(kLineTechnologies, code); }
char const* PsdModalTransformationKeyword(PsdModalTransformation code) { return write(kModalTransformations, code); }
char const* PsdDeviceKeyTypeKeyword(PsdDeviceKeyType code) { return write(kDeviceKeyTypes, code); }
char const* PsdDeviceTypeKeyword(PsdDeviceType code) { return write(kDeviceTypes, code); }
char const* PsdSyncRateKeyword(PsdSyncRate code) { return write(kSyncRates, code); }
char const* PsdChannelKeyTypeKeyword(PsdChannelKeyType code) { return write(kChannelKeyTypes, code); }
char const* PsdFamilyTypeKeyword(PsdFamilyType code) { return write(kFamilyTypes, code); }
char const* PsdRelationshipTypeKeyword(PsdRelationshipType code) { return write(kRelationshipTypes, code); }
char const* PsdOperationTypeKeyword(PsdOperationType code) { return write(kOperationTypes, code); }
char const* PsdImportTableKeyword(PsdImportTable code) { return write(kImportTables, code); }

}  // namespace qxeva
