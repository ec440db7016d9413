/*
 * Enumerates what can be assumed about a faulted line: the points where the fault may lie and the
 * phases in which each series capacitor is bypassed. The points come from a walk that ends when
 * the section index reaches the number of sections. The states are stepped in place inside the
 * sections, so a combination worth returning to has to be saved and restored.
 */
#include "fault_location/hypotheses.hpp"

#include <algorithm>

#include "frame/messages.hpp"

namespace qxeva {
namespace {

// Bit k of a capacitor's state bypasses phase k. The value is also the mask that wraps 8 back to
// 0.
constexpr std::uint32_t kAllPhasesBypassed = 7;

// Tests for equality, because a line has the `kSeries` flag as well.
bool is_series_element(FlengSection const& section) { return section_continuity(section) == Continuity::kSeries; }

/// The first section from `start` on that carries the line's current, or the number of sections.
std::size_t next_in_series(std::span<FlengSection const> sections, std::size_t start) {
    while (start < sections.size() && !has_any(section_continuity(sections[start]), Continuity::kSeries)) ++start;
    return start;
}

}  // namespace

Continuity section_continuity(FlengSection const& section) {
    if (section.is_line()) return Continuity::kSeries | Continuity::kLine;
    if (section.type == SectionType::kShuntElement) return Continuity::kShunt;
    if (section.type == SectionType::kSeriesCapacitor) return Continuity::kSeries;
    msg_text(MsgLevel::kError, "A section of the line model has a type that the locators do not know");
    return Continuity::kNone;
}

FaultPosition first_position(std::span<FlengSection const> sections) {
    std::size_t const first = next_in_series(sections, 0);
    return {first < sections.size() ? first : 0, 0.0};
}

FaultPosition next_position(std::span<FlengSection const> sections, FaultPosition position) {
    std::size_t const count = sections.size();
    // Once the walk leaves the left side of a capacitor, the next series section is a new point
    // whatever its type. Line, capacitor, line gives (0, 0) and (2, 0); capacitor, line, capacitor
    // gives (0, 0), (1, 0) and (2, 1).
    bool crossed_an_element = position.x == 0.0 && is_series_element(sections[position.section]);
    for (std::size_t s = next_in_series(sections, position.section + 1); s < count;
         s = next_in_series(sections, s + 1)) {
        if (crossed_an_element || !is_series_element(sections[s])) return {s, 0.0};
        crossed_an_element = true;
    }
    // A capacitor crossed last still has its right side to visit. The x of 1 makes the call after
    // that end the walk.
    return {crossed_an_element ? count - 1 : count, 1.0};
}

std::vector<FaultPosition> fault_positions(std::span<FlengSection const> sections) {
    std::vector<FaultPosition> positions;
    for (auto p = first_position(sections); p.section < sections.size(); p = next_position(sections, p)) {
        positions.push_back(p);
    }
    return positions;
}

bool section_state_allowed(std::uint32_t state, PhaseMask faulted) {
    if (state >= kAllPhasesBypassed) return state == kAllPhasesBypassed;
    // The mask holds the phases from bit 1 up, the state from bit 0. With only the first phase
    // faulted, states 0, 1 and 7 are allowed.
    std::uint32_t const faulted_phases = to_underlying(faulted) >> 1U;
    return (state & ~faulted_phases) == 0;
}

bool next_section_state(FlengSection& section, PhaseMask faulted) {
    if (section.type != SectionType::kSeriesCapacitor) return true;
    // Ends for any mask, since 0 and 7 are allowed whatever is faulted.
    do {
        section.section_state = (section.section_state + 1) & kAllPhasesBypassed;
    } while (!section_state_allowed(section.section_state, faulted));
    return section.section_state == 0;
}

bool next_section_states(std::span<FlengSection> sections, PhaseMask faulted) {
    for (FlengSection& section : sections) {
        // The first section turns fastest; sections that are not capacitors just pass the carry
        // on. Two capacitors with one faulted phase give 3 x 3 = 9 combinations, the first of them
        // in place before any call.
        if (!next_section_state(section, faulted)) return true;
    }
    return false;
}

void reset_hypothesis(LineModel& line) {
    for (FlengSection& section : line.sections) section.section_state = 0;
    line.ct_orientation.fill(CtOrientation::kNormal);
}

SectionStates section_states_of(std::span<FlengSection const> sections) {
    SectionStates states(sections.size());
    std::ranges::transform(sections, states.begin(), &FlengSection::section_state);
    return states;
}

void restore_section_states(std::span<FlengSection> sections, SectionStates const& states) {
    // `states` must have been taken from the same sections, as its size is not checked.
    for (std::size_t s = 0; s < sections.size(); ++s) sections[s].section_state = states[s];
}

std::string section_state_text(FlengSection const& section) {
    if (section.is_line()) return "-";
    if (section.type == SectionType::kShuntElement) return section.section_state == 0 ? "ON" : "OFF";
    std::string text;
    for (unsigned phase = 0; phase < 3; ++phase) text += (section.section_state & (1U << phase)) != 0 ? 'B' : '-';
    return text;
}

std::string section_states_text(std::span<FlengSection const> sections) {
    std::string text;
    for (FlengSection const& section : sections) {
        if (!text.empty()) text += ',';
        text += section_state_text(section);
    }
    return text;
}

char const* side_text(std::span<FlengSection const> sections, FaultPosition position) {
    if (sections[position.section].type != SectionType::kSeriesCapacitor) return "";
    return position.x == 0.0 ? " LEFT" : " RIGHT";
}

}  // namespace qxeva
