/*
 * Turns results and states into what a report shows: translated texts for currents, times,
 * distances and names, and a display class for each state. The functions keep no state of their
 * own and can be called in any order. The current texts share one path, in which the caller's
 * function picks a pair of phrases and a common helper picks the unit. Inside the phrases, the {|
 * |} markers enclose the part to be translated.
 */
#include "reports/display.hpp"

#include <algorithm>
#include <cmath>

#include "frame/strings.hpp"
#include "frame/translation.hpp"
#include "psd/object_reference.hpp"

namespace qxeva {
namespace {

constexpr float kLargestCurrentInAmperes = 200;
constexpr StateFlags kRemarks =
    StateFlags::kShunt | StateFlags::kAbnormal | StateFlags::kFuseFailure | StateFlags::kNotPlausible;

/// Each is translated whole, so that a language can order it in its own way.
struct CurrentPhrases {
    char const* in_kiloamperes;
    char const* in_amperes;
};

/// By `LoopKind`, and last for any other kind.
using PhrasesByKind = std::array<CurrentPhrases, 4>;

// The rows must stay in the order of the `LoopKind` values, since the value itself is the index.
constexpr PhrasesByKind kAtMeasurement{{
    {"{|%4.2f kA L-G (at the measurement point)|}", "{|%1.0f A L-G (at the measurement point)|}"},
    {"{|%4.2f kA L-L (at the measurement point)|}", "{|%1.0f A L-L (at the measurement point)|}"},
    {"{|%4.2f kA L-L-L (at the measurement point)|}", "{|%1.0f A L-L-L (at the measurement point)|}"},
    {"{|%4.2f kA (at the measurement point)|}", "{|%1.0f A (at the measurement point)|}"},
}};
constexpr PhrasesByKind kAtRemoteEnd{{
    {"{|%4.2f kA L-G (at the remote end)|}", "{|%1.0f A L-G (at the remote end)|}"},
    {"{|%4.2f kA L-L (at the remote end)|}", "{|%1.0f A L-L (at the remote end)|}"},
    {"{|%4.2f kA L-L-L (at the remote end)|}", "{|%1.0f A L-L-L (at the remote end)|}"},
    {"{|%4.2f kA (at the remote end)|}", "{|%1.0f A (at the remote end)|}"},
}};
constexpr CurrentPhrases kThroughFault{"{|%4.2f kA (through the fault)|}", "{|%1.0f A (through the fault)|}"};
/// From one end the current through the fault rests on a model of the source behind the far end.
constexpr CurrentPhrases kThroughFaultEstimated{"{|%4.2f kA (through the fault, estimated from one end)|}",
                                                "{|%1.0f A (through the fault, estimated from one end)|}"};

// Exactly 200 A still appears in amperes, while 1234 A becomes "1.23 kA". Each phrase must keep a
// single floating-point placeholder, because the compiler no longer checks it here.
std::string current_text(float amperes, CurrentPhrases const& phrases) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"  // every phrase above takes one number
    return amperes > kLargestCurrentInAmperes ? transl_sprintf(phrases.in_kiloamperes, amperes * kPerKilo)
                                              : transl_sprintf(phrases.in_amperes, amperes);
#pragma GCC diagnostic pop
}

CurrentPhrases const& phrases_of(PhrasesByKind const& table, LoopKind kind) {
    // A kind beyond the named ones is held to the last row, which states no loop, instead of
    // reading past the table.
    return table[std::min<std::size_t>(to_underlying(kind), table.size() - 1)];
}

DisplayClass class_of_sound_state(StateFlags flags) {
    return has_any(flags, kRemarks) ? DisplayClass::kRemarkable : DisplayClass::kNormal;
}

}  // namespace

// The result lies above -half_turn and up to +half_turn inclusive. With 180, an angle of 190 gives
// -170. std::remainder can return either end for an odd number of half turns (540 gives -180), so
// the lower end is moved to the upper one.
double wrap_half_open(double angle, double half_turn) {
    double const wrapped = std::remainder(angle, 2 * half_turn);
    return wrapped <= -half_turn ? half_turn : wrapped;
}

int phasor_direction(float re, float im) {
    constexpr float kLeastPower = 0.1F;
    constexpr float kTan20Degrees = 0.364F;
    if (std::sqrt(re * re + im * im) < kLeastPower) return 0;
    // Both conditions together hold for angles between about -20 and 110 degrees: the first
    // quadrant widened by 20 degrees on each side. For example, (1, -0.3) gives 1 and (1, -0.4)
    // gives -1.
    return re > -kTan20Degrees * im && im > -kTan20Degrees * re ? 1 : -1;
}

