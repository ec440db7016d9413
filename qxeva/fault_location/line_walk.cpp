/*
 * Carries the phasors measured at one end up to the border of a section once, and from there to
 * any position inside it. Each crossing applies the section's two-port and then takes off the
 * voltage that parallel lines induce over the length crossed.
 */
#include "fault_location/line_walk.hpp"

namespace qxeva {

CouplingDrops coupling_drops(LineModel const& line, LineEnd end, Period period) {
    CouplingDrops drops(line.sections.size());
    for (std::size_t s = 0; s < drops.size(); ++s) {
        for (FlengCoupling const& coupling : line.sections[s].couplings) {
            if (!coupling.unusable) drops[s] += coupling.zm * coupling_current(line, coupling, end, period);
        }
    }
    return drops;
}

LineState cross(SectionPart const& part, LineState const& start, Complex const& drop_per_km) {
    LineState state = part.carry(start);
    for (Complex& voltage : state.v) voltage -= part.length() * drop_per_km;
    return state;
}

WalkIntoSection::WalkIntoSection(LineModel const& line, LineEnd end, LineState const& measured, std::size_t section,
                                 CouplingDrops const& drops)
    : section_{&line.sections[section]}, end_{end}, at_border_{line.entering(end, measured)} {
    std::size_t const count = line.sections.size();
    for (std::size_t step = 0; step < count; ++step) {
        std::size_t const s = end == kSendingEnd ? step : count - 1 - step;
        // Read before the break, so that the target section's own drop is the one left for at().
        drop_per_km_ = drops.empty() ? Complex{} : drops[s];
        if (s == section) break;
        at_border_ = cross({line.sections[s], 1.0}, at_border_, drop_per_km_);
    }
}

LineState WalkIntoSection::at(double x) const {
    // From the receiving end the part to cross is the rest of the section: x = 0.3 gives a share
    // of 0.7.
    return cross({*section_, end_ == kSendingEnd ? x : 1.0 - x}, at_border_, drop_per_km_);
}

}  // namespace qxeva
