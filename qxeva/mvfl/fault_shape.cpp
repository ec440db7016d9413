/*
 * Keeps one constant row for each fault type, so that family, loop and name follow from the type
 * alone, and finds the largest current among the phases that a fault leaves healthy.
 */
#include "mvfl/fault_shape.hpp"

#include <algorithm>

namespace qxeva {
namespace {

constexpr FaultShape kFaultShapes[] = {
    {FaultType::kL1G, FaultFamily::kPhaseToEarth, FaultLoop::kL1E, "L1-G"},
    {FaultType::kL2G, FaultFamily::kPhaseToEarth, FaultLoop::kL2E, "L2-G"},
    {FaultType::kL3G, FaultFamily::kPhaseToEarth, FaultLoop::kL3E, "L3-G"},
    {FaultType::kL1L2, FaultFamily::kPhaseToPhase, FaultLoop::kL1L2, "L1-L2"},
    {FaultType::kL2L3, FaultFamily::kPhaseToPhase, FaultLoop::kL2L3, "L2-L3"},
    {FaultType::kL3L1, FaultFamily::kPhaseToPhase, FaultLoop::kL3L1, "L3-L1"},
    {FaultType::kL1L2G, FaultFamily::kTwoPhasesToEarth, FaultLoop::kL1L2, "L1-L2-G"},
    {FaultType::kL2L3G, FaultFamily::kTwoPhasesToEarth, FaultLoop::kL2L3, "L2-L3-G"},
    {FaultType::kL3L1G, FaultFamily::kTwoPhasesToEarth, FaultLoop::kL3L1, "L3-L1-G"},
    {FaultType::kL1L2L3, FaultFamily::kThreePhase, FaultLoop::kL1L2, "L1-L2-L3"},
};

}  // namespace

// With L1-G the phases 1 and 2 are compared; with L1-L2-L3 every phase is skipped and the initial
// 0 comes back.
double FaultShape::healthy_phase_current(CVec3 const& currents) const {
    double largest = 0.0;
    for (std::size_t phase = 0; phase < currents.size(); ++phase) {
        if (!is_faulted(phase)) largest = std::max(largest, currents[phase].abs());
    }
    return largest;
}

FaultShape const* fault_shape_of(FaultType type) {
    // The result points into the constant table, so it stays valid for the whole run and is not to
    // be freed.
    auto const* const found = std::ranges::find(kFaultShapes, type, &FaultShape::type);
    return found == std::end(kFaultShapes) ? nullptr : found;
}

}  // namespace qxeva
