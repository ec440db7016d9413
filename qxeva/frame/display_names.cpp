/*
 * Builds the short name of a measurement from its quantity and phase; the phase gives the symbol
 * that follows the letter or the marked name.
 */
#include "frame/display_names.hpp"

#include "frame/flag_set.hpp"

namespace qxeva {
namespace {

bool is_single_phase(MeasuredPhase phase) { return phase >= MeasuredPhase::kL1 && phase <= MeasuredPhase::kL3; }
bool is_phase_pair(MeasuredPhase phase) { return phase >= MeasuredPhase::kL1L2 && phase <= MeasuredPhase::kL3L1; }

std::string phase_symbol(MeasuredPhase phase) {
    if (is_single_phase(phase)) return display::kPhases[to_underlying(phase) - 1];
    // `kLoops` starts with three loops to ground, so `kL1L2`, value 4, takes index 3, "L1L2".
    if (is_phase_pair(phase)) return display::kLoops[to_underlying(phase) - 1];
    switch (phase) {
        case MeasuredPhase::kNeutral: return display::kNeutral;
        case MeasuredPhase::kEarth: return "e";
        case MeasuredPhase::kField: return "f";
        default: return {};
    }
}

}  // namespace

std::string make_measurement_name(MeasuredQuantity quantity, MeasuredPhase phase) {
    std::string const symbol = phase_symbol(phase);
    if (quantity == MeasuredQuantity::kNone) return phase == MeasuredPhase::kNotMeasured ? "" : "---";
    if (quantity == MeasuredQuantity::kVoltage) {
        // Without a symbol the name is "V" and for the field "Vf"; the others take "U", as in
        // "UN".
        return (symbol.empty() || phase == MeasuredPhase::kField ? 'V' : 'U') + symbol;
    }
    if (quantity == MeasuredQuantity::kCurrent) return is_phase_pair(phase) ? "I" : 'I' + symbol;
    if (quantity < MeasuredQuantity::kTorque || quantity > MeasuredQuantity::kApparentPower) return "??";
    // Only a single phase is added: torque of L1 gives "{|Torque|}L1", torque of L1L2 just
    // "{|Torque|}".
    return display::kQuantities[to_underlying(quantity)] + (is_single_phase(phase) ? symbol : "");
}

}  // namespace qxeva
