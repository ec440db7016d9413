/*
 * Finds a fault from the phasors at the feeder's head by treating the whole feeder as one uniform
 * line with a single load at its far end. The prefault phasors give the size of that load, the
 * voltage left at the head during the fault rescales it, and the fault phasors then yield a
 * distance and the values in the fault. The state's location is touched only after all these steps
 * have succeeded, so a run that gives false leaves an earlier one as it was.
 */
#include <optional>

#include "frame/messages.hpp"
#include "mvfl/fault_model.hpp"
#include "mvfl/location_result.hpp"
#include "mvfl/measurements.hpp"
#include "mvfl/mvfl.hpp"

namespace qxeva {
namespace {

/// The one load at the far end that explains the prefault state.
std::optional<LumpedLoad> mvfl_prefault_load_equivalent(EvaFeeder const& feeder, LinePoint const& prefault) {
    // One positive-sequence admittance cannot stand for an unbalanced state. With 10000 V in the
    // positive sequence, more than 500 V in either of the others rejects the prefault state.
    constexpr double kLargestUnbalance = 0.05;
    constexpr double kLeastVolts = 1.0;

    auto const [voltages, currents] = to_sequence(mvfl_propagate_along_feeder(feeder, prefault));
    double const v1 = voltages[kPositiveSequence].abs();
    if (voltages[kZeroSequence].abs() > kLargestUnbalance * v1 ||
        voltages[kNegativeSequence].abs() > kLargestUnbalance * v1) {
        trace_printf(true, "prefault not equilibrated");
        return std::nullopt;
    }
    // Also guards the division below: with all voltages at zero the test for unbalance compares 0
    // > 0 and lets the state through.
    if (v1 < kLeastVolts) {
        trace_printf(true, "Vprefault to small");
        return std::nullopt;
    }
    return LumpedLoad{currents[kPositiveSequence] / voltages[kPositiveSequence], {0.0, feeder.y0}};
}

/// That load at the voltages of the fault state. Both voltages are taken at the head, so nothing has to be iterated.
std::optional<LoadMatrix> mvfl_load_model_matrix(CVec3 const& prefault_voltages, CVec3 const& fault_voltages,
                                                 LumpedLoad const& load) {
    Complex const reference = to_sequence(prefault_voltages)[kPositiveSequence];
    // With half the prefault voltage left, the conductance doubles, so that the active current
    // stays what it was.
    auto const matrix = mvfl_load_admittance_matrix(fault_voltages, reference, load);
    if (!matrix) trace_printf(true, "prefault voltage too small");
    return matrix;
}

/// Reports the pair of phases with the lowest impedance, which is a value per phase.
void write_three_phase_values(FlResult& location, LinePoint const& fault) {
    // The modulus is compared, so a reactive part counts too; a loop of 4 ohms is reported as 2
    // per phase. If no pair carries current, the loop, resistance and current stay as they were.
    double lowest = kNoLoopResistance;
    for (std::size_t first = 0; first < kPhases.size(); ++first) {
        LoopValues const loop = phase_loop_values(fault, first);
        if (!loop.carries_current()) continue;
        if (double const per_phase = loop.impedance().abs() / 2.0; per_phase < lowest) {
            lowest = per_phase;
            location.loop_phase = kPhaseLoops[first];
            location.fault_resistance = static_cast<float>(per_phase);
            location.fault_current = static_cast<float>(rms_of(kLoopToPhaseCurrent * loop.current));
        }
    }
}

// For two phases to earth the values come from the earth loop of the stronger phase, though
// `loop_phase` still names the loop of the fault type. Without loop current the resistance is
// marked as not available, while the current is written all the same.
void write_fault_values(FlResult& location, FaultShape const& shape, LinePoint const& fault) {
    if (shape.family == FaultFamily::kThreePhase) {
        write_three_phase_values(location, fault);
        return;
    }
    LoopValues const loop = shape.family == FaultFamily::kTwoPhasesToEarth
                                ? earth_loop_values(fault, shape.stronger_phase(fault.currents))
                                : shape.loop_values(fault);
    location.loop_phase = shape.loop;
    location.fault_resistance = loop.carries_current() ? static_cast<float>(loop.impedance().re) : kNotAvailable;
    location.fault_current = static_cast<float>(rms_of(loop.current));
}

struct FeederFault {
    double distance;
    LinePoint values;  ///< Across and into the fault.
};

std::optional<FeederFault> locate_on_feeder(EvaFeeder const& feeder, FaultShape const& shape, LinePoint const& measured,
                                            LoadMatrix const& load) {
    constexpr double kLargestHealthyCurrent = 500.0;  // A peak

    FaultedLine const line{UniformLine{feeder}, LineScope::kFeeder, measured, load};
    auto const position = line.locate(shape, feeder.length);
    if (!position || position->distance < 0.0 || position->distance > feeder.length) {
        trace_printf(true, "  no convergence to a meaningful solution\n");
        return std::nullopt;
    }
    auto const remote_voltages = line.remote_voltage(position->distance);
    if (!remote_voltages) return std::nullopt;

    LinePoint const values = line.fault_point_values(position->distance, *remote_voltages);
    // A large current from the healthy phases into the fault, above about 354 A rms, contradicts
    // the fault type on which the distance was based, so the distance is dropped with it.
    if (shape.healthy_phase_current(values.currents) > kLargestHealthyCurrent) {
        trace_printf(true, "  fault current does not match the fault type (%s)\n", shape.name);
        return std::nullopt;
    }
    return FeederFault{position->distance, values};
}

std::optional<LinePoint> measured_or_traced(ComponentList const& list, char const* state_name) {
    auto const measured = measured_phasors(list);
    if (!measured) trace_printf(true, "  measurements during %s state not available", state_name);
    return measured;
}

}  // namespace

bool mvfl_locate_with_load_model(EvaFeeder& feeder, StateIndex state) {
    FeederState& fault_state = feeder.states[state];
    auto const prefault = measured_or_traced(prefault_components(feeder, state), "prefault");
    if (!prefault) return false;
    auto const measured = measured_or_traced(fault_state.components, "fault");
    if (!measured) return false;

    auto const lumped = mvfl_prefault_load_equivalent(feeder, *prefault);
    if (!lumped) return false;
    FaultShape const* const shape = fault_shape_of(fault_state.result.ps_fault_type);
    if (!shape) {
        trace_printf(true, "fault type not recognised");
        return false;
    }
    auto const load = mvfl_load_model_matrix(prefault->voltages, measured->voltages, *lumped);
    if (!load) return false;
    auto const fault = locate_on_feeder(feeder, *shape, *measured, *load);
    if (!fault) return false;

    QX_TRACE(2, "  acceptable solution found: x=%3.2f\n", fault->distance);
    QX_TRACE(2, "Writing simple MV FL results in feeder condition.\n");
    FlResult& location = begin_location(fault_state.result, feeder.length, fault->distance);
    fl_result_set_locator(location, "{|Simple MV FL|}", "{|Medium-voltage fault location with global load model|}");
    write_fault_values(location, *shape, fault->values);
    // No section is known here. Empty names also tell the quality rating that no topology was
    // used, which withholds its bonuses for trusted line parameters.
    location.node_from.clear();
    location.node_to.clear();
    return true;
}

}  // namespace qxeva
