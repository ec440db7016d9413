/*
 * Turns event classes, fault kinds and state flags into phrases for output. The phrases keep their
 * {|...|} marks, so the result is not yet translated text. An event class is looked up as one
 * value, while the other two are sets whose names are joined from a table.
 */
#include "elements/event_texts.hpp"

#include "elements/flag_names.hpp"

namespace qxeva {

// The enumeration is a flag set, so a combination can arrive here. For example, kFaultInSystem |
// kFaultOnElement is 4 + 16 = 20, which matches no case and gives "---". The empty set is kUnknown
// and has its own phrase.
char const* event_class_text(EventClass event_class) {
    switch (event_class) {
        case EventClass::kUnknown: return "{|Unknown or unclassified event|}";
        case EventClass::kNormal: return "{|Normal, healthy|}";
        case EventClass::kAbnormal: return "{|No-fault but abnormal|}";
        case EventClass::kFaultInSystem: return "{|Fault in the system|}";
        case EventClass::kFaultBeyondFeeder: return "{|Fault beyond a monitored feeder|}";
        case EventClass::kFaultOnElement: return "{|Fault on a monitored feeder or busbar|}";
        default: return "---";
    }
}

std::string fault_kind_text(FaultKind kinds) {
    using enum FaultKind;
    // A new kind needs its own row here, because the compiler does not report a missing one.
    // Values can hold several kinds: 0x300 is kFault together with kPhaseToGroundFault.
    static constexpr FlagName<FaultKind> kNames[] = {
        {kSelfExtinguishing, "{|Self-extinguishing fault|}"},
        {kTransient, "{|Transient fault|}"},
        {kPermanent, "{|Permanent fault|}"},
        {kEvolving, "{|Evolving_fault|}"},
        {kSuccessfulShuntShot, "{|Successful shunt shot|}"},
        {kUnsuccessfulShuntShot, "{|Unsuccessful shunt shot|}"},
        {kSuccessfulAutoreclosing, "{|Successful autoreclosing|}"},
        {kUnsuccessfulAutoreclosing, "{|Unsuccessful autoreclosing|}"},
        {kFault, "{|Fault|}"},
        {kPhaseToGroundFault, "{|Phase to ground fault|}"},
        {kMultiplePhaseFault, "{|Multiple phase fault|}"},
        {kGroundFault, "{|Ground fault|}"},
        {kFaultNotLocated, "{|Fault, not located|}"},
        {kVoltageDrop, "{|Voltage drop|}"},
        {kSeriesSwitching, "{|Series switching|}"},
        {kShuntSwitching, "{|Shunt switching|}"},
        {kProtectionOperation, "{|Protection operation|}"},
        {kAutoreclosing, "{|Autoreclosing|}"},
        {kOvercurrent, "{|Overcurrent|}"},
        {kOverload, "{|Overload|}"},
        {kAnalogChange, "{|Analog signal change|}"},
        {kBinaryChange, "{|Binary signal change|}"},
        {kDiscardable, "{|Discardable|}"},
        {kImportant, "{|Important|}"},
    };
    return join_flag_names(kinds, kNames, ", ");
}

std::string state_flags_text(StateFlags flags) {
    using enum StateFlags;
    static constexpr FlagName<StateFlags> kNames[] = {
        {kDetect, "{|Detection|}"},      {kFaulted, "{|Faulted|}"},   {kAway, "{|Away|}"},
        {kReverse, "{|Reverse|}"},       {kSound, "{|Sound|}"},       {kCleared, "{|Cleared|}"},
        {kShunt, "{|Shunt|}"},           {kAbnormal, "{|Abnormal|}"}, {kFuseFailure, "{|FuseFailure|}"},
        {kPowerSwing, "{|PowerSwing|}"},
    };
    // Only the exact value 0x7FF, with all eleven flags set, becomes the single word. With one
    // flag missing the comparison fails and the names are listed.
    return flags == kAny ? "{|Any|}" : join_flag_names(flags, kNames, ",");
}

}  // namespace qxeva
