#pragma once

#include <optional>
#include <string_view>

#include "psd/enums.hpp"

// The names of what a channel measures. They are compared exactly: "iE" and "iEE" are phases, "ie" is none.

namespace qxeva {

/// Sets each code from its name: an unknown name gives undefined, an empty one leaves the code as it is.
/// `group` selects the quantities of that value type. True when either name was known.
bool PsdParsePhaseAndQuantity(std::string_view phase_name, std::string_view quantity_name, PsdValueType group,
                              PsdPhase& phase, PsdQuantity& quantity);

/// The same for a binary channel.
bool PsdParseBinarySignal(std::string_view phase_name, std::string_view signal_name, PsdValueType group,
                          PsdPhase& phase, PsdBinarySignal& signal);

struct PsdPhaseAndQuantity {
    PsdPhase phase{};
    PsdQuantity quantity{};
};

/// Reads a short label such as "uL1" or "3i0". No two of them differ in their letter case alone, so that
/// `any_case` reads "UL1" as "uL1".
std::optional<PsdPhaseAndQuantity> PsdParseChannelLabel(std::string_view label, bool any_case = false);

/// The short label of a voltage or a current; empty when there is none.
char const* PsdChannelLabel(PsdPhase phase, PsdQuantity quantity);

/// The writers give "UNDEFINED" for a number without a name, and "UNDEFINED_VALUE" for such a value type.
char const* PsdPhaseKeyword(PsdPhase phase);
char const* PsdQuantityKeyword(PsdQuantity quantity);
char const* PsdBinarySignalKeyword(PsdBinarySignal signal);
char const* PsdValueTypeKeyword(PsdValueType value_type);

/// "V", "A", "Hz" or empty.
char const* PsdQuantityUnit(PsdQuantity quantity);

/// The kind of object whose state the signal reports; unspecified when it belongs to none.
PsdObjectType PsdBinarySignalOwner(PsdBinarySignal signal);

inline bool PsdBinarySignalIsForStation(PsdBinarySignal signal) {
    return PsdBinarySignalOwner(signal) == PsdObjectType::kStation;
}
inline bool PsdBinarySignalIsForFeeder(PsdBinarySignal signal) {
    return PsdBinarySignalOwner(signal) == PsdObjectType::kFeeder;
}
inline bool PsdBinarySignalIsForBusbar(PsdBinarySignal signal) {
    return PsdBinarySignalOwner(signal) == PsdObjectType::kBusbar;
}
inline bool PsdBinarySignalIsForSwitch(PsdBinarySignal signal) {
    return PsdBinarySignalOwner(signal) == PsdObjectType::kSwitch;
}
inline bool PsdBinarySignalIsForDevice(PsdBinarySignal signal) {
    return PsdBinarySignalOwner(signal) == PsdObjectType::kDevice;
}

}  // namespace qxeva
