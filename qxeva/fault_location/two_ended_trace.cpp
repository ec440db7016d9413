/*
 * Writes the locator's longer trace passages: the input phasors and sources, the hypothesis under
 * test and the best solution with its fault point. Nothing here checks the trace level, so callers
 * must do so first. The section states printed are those the line has at the time of the call, not
 * those stored in a solution.
 */
#include "fault_location/two_ended_trace.hpp"

#include "fault_location/costs.hpp"
#include "fault_location/phasor_trace.hpp"

namespace qxeva {
namespace {

void tefl_print_end_phasors(LineModel const& line, Period period, Synchronisation const& sync) {
    char const* const name = period == kPrefaultPeriod ? "Prefault" : "Fault";
    // The two conditions exclude each other, so just one of these headings is printed.
    trace_printf(sync.found, "%s phasors (pre-synchronized with delta=%lg):\n", name, sync.delta);
    trace_printf(!sync.found, "%s phasors (asynchronous):\n", name);
    trace_phasor_table("   * Sending end            * Receiving end          *\n", line.phasors(kSendingEnd, period),
                       Complex::polar(1.0, sync.delta) * line.phasors(kReceivingEnd, period));
}

void tefl_print_fault_point(LineState const& fault, CVec3 const& residuals) {
    constexpr std::size_t kIndent = 3;
    constexpr std::size_t kWidth = 57;
    // The upper rows hold two tables side by side. The currents fill the left one only, hence the
    // shorter closing row of stars.
    constexpr std::size_t kWidthOfCurrents = 29;
    trace_stars(kIndent, kWidth);
    trace_text(true, "   * At the fault point     *  * Residual equ. errors   *\n");
    trace_stars(kIndent, kWidth);
    trace_text(true, "   * Amplitude *  Phase     *  * Amplitude *  Phase     *\n");
    trace_stars(0, kWidth);
    for (std::size_t k = 0; k < 3; ++k) {
        // Voltages carry phase letters but residuals the index 0 to 2, because the residuals are
        // modes, not phases: row 0 pairs phase A with the earth mode.
        trace_printf(true, "*V%c%s**%zu%s*\n", "ABC"[k], phasor_cells(fault.v[k]).c_str(), k,
                     phasor_cells(residuals[k]).c_str());
    }
    trace_stars(0, kWidth);
    for (std::size_t k = 0; k < 3; ++k) trace_printf(true, "*I%c%s*\n", "ABC"[k], phasor_cells(fault.i[k]).c_str());
    trace_stars(0, kWidthOfCurrents);
    trace_text(true, "Units: kV and kA effective\n");
}

}  // namespace

void trace_tefl_input(LineModel const& line, Synchronisation const& sync, bool superimposed) {
    // Prefault phasors are listed only if the fit uses them, whereas the sources below are traced
    // whenever both ends have prefault data.
    if (superimposed) tefl_print_end_phasors(line, kPrefaultPeriod, sync);
    tefl_print_end_phasors(line, kFaultPeriod, sync);
    if (!line.has_both_ends(kPrefaultPeriod)) return;
    for (LineEnd const end : kLineEnds) {
        // The sending end is the angle reference, so only the receiving end is given a rotation.
        trace_thevenin_source(end, line.phasors(end, kFaultPeriod), line.superimposed(end).phasors,
                              end == kReceivingEnd ? sync.delta : 0.0, line.nominal_voltage);
    }
}

void trace_tefl_case(char const* key, int number, LineModel const& line) {
    trace_printf(true, "%s=#%d\nSendingEndCT=%s\nReceivingEndCT=%s\nStatusOfSections=%s\n", key, number,
                 ct_orientation_name(line.ct_orientation[kSendingEnd]),
                 ct_orientation_name(line.ct_orientation[kReceivingEnd]), section_states_text(line.sections).c_str());
}

void trace_tefl_section(LineModel const& line, FaultPosition position) {
    trace_printf(true, "FaultedSectionNumber=%zu%s\n", position.section + 1, side_text(line.sections, position));
}

// The line must already hold the section states of `best`, since the case, side and distance are
// read from it.
void trace_tefl_best(LineModel const& line, TeflSolution const& best, bool delta_was_fitted,
                     FaultedConductors const& conductors) {
    trace_tefl_case("BestSolutionNumber", best.number, line);
    trace_tefl_section(line, best.position);
    trace_printf(true, "x_rel=%lg\n", best.position.x);
    trace_printf(delta_was_fitted, "Delta=%lg\n", best.delta);
    trace_printf(true, "K=%lg V2 (%3.1lf dB)\nEE= ", best.cost, best.cost_db);
    // Joins the six real residuals back into three complex modes. If the earth mode was not used,
    // the first prints as 0.000.
    CVec3 const residuals = complex_triple(best.residuals);
    for (Complex const& residual : residuals) trace_printf(true, "%5.3lf ", in_kilo_rms(residual).abs());
    trace_text(true, " kV eff\n");
    trace_fault_position(line.distance_to(best.position.section, best.position.x), line.total_length());
    tefl_print_fault_point(best.fault, residuals);
    print_fault_type(conductors, false);
}

}  // namespace qxeva
