/*
 * Writes the phasors of a loop and the line data of its feeder to the trace as MATLAB statements.
 * Both entry points write a heading, then the phasors under fixed variable names, then the line
 * data. The line data must come last, because its final text also closes the transcript.
 */
#include "eva_algorithms/location_transcript.hpp"

#include "eva_algorithms/path_sections.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"

// Labels are put on one line: after a line break, the rest of a label would be code.

namespace qxeva {
namespace {

void trace_heading(FeederCall const& call, char const* subject) {
    // A feeder without a `psd_feeder` gets an empty station name.
    PsdFeeder const* feeder = call.element.psd_feeder;
    trace_printf(true, "--Begin of MATLAB M-file transcript for %sstate %d, station %s, feeder %s--\n", subject,
                 call.state + 1, on_one_line(feeder ? label_of(feeder->node->station) : "").c_str(),
                 on_one_line(call.element.name).c_str());
}

void trace_phasor(char const* name, Complex phasor) {
    // A real part of 141.4 A peak is written as 100. A negative imaginary part gives a form such
    // as 3+j*-4, which MATLAB accepts.
    trace_printf(true, "%s=%g+j*%g;\n", name, phasor.re * kPeakToRms, phasor.im * kPeakToRms);
}

void trace_line_data(FeederCall const& call) {
    trace_printf(true, "\nfrequency=%g\nomega=2*frequency*pi;\n\n", call.system_state().mean_frequency());
    trace_text(true, "%Line data:\n%Length r1 l1 c1 r0 l0 c0 type transform\nLINE_DATA=...\n");
    auto const sections = path_sections(call.context.psd, call.element);
    for (PathSection const& row : sections) {
        PsdLineSection const& s = *row.section;
        // The first and last rows are recognised by their address, so `row` has to stay a
        // reference. A single section is both and gets both brackets.
        bool const last = &row == &sections.back();
        trace_printf(true, "%c%g %g %g %g %g %g %g %d %d", &row == &sections.front() ? '[' : ' ', s.length, s.r1, s.l1,
                     s.c1, s.r0, s.l0, s.c0, s.branch->branch_subtype, to_underlying(s.modal_transformation));
        // The label follows a %, as a MATLAB comment, so the semicolon and the closing bracket
        // have to come before it.
        trace_text(true, (last ? "]; %" : "; %") + on_one_line(s.branch->label) + (last ? "\n\n" : "\n"));
    }
    trace_text(true, "sz=size(LINE_DATA);\nnb_sections=sz(1);\n\n--End of MATLAB M-file transcript--\n");
}

}  // namespace

void trace_earth_loop_transcript(FeederCall const& call, Complex voltage, Complex current, Complex neutral_current) {
    trace_heading(call, "eva_fault_location_LG_loop - ");
    trace_text(true, "%Loop voltage and currents:\n");
    trace_phasor("UL", voltage);
    trace_phasor("IL", current);
    trace_phasor("IE", neutral_current);
    trace_line_data(call);
}

void trace_phase_loop_transcript(FeederCall const& call, Complex va, Complex vb, Complex ia, Complex ib) {
    trace_heading(call, "");
    trace_text(true, "%Loop voltages and currents:\n");
    trace_phasor("UL_a", va);
    trace_phasor("UL_b", vb);
    trace_phasor("IL_a", ia);
    trace_phasor("IL_b", ib);
    trace_line_data(call);
}

}  // namespace qxeva
