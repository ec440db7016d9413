// What the locators try: the places where a fault can lie, and the states of the line's switchable elements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fault_location/line_model.hpp"
#include "fault_location/zep_fault_type.hpp"

namespace qxeva {

enum class Continuity : std::uint32_t { kNone = 0, kSeries = 1, kShunt = 2, kLine = 4 };
template <>
inline constexpr bool kIsFlagSet<Continuity> = true;

/// A line is both `kSeries` and `kLine`.
Continuity section_continuity(FlengSection const& section);

/// A line section, within which the position is then fitted, or one side of a series element.
struct FaultPosition {
    std::size_t section = 0;  ///< The number of sections once the walk has ended.
    double x = 0;             ///< Beside a series element: 0 on its sending side, 1 on its receiving side.

    friend bool operator==(FaultPosition const&, FaultPosition const&) = default;
};

FaultPosition first_position(std::span<FlengSection const> sections);
FaultPosition next_position(std::span<FlengSection const> sections, FaultPosition position);

/// Every line section once, and the outer side of a series element at either end of the line. The sides of other
/// series elements are the ends of their neighbours.
std::vector<FaultPosition> fault_positions(std::span<FlengSection const> sections);

/// A capacitor can be bypassed in all phases, in none, or in some of the faulted ones.
bool section_state_allowed(std::uint32_t state, PhaseMask faulted);

/// Steps one section to its next allowed state. True, as a carry, when it is back at state 0.
bool next_section_state(FlengSection& section, PhaseMask faulted);

/// Steps all sections like an odometer. False when every combination has been visited and all are back at state 0.
bool next_section_states(std::span<FlengSection> sections, PhaseMask faulted);

/// All sections in state 0, and normal polarity at both ends.
void reset_hypothesis(LineModel& line);

using SectionStates = std::vector<std::uint32_t>;
SectionStates section_states_of(std::span<FlengSection const> sections);
void restore_section_states(std::span<FlengSection> sections, SectionStates const& states);

/// "-" for a line, "ON" or "OFF" for a shunt element, and for a capacitor "B" (bypassed) or "-" for each phase.
std::string section_state_text(FlengSection const& section);
/// The texts of all sections, joined by commas.
std::string section_states_text(std::span<FlengSection const> sections);
/// " LEFT" or " RIGHT" beside a series capacitor; otherwise empty.
char const* side_text(std::span<FlengSection const> sections, FaultPosition position);

}  // namespace qxeva
