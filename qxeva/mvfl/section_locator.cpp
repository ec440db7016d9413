/*
 * Locates the fault on one line section from the voltages and currents at its start, and writes
 * distance, resistance and fault current into the section. The load depends on the voltage at the
 * far end and that voltage on the position, so both are refined in a loop. The verdict is in the
 * flags: a section is marked as faulted only for a position strictly inside it, while the return
 * value merely says whether the fault type was known.
 */
#include <cmath>
#include <utility>

#include "frame/messages.hpp"
#include "mvfl/fault_model.hpp"
#include "mvfl/section_steps.hpp"

namespace qxeva {
namespace {

struct SectionFault {
    FittedPosition position;
    LinePoint values;  ///< Across and into the fault.
};

/// The load behind the fault depends on the voltage at the far end, which depends on where the fault is. So position
/// and voltage are improved in turn until the voltage settles.
std::optional<SectionFault> iterate_on_remote_voltage(SearchSetting const& setting, DynamicBranch const& section,
                                                      std::uint32_t far_node) {
    constexpr double kSettledVolts = 1.0;
    constexpr int kMaxIterations = 100;

    UniformLine const line{section, setting.frequency};
    LumpedLoad const lumped = setting.load_at_far_end(section, far_node);
    // The start voltages serve as the first guess for the far end. They must have been filled in
    // before the call; at 1 V or less there is nothing to work with.
    CVec3 remote = section.start_voltages;
    if (CVec3MaxModulus(remote) <= kSettledVolts) return std::nullopt;

    for (int iteration = 1;; ++iteration) {
        // Rebuilt in each pass, because the conductance follows the voltage: at half the reference
        // voltage it is twice as large.
        auto const load = mvfl_load_admittance_matrix(remote, section.reference_voltage, lumped);
        if (!load) return std::nullopt;
        FaultedLine const faulted{line, LineScope::kSection, {section.start_voltages, section.start_currents}, *load};
        auto const position = faulted.locate(*setting.shape, line.length() / 2.0);
        if (!position || position->distance < 0.0 || position->distance > line.length()) return std::nullopt;

        auto const improved = faulted.remote_voltage(position->distance);
        if (!improved) trace_printf(true, "impossible to converge on VR");
        CVec3 const before = std::exchange(remote, improved.value_or(remote));
        // A largest change of 10 V calls for another pass as long as the limit is not reached; one
        // of half a volt ends the loop.
        if (CVec3MaxModulus(remote - before) <= kSettledVolts || iteration == kMaxIterations) {
            return SectionFault{*position, faulted.fault_point_values(position->distance, remote)};
        }
    }
}

/// Reports the pair of phases with the lowest resistance between them.
void write_three_phase_values(DynamicBranch& section, LinePoint const& fault) {
    section.fault_resistance = kNoLoopResistance;
    section.fault_current = {};
    for (std::size_t first = 0; first < kPhases.size(); ++first) {
        LoopValues const loop = phase_loop_values(fault, first);
        if (!loop.carries_current()) continue;
        // Absolute values are compared and stored, so loops of 3.0, 2.5 and -0.5 ohms give 0.5.
        // The value is that of the whole loop, not halved to one phase.
        if (double const resistance = std::abs(loop.impedance().re); resistance < section.fault_resistance) {
            section.fault_resistance = resistance;
            section.fault_current = kLoopToPhaseCurrent * loop.current;
        }
    }
}

void write_fault_values(DynamicBranch& section, FaultShape const& shape, LinePoint const& fault) {
    if (shape.family == FaultFamily::kThreePhase) {
        write_three_phase_values(section, fault);
        return;
    }
    // For two phases to earth the resistance comes from the loop of the fault type, but the
    // current is that of the stronger phase alone.
    LoopValues const loop = shape.loop_values(fault);
    section.fault_current = shape.family == FaultFamily::kTwoPhasesToEarth
                                ? fault.currents[shape.stronger_phase(fault.currents)]
                                : loop.current;
    section.healthy_phase_current = shape.healthy_phase_current(fault.currents);
    if (loop.carries_current()) section.fault_resistance = loop.impedance().re;
}

}  // namespace

bool mvfl_locate_on_section(SearchSetting const& setting, DynamicBranch& section, std::uint32_t far_node) {
    if (!setting.shape) return false;

    auto const fault = iterate_on_remote_voltage(setting, section, far_node);
    section.flags |= SectionFlags::kPassed;
    if (fault && fault->position.distance > 0.0 && fault->position.distance < section.length) {
        section.flags |= SectionFlags::kFaulted;
        section.fault_distance = fault->position.distance;
        section.fault_residual = fault->position.residual;
        write_fault_values(section, *setting.shape, fault->values);
    }
    return true;
}

}  // namespace qxeva
