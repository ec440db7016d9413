/*
 * Writes a Matlab script that sets up a zeroed matrix and fills it with one assignment per
 * reported phasor. report_matlab walks the substations, their feeders and the feeders' states and
 * hands out the indexes, while matlab_component_measurements filters the components and prints
 * them.
 */
#include "reports/display.hpp"
#include "reports/measurement.hpp"
#include "reports/report_file.hpp"
#include "reports/reports.hpp"

namespace qxeva {
namespace {

/// L1, L2, L3, L1-L2, L2-L3, L3-L1, neutral. There are no currents between phases.
unsigned column_of(Component const& component) {
    bool const is_neutral_current = component.kind == ComponentKind::kCurrent && component.phase > ComponentPhase::kL3;
    return to_underlying(is_neutral_current ? ComponentPhase::kNeutral : component.phase);
}

void matlab_component_measurements(TextWriter& out, FeederState const& state, int feeder_number, int state_number,
                                   NominalValues nominal) {
    for (auto const& component : state.components.components) {
        // is_reported also lets RMS values through; they are no phasors and are dropped here.
        if (!is_reported(component) || component.type != ComponentType::kPhasor) continue;
        Complex const phasor = reported_phasor(component);
        // A negative imaginary part needs no special case: 1 and -2 print as 1+i*-2, which Matlab
        // accepts. The text after the percent sign is a Matlab comment.
        out.printf("Meas(%d,%d,%u,%u)=%g+i*%g; %%%s\n", feeder_number, state_number, to_underlying(component.kind),
                   column_of(component), phasor.re, phasor.im, measurement_text(component, nominal).c_str());
    }
}

}  // namespace

Status report_matlab(ReportContext const& context) {
    return write_report_file(context.files.matlab.path, [&](TextWriter& out) {
        out.write(
            "T_ph_to_sym=1/3*[1 1 1; 1 exp(i*2*pi/3) exp(-i*2*pi/3);1 exp(-i*2*pi/3) exp(i*2*pi/3)]; "
            "% Transformation matrix from phase components to symmetrical components\n");
        out.printf("Meas=zeros(%zu,%d,2,7); %% Dimensions of measurements matrix (feeders,states,VorI,phases)\n",
                   context.elements.feeders.size(), context.analysis.state_count());
        // Runs on across substations, so two of them with two and three feeders get 1 to 5. Matlab
        // indexes start at 1, hence the increment before use.
        int feeder_number = 0;
        for (auto const& substation : context.elements.substations) {
            for (auto const* feeder : substation.feeders) {
                ++feeder_number;
                NominalValues const nominal{feeder->nominal_voltage * kPerKilo, feeder->nominal_current};
                int state_number = 0;
                for (auto const& state : feeder->states) {
                    matlab_component_measurements(out, state, feeder_number, ++state_number, nominal);
                }
            }
        }
    });
}

}  // namespace qxeva
