/*
 * Writes a line and its phasors to the trace as MATLAB statements. The transformation matrix, the
 * feeders, the sections and the rotation angle come first. Then each period with phasors of both
 * ends is written twice, first as measured and then with the receiving end turned by delta.
 * Explanations stand behind percent signs, which MATLAB reads as comments.
 */
#include "fault_location/matlab_transcript.hpp"

#include "fault_location/phasor_trace.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"

namespace qxeva {
namespace {

// A space as separator makes a matrix row, a semicolon a column. An element itself must hold no
// space, since MATLAB could take it for two elements. 1 - 2j is written as 1+j*-2, which MATLAB
// accepts.
std::string list_of(CVec3 const& v, char separator) {
    return str_printf("%lg+j*%lg%c%lg+j*%lg%c%lg+j*%lg", v[0].re, v[0].im, separator, v[1].re, v[1].im, separator,
                      v[2].re, v[2].im);
}

void trace_matrix(char const* name, CMat3 const& m) {
    trace_printf(true, "%s=[%s;%s;%s];\n", name, list_of(m[0], ' ').c_str(), list_of(m[1], ' ').c_str(),
                 list_of(m[2], ' ').c_str());
}

/// A line break in a label would turn the rest of it into code.
void trace_feeder(char const* role, EvaFeeder const& feeder) {
    PsdNode const& node = *feeder.psd_feeder->node;
    trace_printf(true, "%%%s feeder: %s / %s\n", role, on_one_line(label_of(node.station)).c_str(),
                 on_one_line(node.label).c_str());
}

void trace_section(std::size_t number, FlengSection const& section) {
    trace_printf(true, "%%Parameters of section #%zu:\nsection_type=%d;\n", number, static_cast<int>(section.type));
    // The impedances, admittances and propagation data belong to a line; another element ends
    // after its type.
    if (!section.is_line()) return;
    trace_printf(true, "section_length=%lg;\n", section.length);
    trace_matrix("zm", section.z_modal);
    trace_matrix("ym", section.y_modal);
    trace_printf(true, "Zc=[%s];\nGamma=[%s];\n", list_of(section.zc, ';').c_str(),
                 list_of(section.gamma, ';').c_str());
}

void trace_vector(std::string const& name, char const* meaning, CVec3 const& phasors) {
    trace_printf(true, "%s=zeros(3,1); %%%s\n", name.c_str(), meaning);
    for (std::size_t k = 0; k < 3; ++k) {
        Complex const z = in_kilo_rms(phasors[k]);
        // MATLAB counts elements from 1, hence k + 1. The comment behind each statement repeats
        // the value as modulus and angle; \260 is the degree sign in Latin-1.
        trace_printf(true, "%s(%zu)=%lg+j*%lg; %%%s%c = %9.5lf /_ %9.4lf\260\n", name.c_str(), k + 1, z.re, z.im,
                     name.c_str(), "ABC"[k], z.abs(), degrees_of(z));
    }
}

void trace_phasors(LineModel const& line, Period period, bool synchronised, double delta) {
    bool const before = period == kPrefaultPeriod;
    trace_printf(true, "%%Phasors %s fault, %s:\n", before ? "before" : "during",
                 synchronised ? "synchronized" : "asynchronous");
    std::string const suffix = std::string{before ? "bf" : "df"} + (synchronised ? "_sync" : "");
    LineState const& sending = line.phasors(kSendingEnd, period);
    // The sending end is the reference and keeps its angles in both versions. Without
    // synchronisation the factor is polar(1, 0) = 1, which leaves the receiving end as measured.
    LineState const receiving = Complex::polar(1.0, synchronised ? delta : 0.0) * line.phasors(kReceivingEnd, period);
    trace_vector("VS" + suffix, "Sending-end phase voltages [kV]", sending.v);
    trace_vector("VR" + suffix, "Receiving-end phase voltages [kV]", receiving.v);
    trace_vector("IS" + suffix, "Sending-end phase currents [kA]", sending.i);
    trace_vector("IR" + suffix, "Receiving-end phase currents [kA]", receiving.i);
}

}  // namespace

void trace_two_ended_transcript(LocatedLine const& located, LineModel const& line, double delta) {
    // State and feeder are counted from 1. The pointer difference is the feeder's index only
    // because located.local is an element of located.feeders.
    trace_printf(true, "--Begin of MATLAB M-file transcript for state %d, feeder %td--\n",
                 located.states[kFaultPeriod] + 1, &located.local - located.feeders.data() + 1);
    // trace_text takes its text as it stands, so a percent sign is written once here, but twice in
    // the formats of trace_printf.
    trace_text(true,
               "T_ph_to_sym=1/3*[1 1 1; 1 exp(i*2*pi/3) exp(-i*2*pi/3);1 exp(-i*2*pi/3) exp(i*2*pi/3)]; "
               "% Transformation matrix from phase components to symmetrical components\n");
    trace_feeder("Sending", located.local);
    // The remote feeder is dereferenced without a test, so a caller must have one.
    trace_feeder("Receiving", *located.remote);
    trace_printf(true, "nb_sections=%zu; %%Number of line sections\n", line.sections.size());
    for (std::size_t s = 0; s < line.sections.size(); ++s) trace_section(s + 1, line.sections[s]);
    trace_printf(true, "delta=%lg; %%Rotation angle to be applied to original receiving-end phasors [rad]\n", delta);
    for (Period const period : kPeriods) {
        if (!line.has_both_ends(period)) continue;
        for (bool const synchronised : {false, true}) trace_phasors(line, period, synchronised, delta);
    }
    trace_text(true, "\n%End\n--End of MATLAB M-file transcript--\n");
}

}  // namespace qxeva
