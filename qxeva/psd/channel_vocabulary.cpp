/*
 * Translates between names in text and the codes for what a channel measures, in both directions,
 * by searching constant tables. The parsers of keywords go through read_name, which looks a name
 * up within a value type; most keyword writers go through name_for, which looks a code up
 * regardless of it. Short labels have one table for reading and another for writing, because
 * several labels can mean the same and several phases can share a label. The table searches end in
 * first_row, so the order of the rows decides wherever two of them match.
 */
#include "psd/channel_vocabulary.hpp"

#include <algorithm>
#include <span>

#include "frame/strings.hpp"

namespace qxeva {
namespace {

// Also the name of kUndefined in the keyword tables, so a code without a row and kUndefined are
// written alike.
constexpr char const* kUndefinedName = "UNDEFINED";
// Being constexpr, these short forms serve in the table rows and as case labels in
// PsdValueTypeKeyword.
constexpr auto kSample = PsdValueType::kSampleValue;
constexpr auto kSingle = PsdValueType::kSingleValue;
constexpr auto kAverage = PsdValueType::kAverageValue;

// Has no group member, which is how read_name knows that the value type does not matter for a
// phase.
struct PhaseName {
    char const* name;
    PsdPhase code;
};

/// Of two names for one phase, the first is written.
constexpr PhaseName kPhases[] = {
    {"UNDEFINED", PsdPhase::kUndefined},
    {"L1", PsdPhase::kL1},
    {"L2", PsdPhase::kL2},
    {"L3", PsdPhase::kL3},
    {"NEUTRAL", PsdPhase::kNeutral},
    {"iEE", PsdPhase::kGround},
    {"GROUND", PsdPhase::kGround},
    {"L1-GROUND", PsdPhase::kL1Ground},
    {"L2-GROUND", PsdPhase::kL2Ground},
    {"L3-GROUND", PsdPhase::kL3Ground},
    {"L1-NEUTRAL", PsdPhase::kL1Neutral},
    {"L2-NEUTRAL", PsdPhase::kL2Neutral},
    {"L3-NEUTRAL", PsdPhase::kL3Neutral},
    {"L1-L2", PsdPhase::kL1L2},
    {"L2-L3", PsdPhase::kL2L3},
    {"L3-L1", PsdPhase::kL3L1},
    {"NEUTRAL-GROUND", PsdPhase::kNeutralGround},
    {"SUM", PsdPhase::kSum},
    {"iE", PsdPhase::kMinusSum},
    {"-SUM", PsdPhase::kMinusSum},
    {"L1_L2_L3", PsdPhase::kL1L2L3},
    {"L1_or_L2_or_L3", PsdPhase::kAnyPhase},
    {"POSITIVE_SEQ", PsdPhase::kPositiveSystem},
    {"NEGATIVE_SEQ", PsdPhase::kNegativeSystem},
    {"ZERO_SEQ", PsdPhase::kZeroSystem},
    {"FIELD", PsdPhase::kField},
    {"OTHER", PsdPhase::kOther},
};

// When reading, a row counts only for its own group: VOLTAGE is known for kSample but not for
// kSingle, which has RMS_VOLTAGE instead.
struct QuantityName {
    PsdValueType group;
    char const* name;
    PsdQuantity code;
};

// A code listed under several groups must have the same name in each, as kFrequency and
// kActivePower do, because name_for ignores the group and returns the first row. UNDEFINED is
// repeated for each group so that it is read as a known name everywhere.
constexpr QuantityName kQuantities[] = {
    {kSample, "UNDEFINED", PsdQuantity::kUndefined},
    {kSample, "VOLTAGE", PsdQuantity::kVoltage},
    {kSample, "CURRENT", PsdQuantity::kCurrent},
    {kSample, "FREQUENCY", PsdQuantity::kFrequency},
    {kSample, "ACTIVE_POWER", PsdQuantity::kActivePower},
    {kSample, "REACTIVE_POWER", PsdQuantity::kReactivePower},
    {kSample, "POWERFACTOR", PsdQuantity::kPowerFactor},
    {kSample, "OTHER", PsdQuantity::kOther},
    {kSingle, "UNDEFINED", PsdQuantity::kUndefined},
    {kSingle, "RMS_VOLTAGE", PsdQuantity::kRmsVoltage},
    {kSingle, "RMS_CURRENT", PsdQuantity::kRmsCurrent},
    {kSingle, "FREQUENCY", PsdQuantity::kFrequency},
    {kSingle, "OTHER", PsdQuantity::kOther},
    {kAverage, "UNDEFINED", PsdQuantity::kUndefined},
    {kAverage, "ACTIVE_POWER", PsdQuantity::kActivePower},
    {kAverage, "OTHER", PsdQuantity::kOther},
};

// A label fixes phase and quantity together, unlike the keywords, which name them separately. Both
// label tables use this row, one searched by name and the other by the two codes.
struct ShortLabel {
    char const* name;
    PsdPhase phase;
    PsdQuantity quantity;
};

// Several labels may lead to one meaning: uL12, uL1L2 and uAB all give kL1L2 and kVoltage. The
// label iE stands for kGround here, whereas the phase name iE in kPhases stands for kMinusSum, so
// neither table can replace the other. A new label must differ from the rest in more than letter
// case, or the row order would decide when any_case is set.
constexpr ShortLabel kLabelsRead[] = {
    {"uL1", PsdPhase::kL1Ground, PsdQuantity::kVoltage},     {"uA", PsdPhase::kL1Ground, PsdQuantity::kVoltage},
    {"uL2", PsdPhase::kL2Ground, PsdQuantity::kVoltage},     {"uB", PsdPhase::kL2Ground, PsdQuantity::kVoltage},
    {"uL3", PsdPhase::kL3Ground, PsdQuantity::kVoltage},     {"uC", PsdPhase::kL3Ground, PsdQuantity::kVoltage},
    {"uN", PsdPhase::kNeutralGround, PsdQuantity::kVoltage}, {"uE", PsdPhase::kMinusSum, PsdQuantity::kVoltage},
    {"uEN", PsdPhase::kMinusSum, PsdQuantity::kVoltage},     {"3u0", PsdPhase::kSum, PsdQuantity::kVoltage},
    {"-3u0", PsdPhase::kMinusSum, PsdQuantity::kVoltage},    {"uL12", PsdPhase::kL1L2, PsdQuantity::kVoltage},
    {"uL1L2", PsdPhase::kL1L2, PsdQuantity::kVoltage},       {"uAB", PsdPhase::kL1L2, PsdQuantity::kVoltage},
    {"uL23", PsdPhase::kL2L3, PsdQuantity::kVoltage},        {"uL2L3", PsdPhase::kL2L3, PsdQuantity::kVoltage},
    {"uBC", PsdPhase::kL2L3, PsdQuantity::kVoltage},         {"uL31", PsdPhase::kL3L1, PsdQuantity::kVoltage},
    {"uL3L1", PsdPhase::kL3L1, PsdQuantity::kVoltage},       {"uCA", PsdPhase::kL3L1, PsdQuantity::kVoltage},
    {"iL1", PsdPhase::kL1, PsdQuantity::kCurrent},           {"iA", PsdPhase::kL1, PsdQuantity::kCurrent},
    {"iL2", PsdPhase::kL2, PsdQuantity::kCurrent},           {"iB", PsdPhase::kL2, PsdQuantity::kCurrent},
    {"iL3", PsdPhase::kL3, PsdQuantity::kCurrent},           {"iC", PsdPhase::kL3, PsdQuantity::kCurrent},
    {"iN", PsdPhase::kNeutral, PsdQuantity::kCurrent},       {"iE", PsdPhase::kGround, PsdQuantity::kCurrent},
    {"iEE", PsdPhase::kGround, PsdQuantity::kCurrent},       {"3i0", PsdPhase::kSum, PsdQuantity::kCurrent},
    {"-3i0", PsdPhase::kMinusSum, PsdQuantity::kCurrent},
};

// Here several phases may share a label: a voltage of kL1 or of kL1Ground is written as uL1, which
// kLabelsRead turns into kL1Ground. A label read in another spelling is written in the form of
// this table, so uA comes back as uL1. Phase-to-neutral voltages and rms quantities have no row
// and therefore no label.
constexpr ShortLabel kLabelsWritten[] = {
    {"uL1", PsdPhase::kL1, PsdQuantity::kVoltage},        {"uL1", PsdPhase::kL1Ground, PsdQuantity::kVoltage},
    {"uL2", PsdPhase::kL2, PsdQuantity::kVoltage},        {"uL2", PsdPhase::kL2Ground, PsdQuantity::kVoltage},
    {"uL3", PsdPhase::kL3, PsdQuantity::kVoltage},        {"uL3", PsdPhase::kL3Ground, PsdQuantity::kVoltage},
    {"uN", PsdPhase::kNeutral, PsdQuantity::kVoltage},    {"uN", PsdPhase::kNeutralGround, PsdQuantity::kVoltage},
    {"uL1L2", PsdPhase::kL1L2, PsdQuantity::kVoltage},    {"uL2L3", PsdPhase::kL2L3, PsdQuantity::kVoltage},
    {"uL3L1", PsdPhase::kL3L1, PsdQuantity::kVoltage},    {"3u0", PsdPhase::kSum, PsdQuantity::kVoltage},
    {"-3u0", PsdPhase::kMinusSum, PsdQuantity::kVoltage}, {"iL1", PsdPhase::kL1, PsdQuantity::kCurrent},
    {"iL2", PsdPhase::kL2, PsdQuantity::kCurrent},        {"iL3", PsdPhase::kL3, PsdQuantity::kCurrent},
    {"iN", PsdPhase::kNeutral, PsdQuantity::kCurrent},    {"iEE", PsdPhase::kGround, PsdQuantity::kCurrent},
    {"3i0", PsdPhase::kSum, PsdQuantity::kCurrent},       {"iE(-3i0)", PsdPhase::kMinusSum, PsdQuantity::kCurrent},
};

// The owner column is the sole source for PsdBinarySignalOwner and the helpers built on it, so a
// new signal needs a considered owner and not just a name.
struct SignalName {
    PsdValueType group;
    char const* name;
    PsdBinarySignal code;
    PsdObjectType owner;
};

using Signal = PsdBinarySignal;
using Owner = PsdObjectType;

// No row belongs to kAverage, so with that group no signal name is known, not even UNDEFINED.
// kUndefined is listed under both other groups with the same name and owner, which lets the
// searches by code ignore the group.
constexpr SignalName kSignals[] = {
    {kSample, "UNDEFINED", Signal::kUndefined, Owner::kUnspecified},
    {kSample, "DEVICE_IS_TESTED", Signal::kDeviceIsTested, Owner::kDevice},
    {kSample, "DEVICE_IS_ACTIVE", Signal::kDeviceIsActive, Owner::kDevice},
    {kSample, "DEVICE_IS_INACTIVE", Signal::kDeviceIsInactive, Owner::kDevice},
    {kSample, "CLOCK_IS_SYNCHRONIZED", Signal::kClockIsSynchronized, Owner::kDevice},
    {kSample, "CLOCK_IMPULSE", Signal::kClockImpulse, Owner::kDevice},
    {kSample, "MANUAL_TRIGGER", Signal::kManualTrigger, Owner::kDevice},
    {kSample, "PROTECTION_GENERAL_START", Signal::kProtectionGeneralStart, Owner::kDevice},
    {kSample, "PROTECTION_FUNCTION_START", Signal::kProtectionFunctionStart, Owner::kDevice},
    {kSample, "PROTECTION_OVC_START", Signal::kProtectionOvcStart, Owner::kDevice},
    {kSample, "PROTECTION_DIST_START", Signal::kProtectionDistStart, Owner::kDevice},
    {kSample, "PROTECTION_DIFF_START", Signal::kProtectionDiffStart, Owner::kDevice},
    {kSample, "PROTECTION_EARTH_FAULT", Signal::kProtectionEarthFault, Owner::kDevice},
    {kSample, "PROTECTION_PHASE_FAULT", Signal::kProtectionPhaseFault, Owner::kDevice},
    {kSample, "PROTECTION_FAULT_FORWARD", Signal::kProtectionFaultForward, Owner::kDevice},
    {kSample, "PROTECTION_FAULT_REVERSE", Signal::kProtectionFaultReverse, Owner::kDevice},
    {kSample, "PROTECTION_EARTH_FAULT_FORWARD", Signal::kProtectionEarthFaultForward, Owner::kDevice},
    {kSample, "PROTECTION_EARTH_FAULT_REVERSE", Signal::kProtectionEarthFaultReverse, Owner::kDevice},
    {kSample, "PROTECTION_DIST_START_ZONE1", Signal::kProtectionDistStartZone1, Owner::kDevice},
    {kSample, "PROTECTION_DIST_START_ZONE2", Signal::kProtectionDistStartZone2, Owner::kDevice},
    {kSample, "PROTECTION_DIST_START_ZONE3", Signal::kProtectionDistStartZone3, Owner::kDevice},
    {kSample, "PROTECTION_DIST_START_ZONE4", Signal::kProtectionDistStartZone4, Owner::kDevice},
    {kSample, "PROTECTION_DIST_START_ZONE5", Signal::kProtectionDistStartZone5, Owner::kDevice},
    {kSample, "PROTECTION_DIST_START_ZONE6", Signal::kProtectionDistStartZone6, Owner::kDevice},
    {kSample, "PROTECTION_GENERAL_TRIP", Signal::kProtectionGeneralTrip, Owner::kDevice},
    {kSample, "PROTECTION_FUNCTION_TRIP", Signal::kProtectionFunctionTrip, Owner::kDevice},
    {kSample, "PROTECTION_OVC_TRIP", Signal::kProtectionOvcTrip, Owner::kDevice},
    {kSample, "PROTECTION_DIST_TRIP", Signal::kProtectionDistTrip, Owner::kDevice},
    {kSample, "PROTECTION_DIFF_TRIP", Signal::kProtectionDiffTrip, Owner::kDevice},
    {kSample, "PROTECTION_TRANSFER_TRIP_SEND", Signal::kProtectionTransferTripSend, Owner::kDevice},
    {kSample, "PROTECTION_TRANSFER_TRIP_RECV", Signal::kProtectionTransferTripRecv, Owner::kDevice},
    {kSample, "PROTECTION_PUTT_TELEPROTECTION_SEND", Signal::kProtectionPuttTeleprotectionSend, Owner::kDevice},
    {kSample, "PROTECTION_PUTT_TELEPROTECTION_RECV", Signal::kProtectionPuttTeleprotectionRecv, Owner::kDevice},
    {kSample, "PROTECTION_POTT_TELEPROTECTION_SEND", Signal::kProtectionPottTeleprotectionSend, Owner::kDevice},
    {kSample, "PROTECTION_POTT_TELEPROTECTION_RECV", Signal::kProtectionPottTeleprotectionRecv, Owner::kDevice},
    {kSample, "PROTECTION_BLOCKING_CARRIER_SEND", Signal::kProtectionBlockingCarrierSend, Owner::kDevice},
    {kSample, "PROTECTION_BLOCKING_CARRIER_RECV", Signal::kProtectionBlockingCarrierRecv, Owner::kDevice},
    {kSample, "PROTECTION_UNBLOCKING_CARRIER_SEND", Signal::kProtectionUnblockingCarrierSend, Owner::kDevice},
    {kSample, "PROTECTION_UNBLOCKING_CARRIER_RECV", Signal::kProtectionUnblockingCarrierRecv, Owner::kDevice},
    {kSample, "PROTECTION_RECLOSE", Signal::kProtectionReclose, Owner::kDevice},
    {kSample, "PROTECTION_AUTORECLOSE", Signal::kProtectionAutoreclose, Owner::kDevice},
    {kSample, "PROTECTION_AUTORECLOSE_SINGLE_POLE", Signal::kProtectionAutorecloseSinglePole, Owner::kDevice},
    {kSample, "PROTECTION_AUTORECLOSE_THREE_POLE", Signal::kProtectionAutorecloseThreePole, Owner::kDevice},
    {kSample, "BREAKER_TRIP_CMD", Signal::kBreakerTripCmd, Owner::kSwitch},
    {kSample, "BREAKER_CLOSE_CMD", Signal::kBreakerCloseCmd, Owner::kSwitch},
    {kSample, "BREAKER_OPEN", Signal::kBreakerOpen, Owner::kSwitch},
    {kSample, "BREAKER_CLOSED", Signal::kBreakerClosed, Owner::kSwitch},
    {kSample, "BREAKER_READY", Signal::kBreakerReady, Owner::kSwitch},
    {kSample, "SHUNT_BREAKER_TRIP_CMD", Signal::kShuntBreakerTripCmd, Owner::kSwitch},
    {kSample, "SHUNT_BREAKER_CLOSE_CMD", Signal::kShuntBreakerCloseCmd, Owner::kSwitch},
    {kSample, "SHUNT_BREAKER_OPEN", Signal::kShuntBreakerOpen, Owner::kSwitch},
    {kSample, "SHUNT_BREAKER_CLOSED", Signal::kShuntBreakerClosed, Owner::kSwitch},
    {kSample, "SHUNT_BREAKER_READY", Signal::kShuntBreakerReady, Owner::kSwitch},
    {kSample, "SECTIONALIZER_OPEN", Signal::kSectionalizerOpen, Owner::kSwitch},
    {kSample, "SECTIONALIZER_CLOSED", Signal::kSectionalizerClosed, Owner::kSwitch},
    {kSample, "LINE_IS_LIVE", Signal::kLineIsLive, Owner::kFeeder},
    {kSample, "BUSBAR_IS_LIVE", Signal::kBusbarIsLive, Owner::kBusbar},
    {kSample, "GLOBAL_PROTECTION_START", Signal::kGlobalProtectionStart, Owner::kStation},
    {kSample, "GLOBAL_EARTH_FAULT_DETECTION", Signal::kGlobalEarthFaultDetection, Owner::kStation},
    {kSample, "GLOBAL_PROTECTION_TRIP", Signal::kGlobalProtectionTrip, Owner::kStation},
    {kSample, "FAULT_MONITORING_NORMAL", Signal::kFaultMonitoringNormal, Owner::kUnspecified},
    {kSample, "FAULT_MONITORING_ALARM", Signal::kFaultMonitoringAlarm, Owner::kUnspecified},
    {kSample, "FAULT_MONITORING_FAILURE", Signal::kFaultMonitoringFailure, Owner::kUnspecified},
    {kSample, "EQUIPMENT_MONITORING_NORMAL", Signal::kEquipmentMonitoringNormal, Owner::kUnspecified},
    {kSample, "EQUIPMENT_MONITORING_ALARM", Signal::kEquipmentMonitoringAlarm, Owner::kUnspecified},
    {kSample, "EQUIPMENT_MONITORING_FAILURE", Signal::kEquipmentMonitoringFailure, Owner::kUnspecified},
    {kSample, "AUTOMATION_MONITORING_NORMAL", Signal::kAutomationMonitoringNormal, Owner::kDevice},
    {kSample, "AUTOMATION_MONITORING_ALARM", Signal::kAutomationMonitoringAlarm, Owner::kDevice},
    {kSample, "AUTOMATION_MONITORING_FAILURE", Signal::kAutomationMonitoringFailure, Owner::kDevice},
    {kSample, "UFLS_ACTIVE", Signal::kUflsActive, Owner::kUnspecified},
    {kSample, "UFLS_BLOCKED", Signal::kUflsBlocked, Owner::kUnspecified},
    {kSample, "UFLS_BLOCK_3", Signal::kUflsBlock3, Owner::kUnspecified},
    {kSample, "UFLS_BLOCK_4", Signal::kUflsBlock4, Owner::kUnspecified},
    {kSample, "UFLS_BLOCK_5", Signal::kUflsBlock5, Owner::kUnspecified},
    {kSample, "UFLS_BLOCK_6", Signal::kUflsBlock6, Owner::kUnspecified},
    {kSingle, "UNDEFINED", Signal::kUndefined, Owner::kUnspecified},
    {kSingle, "BLOCK_V_REG_STEP_UP", Signal::kBlockVRegStepUp, Owner::kDevice},
    {kSingle, "BLOCK_V_REG_STEP_DOWN", Signal::kBlockVRegStepDown, Owner::kDevice},
    {kSingle, "BLOCK_V_REG_BLOCKING", Signal::kBlockVRegBlocking, Owner::kDevice},
};

// Taking the array by reference keeps its length in the type, which std::end needs. The result
// points into the table itself and stays valid as long as the table does; it is null when no row
// matches, so callers test it before use.
template <typename Row, std::size_t N, typename Predicate>
Row const* first_row(Row const (&rows)[N], Predicate matches) {
    auto const row = std::ranges::find_if(rows, matches);
    return row == std::end(rows) ? nullptr : row;
}

// Works for any table whose rows have a code and a name. A code without a row gives kUndefinedName
// and not null, so the result can be printed without a test.
template <typename Row, std::size_t N, typename Code>
char const* name_for(Row const (&rows)[N], Code code) {
    auto const* row = first_row(rows, [&](Row const& candidate) { return candidate.code == code; });
    return row ? row->name : kUndefinedName;
}

// The result and the code tell different things: the name UNDEFINED gives true and an unknown name
// gives false, yet both set kUndefined. A caller that must tell them apart has to look at the
// result. The type Code needs an enumerator kUndefined.
template <typename Row, std::size_t N, typename Code>
bool read_name(Row const (&rows)[N], std::string_view name, PsdValueType group, Code& code) {
    // Leaves before the assignment below, so that a default the caller has put into the code
    // survives a missing name.
    if (name.empty()) return false;
    auto const* row = first_row(rows, [&](Row const& candidate) {
        // Decided at compile time for each row type. For rows without a group, such as PhaseName,
        // the test is dropped and the group argument has no effect; a plain if would not compile
        // for them.
        if constexpr (requires { candidate.group; }) {
            if (candidate.group != group) return false;
        }
        // The string_view on the right makes this a comparison of characters, not of pointers.
        return candidate.name == name;
    });
    code = row ? row->code : Code::kUndefined;
    return row != nullptr;
}

}  // namespace

bool PsdParsePhaseAndQuantity(std::string_view phase_name, std::string_view quantity_name, PsdValueType group,
                              PsdPhase& phase, PsdQuantity& quantity) {
    // Kept in a variable so that both names are read. With this call on the left of the || below,
    // a known phase would skip the second call and leave the quantity as it came in. The phase L1
    // with an unknown quantity name gives kL1, kUndefined and true.
    bool const phase_known = read_name(kPhases, phase_name, group, phase);
    return read_name(kQuantities, quantity_name, group, quantity) || phase_known;
}

bool PsdParseBinarySignal(std::string_view phase_name, std::string_view signal_name, PsdValueType group,
                          PsdPhase& phase, PsdBinarySignal& signal) {
    // Read first for the same reason as in PsdParsePhaseAndQuantity. L2 and BREAKER_OPEN give kL2
    // and kBreakerOpen for kSample; for kSingle the signal becomes kUndefined, and the result is
    // still true because of the phase.
    bool const phase_known = read_name(kPhases, phase_name, group, phase);
    return read_name(kSignals, signal_name, group, signal) || phase_known;
}

std::optional<PsdPhaseAndQuantity> PsdParseChannelLabel(std::string_view label, bool any_case) {
    // An exact search for UL1 finds no row and gives nullopt, while any_case finds uL1 and gives
    // kL1Ground and kVoltage. Unlike the keyword parsers, this one reports an unknown label by an
    // empty result and never by kUndefined.
    auto const* row = first_row(kLabelsRead, [&](ShortLabel const& candidate) {
        return any_case ? equals_ignoring_case(candidate.name, label) : candidate.name == label;
    });
    if (!row) return std::nullopt;
    return PsdPhaseAndQuantity{row->phase, row->quantity};
}

char const* PsdChannelLabel(PsdPhase phase, PsdQuantity quantity) {
    // Both codes have to match. kL1 gives uL1 with kVoltage and iL1 with kCurrent, but kL1Ground
    // with kCurrent has no row and gives the empty string, which is not null.
    auto const* row = first_row(kLabelsWritten, [&](ShortLabel const& candidate) {
        return candidate.phase == phase && candidate.quantity == quantity;
    });
    return row ? row->name : "";
}

// Where kPhases has two names for a code the first is written: kGround gives iEE and kMinusSum
// gives iE. Text that said GROUND or -SUM thus changes its spelling when written again but reads
// back as the same code. Swapping such rows would change what is written.
char const* PsdPhaseKeyword(PsdPhase phase) { return name_for(kPhases, phase); }
// The name does not tell its group. RMS_VOLTAGE is known only for kSingle, so whoever reads the
// keyword back must also have the value type.
char const* PsdQuantityKeyword(PsdQuantity quantity) { return name_for(kQuantities, quantity); }
char const* PsdBinarySignalKeyword(PsdBinarySignal signal) { return name_for(kSignals, signal); }

char const* PsdValueTypeKeyword(PsdValueType value_type) {
    switch (value_type) {
        case kSample: return "SAMPLE_VALUE";
        case kSingle: return "SINGLE_VALUE";
        case kAverage: return "AVERAGE_VALUE";
        // Takes any value other than the three above, even a number without an enumerator, so each
        // path returns a string.
        default: return "UNDEFINED_VALUE";
    }
}

char const* PsdQuantityUnit(PsdQuantity quantity) {
    struct Unit {
        std::uint32_t quantity;
        char const* symbol;
    };
    // By number, since tables may give voltages and currents that have no name.
    static constexpr Unit kUnits[] = {{1, "V"}, {2, "V"},  {3, "V"},  {7, "A"},  {8, "A"},
                                      {9, "A"}, {19, "V"}, {20, "A"}, {21, "Hz"}};
    // The braces accept only a conversion without narrowing, so this compiles only while
    // PsdQuantity has a fixed underlying type that can hold any std::uint32_t. The number 21 gives
    // Hz; a number without a row gives the empty string.
    auto const* unit =
        first_row(kUnits, [&](Unit const& candidate) { return PsdQuantity{candidate.quantity} == quantity; });
    return unit ? unit->symbol : "";
}

// kUnspecified has two sources: rows that carry it, such as UFLS_ACTIVE, and codes without a row.
// kBreakerOpen gives kSwitch, so PsdBinarySignalIsForSwitch is true for it and the other four
// helpers are false; for kUnspecified all five are false.
PsdObjectType PsdBinarySignalOwner(PsdBinarySignal signal) {
    auto const* row = first_row(kSignals, [&](SignalName const& candidate) { return candidate.code == signal; });
    return row ? row->owner : Owner::kUnspecified;
}

}  // namespace qxeva
