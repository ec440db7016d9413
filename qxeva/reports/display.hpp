// How values of the analysis are shown, the same in every report. Texts come back translated.
#pragma once

#include <array>
#include <ctime>
#include <string>

#include "elements/element_model.hpp"
#include "elements/eva_results.hpp"

namespace qxeva {

/// From V, A and W to kV, kA and kW.
inline constexpr double kPerKilo = 0.001;

inline double milliseconds_of(double seconds) { return 1000 * seconds; }

/// Of a weight or a quality, which run from 0 to 1.
inline double percent_of(double share) { return 100 * share; }

/// 0 when `whole` is 0.
inline double percent_of(double part, double whole) { return whole != 0 ? 100 * part / whole : 0; }

/// The same angle within (-half_turn, half_turn].
double wrap_half_open(double angle, double half_turn);

/// Which way a complex power (MW, MVAr) flows: 1 from the busbar into the feeder, which is any angle between -20 and
/// 110 degrees, -1 the other way, and 0 below 0.1 MVA.
int phasor_direction(float re, float im);

/// "2.35 kA L-G (at the measurement point)". Up to 200 A the unit is A.
std::string format_current_at_measurement(float amperes, LoopKind kind);
std::string format_current_at_remote_end(float amperes, LoopKind kind);
/// `estimated`: the current rests on a model and not on the records, and the text says so.
std::string format_current_through_fault(float amperes, bool estimated = false);

/// How much attention a state needs. It selects image and colour, and is the "GraphicCode" of the XML report.
enum class DisplayClass { kUnknown = 0, kNormal = 1, kRemarkable = 2, kDisturbed = 3, kFaulted = 4 };

DisplayClass state_display_class(BusbarStateCode code, StateFlags flags);
DisplayClass element_display_class(FeederStateCode code, StateFlags flags);

inline DisplayClass display_class_of(BusbarState const& state) {
    return state_display_class(state.state_code, state.state_flags);
}
inline DisplayClass display_class_of(FeederState const& state) {
    return element_display_class(state.state_code, state.state_flags);
}

/// "L1-Ground"; empty for no fault type.
std::string fault_type_name(FaultType type);

/// "L1-Ground" or "L1-L2".
std::string loop_name(FaultLoop loop);

/// Whether the state's fault lies in this loop.
bool is_faulted_loop(FeederStateResult const& result, FaultLoop loop);

/// "Feeder", not translated.
char const* object_type_name(PsdObjectType type);

/// The year in full and the month from 1.
inline int year_of(std::tm const& time) { return time.tm_year + 1900; }
inline int month_of(std::tm const& time) { return time.tm_mon + 1; }

/// "31/12/2024".
std::string date_text(std::tm const& time);

/// "23:59:59".
std::string time_text(std::tm const& time);

/// "31/12/2024, 23:59:59.000250".
std::string reference_time_text(RecordStart const& time);

/// "0.120 s (from t=0.100 to 0.220 s)".
std::string fault_duration_text(FaultRecord const& fault);

/// What follows a distance: " km +/- 0.50", or " km" without a tolerance.
std::string distance_unit_text(FlResult const& location);

/// " from station North"; empty without a station.
std::string from_station_text(FaultRecord const& fault);

/// "27.3%  of  45.00 km".
std::string share_of_line_text(FlResult const& location);

inline bool has_location_to_report(FaultRecord const& fault) { return fault.fl_valid && fault.fl_reportable; }
inline bool has_anything_to_report(FaultRecord const& fault) { return fault.fl_reportable || fault.ovc_reportable; }

}  // namespace qxeva
