/*
 * Compares the RMS voltage or current of one phase of a feeder with a multiple of its nominal
 * value and tells the user when the limit is crossed. Both detectors take the phase from the row's
 * mask, send their message at the level set in the options, and return through `conclude`, which
 * is given the verdict and its text.
 */
#include "eva_algorithms/fault_monitor_detectors.hpp"

#include "eva_algorithms/row_support.hpp"

namespace qxeva {

bool feeder_detect_voltage_drop(FeederCall const& call) {
    auto const& options = call.options().fault_analysis;
    ComponentPhase const phase =
        row_phase(call.required_mask, ComponentKind::kVoltage).value_or(ComponentPhase::kOther);
    double const voltage = rms_of(Measurements{call.components(), "F Vdrop alg1"}.row_voltage(phase));
    if (voltage >= options.LowVoltageThreshold * call.element.phase_voltage()) return conclude(call.title, "NO", false);
    msg_number_printf(kLowFaultVoltage, options.LowVoltageMsg, "{|Feeder|} %s, {|State|} %d, L%d: %.3f V",
                      call.element.name.c_str(), call.state + 1, phase_number(phase), voltage);
    return conclude(call.title, "YES", true);
}

bool feeder_detect_high_current(FeederCall const& call) {
    auto const& options = call.options().fault_analysis;
    ComponentPhase const phase = row_phase(call.required_mask, ComponentKind::kCurrent).value_or(ComponentPhase::kL1);
    double const current = rms_of(Measurements{call.components(), "F Ihigh alg1"}.row_current(phase));
    // Only a current strictly above the limit counts: with a threshold of 2 and a nominal 400 A,
    // 800 A still gives NO. A mask without a current phase falls back to L1.
    if (current <= options.HighCurrentThreshold * call.element.nominal_current) {
        return conclude(call.title, "NO", false);
    }
    msg_number_printf(kHighFaultCurrent, options.HighCurrentMsg, "{|Feeder|} %s, {|State|} %d, L%d: I=%.3f A",
                      call.element.name.c_str(), call.state + 1, phase_number(phase), current);
    return conclude(call.title, "YES", true);
}

}  // namespace qxeva
