/*
 * Writes the plain text report: a head, the power system event, the fault locations and, if the
 * options ask for it, the session. report_text passes these writers to write_report_file as one
 * callback, which runs with the file open, and they append to the same TextWriter in turn. Phrases
 * between {| and |} are marked for translation. Without valid results the event and fault sections
 * shrink to a "No result" line, while the head and the session do not depend on validity.
 */
#include "elements/event_texts.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"
#include "frame/version.hpp"
#include "reports/display.hpp"
#include "reports/report_file.hpp"
#include "reports/reports.hpp"

namespace qxeva {
namespace {

/// "<lead>: <value>", unless the value is empty. A name in the value cannot begin a line of its own.
void write_if_any(TextWriter& out, char const* lead, std::string const& value) {
    if (!value.empty()) transl_fprintf(out, "%s: %s\n", lead, on_one_line(value).c_str());
}

void write_no_result(TextWriter& out) { transl_fprintf(out, "{|No result|}.\n\n"); }

void write_head(TextWriter& out, ReportContext const& context) {
    report_underlined_title(out, transl_text("EVENT DIAGNOSTIC REPORT"));
    transl_fprintf(out, "\n{|Common time reference|}: %s\n",
                   reference_time_text(context.analysis.preprocessed.primary_record_times).c_str());
    if (context.analysis.options.report_flags.observation_line) {
        transl_fprintf(out, "{|Observation starts at time offset %5.3f s and lasts %5.3f s.|}\n",
                       context.results.start_time, context.results.total_duration);
    }
    out.write("\n");
}

void write_event(TextWriter& out, EvaResults const& results) {
    // Returns before the title, so an invalid result leaves the line "No result" without a
    // heading.
    if (!results.valid) return write_no_result(out);
    report_underlined_title(out, transl_text("Power system event"));
    transl_fprintf(out, "{|Conclusion|}: %s\n", results.simplified_conclusion.c_str());
    // A note is written as it stands: it is translated already, and a format would cut a long one and its line end.
    for (std::string const& note : results.notes) out.write(transl_text("Note") + ": " + on_one_line(note) + "\n");
    transl_fprintf(out, "! {|Event|}: %s\n", results.conclusion.c_str());
    write_if_any(out, "! {|Station|}", results.focus_element.station.label);
    write_if_any(out, "! {|Element|}", results.focus_element.element_label);
    write_if_any(out, "! {|Line|}", results.focus_element.line.label);
    transl_fprintf(out, "  {|Weight|}: %2.0f%%\n", percent_of(results.focus));
    if (!results.state_details.front().empty()) transl_fprintf(out, "  {|Sequence|}:\n");
    for (auto const& details : results.state_details) {
        // A detail is reduced to one line to keep one bullet per entry; empty entries get none.
        if (!details.empty()) transl_fprintf(out, "  - %s\n", on_one_line(details).c_str());
    }
    out.write("\n");
    // kFault is masked out first, so a result that carries no other flag gets no flags section.
    if (FaultKind const kinds = results.flags & ~FaultKind::kFault; kinds != FaultKind::kNone) {
        transl_fprintf(out, "{|Sequence flags|}:\n%s\n\n", fault_kind_text(kinds).c_str());
    }
}

void write_location(TextWriter& out, FaultRecord const& fault) {
    FlResult const& location = fault.fl;
    // The reports' "Current" is that at the measurement point; this one is the current through the fault.
    if (location.fault_current >= 0) {
        // A negative current means that none is known. Amperes become kA: 2350 prints as 2.350 kA,
        // with a remark if the value was estimated from one end.
        transl_fprintf(out,
                       location.estimated ? "  {|Current through the fault|}: %5.3f kA ({|estimated from one end|})\n"
                                          : "  {|Current through the fault|}: %5.3f kA\n",
                       location.fault_current * kPerKilo);
    }
    // This begins a line that ends with the newline at the start of the quality format, so the
    // unit, station text and share in between must not bring line breaks of their own.
    transl_fprintf(out, "  {|Distance|}: %3.2f", location.distance);
    out.write(distance_unit_text(location) + on_one_line(from_station_text(fault)));
    if (location.line_length > 0) out.write(" (" + share_of_line_text(location) + ")");
    transl_fprintf(out, "\n  {|Quality of fault location|}: %1.0f%%\n", percent_of(location.quality));
    // Zero is a real resistance and is printed; a negative one is unknown.
    if (location.fault_resistance >= 0) {
        transl_fprintf(out, "  {|Fault resistance|}: %3.1f Ohm\n", location.fault_resistance);
    }
}

void write_fault(TextWriter& out, FaultRecord const& fault, int number) {
    transl_fprintf(out, "#%d%s\n", number, fault.main ? " ({|main fault result|})" : "");
    transl_fprintf(out, "  {|From t=%5.3f to %5.3f s (duration: %5.3f s)|}\n", fault.from, fault.to, fault.duration);
    write_if_any(out, "  {|Line|}", fault.element.line.label);
    write_if_any(out, "  {|Type|}", fault_type_name(fault.fault_type));
    if (fault.fl_valid) write_location(out, fault);
    write_if_any(out, "  {|Element|}", fault.element.element_label);
}

void write_faults(TextWriter& out, EvaResults const& results) {
    // An empty list counts as no result. A list with entries of which none is reportable still
    // gets the title, with nothing below it.
    if (!results.valid || results.faults.empty()) return write_no_result(out);
    report_underlined_title(out, transl_text("Fault location"));
    int written = 0;
    for (auto const& fault : results.faults) {
        // The number rises only for a fault that is written. If the first and third of three are
        // reportable, they appear as #1 and #2, and the trace below says 2 of 3.
        if (fault.fl_reportable) write_fault(out, fault, ++written);
    }
    QX_TRACE(2, "Output FL quality filter: %d of %zu fault records have been output in TEXT report\n", written,
             results.faults.size());
    out.write("\n");
}

void write_session(TextWriter& out, SessionFacts const& session) {
    report_underlined_title(out, transl_text("Diagnostic session"));
    transl_fprintf(out, "{|Report produced on %s at %s|}\n", session.date_text.c_str(), session.time_text.c_str());
    transl_fprintf(out, "{|Computer|}: %s - {|Session number|}: %d\n", session.machine_name.c_str(), session.number);
    transl_fprintf(out, "{|Program|}: %s\n{|Product number|}: %s\n\n", kReportingProgram, version());
}

}  // namespace

Status report_text(ReportContext const& context) {
    return write_report_file(context.files.text.path, [&](TextWriter& out) {
        write_head(out, context);
        write_event(out, context.results);
        write_faults(out, context.results);
        if (context.analysis.options.report_flags.session_section) write_session(out, context.session);
    });
}

}  // namespace qxeva
