/*
 * Formats phasors and location results for the trace. Peak values are brought to kV or kA RMS in
 * one place, and tables take their frame from the stars in their heading. The source model is also
 * calculated here, from the change that the fault causes in an end's voltages and currents.
 */
#include "fault_location/phasor_trace.hpp"

#include "elements/components.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"

namespace qxeva {

// A peak value of 141421 V becomes 100 kV.
Complex in_kilo_rms(Complex const& peak) { return peak * (kPeakToRms * 0.001); }

std::string phasor_cells(Complex const& peak) {
    return str_printf("* %9.5lf * %9.4lf\260 ", in_kilo_rms(peak).abs(), degrees_of(peak));
}

void trace_stars(std::size_t indent, std::size_t width) {
    trace_text(true, std::string(indent, ' ') + std::string(width - indent, '*') + "\n");
}

void trace_table_head(std::string_view heading) {
    // The first and the last star set the frame, so the heading needs at least one, as well as its
    // own line break. Two spaces before a first star and a last star in column 8, counted from 0,
    // give an indent of 2 and a width of 9.
    std::size_t const indent = heading.find('*');
    std::size_t const width = heading.rfind('*') + 1;
    trace_stars(indent, width);
    trace_text(true, heading);
    trace_stars(indent, width);
    trace_text(true, std::string(indent, ' ') + "* Amplitude *  Phase     * Amplitude *  Phase     *\n");
    trace_stars(0, width);
}

void trace_phasor_table(char const* heading, LineState const& left, LineState const& right) {
    // A row has 3 characters in front, two phasors of 25 each and a closing star: 3 + 50 + 1 = 54.
    // A change to phasor_cells must be followed here.
    constexpr std::size_t kWidth = 54;
    auto const rows = [](char quantity, CVec3 const& first, CVec3 const& second) {
        for (std::size_t k = 0; k < 3; ++k) {
            trace_printf(true, "*%c%c%s%s*\n", quantity, "ABC"[k], phasor_cells(first[k]).c_str(),
                         phasor_cells(second[k]).c_str());
        }
        trace_stars(0, kWidth);
    };
    trace_table_head(heading);
    rows('V', left.v, right.v);
    rows('I', left.i, right.i);
    trace_text(true, "Units: kV and kA effective\n");
}

void trace_residual_moduli(std::string_view label, std::span<double const> parts) {
    trace_text(true, label);
    // Real and imaginary parts alternate: {3, 4, 0, 1} prints 5.00 and 1.00. A last value without
    // a partner is passed over.
    for (std::size_t k = 0; k + 1 < parts.size(); k += 2)
        trace_printf(true, "%4.2lf ", Complex(parts[k], parts[k + 1]).abs());
    trace_text(true, "\n");
}

void trace_thevenin_source(LineEnd end, LineState const& operating_point, LineState const& change, double delta,
                           double nominal_voltage) {
    constexpr double kSmallestCurrentChange = 100.0;
    char const letter = end == kSendingEnd ? 'S' : 'R';
    trace_printf(true, "Estimated Th\351venin model of the %s-end source:\n",
                 end == kSendingEnd ? "sending" : "receiving");

    LineState const state{to_sequence(operating_point.v), to_sequence(operating_point.i)};
    LineState const step{to_sequence(change.v), to_sequence(change.i)};
    for (std::size_t s = 0; s < 3; ++s) {
        // This also keeps a zero out of the division below.
        if (step.i[s].abs() <= kSmallestCurrentChange) continue;
        // The source obeys v = e - z i with an e that the fault leaves alone, hence dv = -z di. A
        // change of -1000 V with 200 A gives 5 Ohm, and e then follows from any one state.
        Complex const z = -step.v[s] / step.i[s];
        Complex const e = cplx_rotate(state.v[s] + z * state.i[s], delta);
        trace_printf(true, "%-30s", str_printf("  Z%c%zu=%lg | %4.2lf\260", letter, s, z.abs(), degrees_of(z)).c_str());
        // e is the peak of a phase voltage; dividing by the root of 2 and multiplying by that of 3
        // makes it comparable with the nominal phase-to-phase voltage.
        trace_printf(true, "  E%c%zu=%3.1lf (%4.2lf pu) | %4.2lf\260\n", letter, s, e.abs(),
                     e.abs() / kSqrt2 / nominal_voltage * kSqrt3, degrees_of(e));
    }
}

void trace_fault_position(double distance, double total_length) {
    // A line without length gives 0 percent here, and so 100 percent from the receiving end,
    // instead of a division by zero.
    double const percent = total_length > 0.0 ? 100.0 * distance / total_length : 0.0;
    trace_printf(true, "FaultPosition=%8.3lf km from sending end   (%4.2lf%% of %lg km)\n", distance, percent,
                 total_length);
    trace_printf(true, "              %8.3lf km from receiving end (%4.2lf%% of %lg km)\n", total_length - distance,
                 100.0 - percent, total_length);
}

}  // namespace qxeva
