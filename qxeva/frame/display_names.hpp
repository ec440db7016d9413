// Names of quantities and equipment as reports show them. Marked names are translated with the text that holds them.
#pragma once

#include <array>
#include <string>

namespace qxeva {

/// The quantity of a measurement. The description's own codes for quantities and phases are different ones.
enum class MeasuredQuantity {
    kNone = 0,
    kVoltage = 1,
    kCurrent = 2,
    kTorque = 3,
    kSpeed = 4,
    kFrequency = 5,
    kAmplitude = 6,
    kAngle = 7,
    kActivePower = 8,
    kReactivePower = 9,
    kApparentPower = 10,
    kPowerFactor = 11,
};

enum class MeasuredPhase {
    kUnspecified = 0,
    kL1 = 1,
    kL2 = 2,
    kL3 = 3,
    kL1L2 = 4,
    kL2L3 = 5,
    kL3L1 = 6,
    kNeutral = 7,
    kEarth = 8,
    kField = 11,
    kNotMeasured = 13,
};

/// "UL1", "IN", "UL1L2", or the marked name of another quantity with its phase.
std::string make_measurement_name(MeasuredQuantity quantity, MeasuredPhase phase);

namespace display {

inline constexpr std::array kPhases{"L1", "L2", "L3"};
inline constexpr char const* kNeutral = "N";
inline constexpr char const* kGround = "G";
inline constexpr char const* kPeak = "peak";
inline constexpr char const* kEffective = "eff";
inline constexpr std::array kLoops{"L1G", "L2G", "L3G", "L1L2", "L2L3", "L3L1"};

/// By MeasuredQuantity.
inline constexpr std::array kQuantities{
    "{|Other|}",     "{|Voltage|}", "{|Current|}",      "{|Torque|}",         "{|Speed|}",          "{|Frequency|}",
    "{|Amplitude|}", "{|Angle|}",   "{|Active power|}", "{|Reactive power|}", "{|Apparent power|}", "{|Power factor|}",
};

inline constexpr std::array kElementTypes{
    "{|Overhead line|}",
    "{|T Leg|}",
    "{|Single-phase cable|}",
    "{|Three-phase cable|}",
    "{|Shunt reactor|}",
    "{|Series capacitor|}",
    "{|Thyristor-controlled series capacitor|}",
    "{|Load|}",
    "{|Distribution feeder|}",
    "{|Transformer|}",
    "{|Generator|}",
    "{|Capacitor bank|}",
};
inline constexpr std::array kSwitchTypes{
    "{|Unspecified|}", "{|Circuit breaker|}", "{|Shunt circuit breaker|}", "{|Switch|}", "{|Sectionalizer|}",
};
inline constexpr std::array kNodeKinds{"{|Unspecified|}", "{|Feeder|}", "{|Busbar|}", "{|Node|}"};
inline constexpr std::array kSwitchStates{"{|Unspecified|}", "{|Closed|}", "{|Open|}"};
inline constexpr std::array kDeviceTypes{
    "{|Unspecified device|}",
    "{|Digital fault recorder|}",
    "{|Protection relay|}",
    "{|Overcurrent protection relay|}",
    "{|Distance protection relay|}",
    "{|Line differential protection relay|}",
    "{|Busbar differential protection relay|}",
    "{|Transformer differential protection relay|}",
    "{|Buchholz protection relay|}",
    "{|Auto-reclosing relay|}",
    "{|Unregistered device|}",
};
inline constexpr std::array kTerminals{"{|Unspecified|}", "P1", "P2", "S1", "S2"};

}  // namespace display
}  // namespace qxeva