std::string format_current_at_measurement(float amperes, LoopKind kind) {
    return current_text(amperes, phrases_of(kAtMeasurement, kind));
}

std::string format_current_at_remote_end(float amperes, LoopKind kind) {
    return current_text(amperes, phrases_of(kAtRemoteEnd, kind));
}

std::string format_current_through_fault(float amperes, bool estimated) {
    return current_text(amperes, estimated ? kThroughFaultEstimated : kThroughFault);
}

// Flags matter only for some codes: a dead busbar is shown as normal whatever its flags are, and a
// voltage drop looks only at kFaulted.
DisplayClass state_display_class(BusbarStateCode code, StateFlags flags) {
    switch (code) {
        case BusbarStateCode::kHealthy: return class_of_sound_state(flags);
        case BusbarStateCode::kDead: return DisplayClass::kNormal;
        case BusbarStateCode::kVoltageDrop:
            return has_any(flags, StateFlags::kFaulted) ? DisplayClass::kFaulted : DisplayClass::kDisturbed;
        default: return DisplayClass::kUnknown;
    }
}

DisplayClass element_display_class(FeederStateCode code, StateFlags flags) {
    // A code without a name in this function's other tests; it is classed like the sound states
    // instead of falling through to kUnknown.
    constexpr FeederStateCode kSpareSoundCode{6};
    if (code == FeederStateCode::kNoFault || code == FeederStateCode::kClearedSound || code == kSpareSoundCode) {
        return class_of_sound_state(flags);
    }
    if (code != FeederStateCode::kFault && code != FeederStateCode::kClearedFault) return DisplayClass::kUnknown;
    return has_any(flags, StateFlags::kFaulted | StateFlags::kAway) ? DisplayClass::kFaulted : DisplayClass::kDisturbed;
}

std::string fault_type_name(FaultType type) { return transl_text(fault_type_long_text(type)); }

std::string loop_name(FaultLoop loop) {
    // Must match the numbering of `loop_index`: the three earth loops first, then the phase loops.
    constexpr std::array kNames{"{|L1-Ground|}", "{|L2-Ground|}", "{|L3-Ground|}",
                                "{|L1-L2|}",     "{|L2-L3|}",     "{|L3-L1|}"};
    return transl_expand(kNames[loop_index(loop)]);
}

bool is_faulted_loop(FeederStateResult const& result, FaultLoop loop) {
    if (!result.fault_detected) return false;
    ComponentPhase const first = first_phase(loop);
    // An earth loop needs an exact match, so a fault of two phases to earth does not mark it. A
    // phase loop only needs both its phases among the faulted ones, so a three-phase fault marks
    // all three phase loops.
    if (is_earth_loop(loop)) return result.ps_fault_type == fault_type_of(current_bit(first), true);
    return has_all(phases_of(result.ps_fault_type), current_bit(first) | current_bit(next_phase(first)));
}

char const* object_type_name(PsdObjectType type) {
    // A type outside the table gives an empty name, never a null pointer from here.
    return to_underlying(type) < PsdObjectTypeNames.size() ? PsdObjectTypeNames[to_underlying(type)] : "";
}

std::string date_text(std::tm const& time) {
    return str_printf("%02d/%02d/%04d", time.tm_mday, month_of(time), year_of(time));
}

std::string time_text(std::tm const& time) {
    return str_printf("%02d:%02d:%02d", time.tm_hour, time.tm_min, time.tm_sec);
}

std::string reference_time_text(RecordStart const& time) {
    // The zeros in front matter: 4500 microseconds must appear as ".004500", since ".4500" would
    // read as almost half a second.
    return date_text(time.start) + ", " + time_text(time.start) + str_printf(".%06d", time.start_us);
}

std::string fault_duration_text(FaultRecord const& fault) {
    return transl_sprintf("{|%5.3f s (from t=%5.3f to %5.3f s)|}", fault.duration, fault.from, fault.to);
}

std::string distance_unit_text(FlResult const& location) {
    // A negative tolerance means that none is stated, while 0 is still printed as "+/- 0.00". The
    // text begins with a space because it follows the number.
    return location.tolerance >= 0 ? str_printf(" km +/- %3.2f", location.tolerance) : " km";
}

std::string from_station_text(FaultRecord const& fault) {
    std::string const& label = fault.element.station.label;
    return label.empty() ? "" : transl_sprintf(" {|from station %s|}", label.c_str());
}

std::string share_of_line_text(FlResult const& location) {
    return transl_sprintf("%2.1f%% {| of |} %3.2f km", location.percent, location.line_length);
}

}  // namespace qxeva
