// Carries phasors from one end of the line towards a fault.
#pragma once

#include <cstddef>
#include <vector>

#include "fault_location/line_model.hpp"

namespace qxeva {

/// For each section, the voltage drop per km that the parallel lines induce in every phase.
using CouplingDrops = std::vector<Complex>;

/// The drops of one period, for a walk from `end`.
CouplingDrops coupling_drops(LineModel const& line, LineEnd end, Period period);

/// The state behind a part of a section, with the drop that parallel lines induce along it.
LineState cross(SectionPart const& part, LineState const& start, Complex const& drop_per_km);

/// Whether the relative position `x` exists in the section: only a line has an inside.
inline bool has_position(FlengSection const& section, double x) { return section.is_line() || x == 0.0 || x == 1.0; }

/// A walk from one end into one section. The way up to the section is gone once, whatever positions are then tried.
class WalkIntoSection {
public:
    /// Without `drops`, parallel lines are ignored.
    WalkIntoSection(LineModel const& line, LineEnd end, LineState const& measured, std::size_t section,
                    CouplingDrops const& drops = {});

    /// The state at the relative position `x`, which counts from the sending side for both ends.
    LineState at(double x) const;

private:
    FlengSection const* section_;
    LineEnd end_;
    LineState at_border_;
    Complex drop_per_km_;
};

}  // namespace qxeva
