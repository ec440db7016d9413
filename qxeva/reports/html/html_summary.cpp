/*
 * Builds the summary page of the HTML report as a series of two-column tables and a footer,
 * written in order to one TextWriter. html_summary checks that the results are valid, then writes
 * the conclusion, the sequence of events and a table for each fault that has something to report;
 * the footer follows in either case. The tables are opened with html_begin_table, filled through
 * row and its variants, and closed with kEndTable, so a table writer must keep that order.
 * Negative currents, durations and resistances mean that no value is known, while zero is printed.
 */
#include <algorithm>

#include "frame/strings.hpp"
#include "frame/translation.hpp"
#include "frame/version.hpp"
#include "reports/display.hpp"
#include "reports/html/html_pages.hpp"

namespace qxeva {
namespace {

// The two slots take the label first and then the value, the order in which row passes them. A
// further row style has to keep it.
constexpr char const* kBoldRow = "<tr><td>%s</td><td><b>%s</b></td></tr>\n";
constexpr char const* kPlainRow = "<tr><td>%s</td><td>%s</td></tr>\n";
constexpr char const* kSmallRow = "<tr><td><small>%s</small></td><td><small>%s</small></td></tr>\n";
constexpr char const* kEndTable = "</TABLE><BR>\n\n";

/// The label is marked for translation. The value is a text or markup.
template <class Value>
void row(TextWriter& out, char const* format, std::string_view label, Value const& value) {
    html_fprintf(out, format, transl_expand(label), value);
}

// An empty text drops the whole row, so the table shows no label without a value.
void row_if_any(TextWriter& out, char const* format, std::string_view label, std::string const& value) {
    if (!value.empty()) row(out, format, label, value);
}

// The percentage is formatted to a finished text first, because the row format has just a text
// slot for it. The doubled sign prints one percent sign.
void percent_row(TextWriter& out, char const* label, float share) {
    row(out, kSmallRow, label, str_printf("%3.1f%%", percent_of(share)));
}

// Shared by the sequence table, which passes kBoldRow for the line, and the fault tables, which
// pass kPlainRow. The remaining rows look alike in both.
void write_place(TextWriter& out, LocatedElement const& element, char const* line_format) {
    row_if_any(out, kBoldRow, "{|Station|}", element.station.label);
    row_if_any(out, kPlainRow, "{|Bay|}", element.bay.label);
    if (element.is_set()) {
        row_if_any(out, kBoldRow, transl_text(object_type_name(element.object_type)), element.element_label);
    }
    row_if_any(out, line_format, "{|Line|}", element.line.label);
    row_if_any(out, kSmallRow, "{|Network|}", element.network.label);
    row_if_any(out, kSmallRow, "{|Voltage level|}", element.voltage_level);
}

void write_conclusion(TextWriter& out, EvaResults const& results) {
    html_begin_table(out, "{|Conclusion|}");
    row(out, kBoldRow, "{|Important|}",
        transl_expand(has_any(results.flags, FaultKind::kImportant) ? "{|Yes|}" : "{|No|}"));
    row(out, kBoldRow, "{|Simplified conclusion|}", results.simplified_conclusion);
    row(out, kBoldRow, "{|Conclusion|}", results.element_conclusion);
    row(out, kBoldRow, "{|Focus on...|}", results.focus_text);
    for (std::string const& note : results.notes) row(out, kPlainRow, "{|Note|}", note);
    out.write(kEndTable);
}

void write_sequence(TextWriter& out, EvaResults const& results) {
    LocatedElement const& element = results.focus_element;
    html_begin_table(out, "{|Sequence of events|}");
    row(out, kPlainRow, "{|Sequence|}", results.conclusion);
    percent_row(out, "{|Importance|}", results.a_priori_importance);
    percent_row(out, "{|Quality|}", results.likelihood);
    percent_row(out, "{|Weight|}", results.focus);
    row_if_any(out, kSmallRow, "{|Region|}", element.region.label);
    row_if_any(out, kSmallRow, "{|Spot|}", element.spot.label);
    row_if_any(out, kSmallRow, "{|Operator|}", element.network_operator.label);
    row_if_any(out, kSmallRow, "{|Owner|}", element.owner.label);
    write_place(out, element, kBoldRow);
    out.write(kEndTable);
}

// Joins up to three currents in one cell, with a line break before the second and third. A fault
// without a reportable location stops after the current at the measurement point, and the remote
// end needs costs_valid as well.
Markup currents_of(FaultRecord const& fault) {
    Markup cell;
    if (fault.local_current >= 0) {
        cell += html_format("%s", format_current_at_measurement(fault.local_current, fault.local_loop));
    }
    if (!fault.fl_reportable) return cell;
    FlResult const& location = fault.fl;
    if (location.fault_current >= 0) {
        cell += html_format("<br>%s", format_current_through_fault(location.fault_current, location.estimated));
    }
    if (location.costs_valid && location.remote_current >= 0) {
        cell += html_format("<br>%s", format_current_at_remote_end(location.remote_current, location.remote_loop));
    }
    return cell;
}

void write_location(TextWriter& out, FaultRecord const& fault) {
    FlResult const& location = fault.fl;
    // The distance, its unit, the station text and the share of the line form one cell. The share
    // needs a line length above zero.
    Markup distance =
        html_format("<b>%3.2f</b>%s%s", location.distance, distance_unit_text(location), from_station_text(fault));
    if (location.line_length > 0) distance += html_format("<BR>%s", share_of_line_text(location));
    row(out, kPlainRow, "{|Distance|}", distance);
    row(out, kSmallRow, "{|Quality of fault location|}", str_printf("%1.0f%%", percent_of(location.quality)));
    if (location.fault_resistance >= 0) {
        row(out, kPlainRow, "{|Fault resistance|}", str_printf("%3.1f Ohm", location.fault_resistance));
    }
}

/// "L1,L3".
std::string phase_list(ChannelMask phases) {
    std::string list;
    for (auto const phase : kPhases) {
        if (has_any(phases, current_bit(phase))) {
            // The comma depends on what is already in the list: for L1 and L3 the first match adds
            // "L1", L2 is skipped, and the next match adds ",L3".
            list += (list.empty() ? "" : ",") + phase_bits_text(current_bit(phase));
        }
    }
    return list;
}

void write_fault(TextWriter& out, FaultRecord const& fault, int number, std::ptrdiff_t count) {
    // The number counts the printed faults and count is their total, so the second of three reads
    // "#2/3".
    html_begin_table(out, str_printf("{|Fault measurement|} #%d/%td", number, count).c_str());
    percent_row(out, "{|Weight|}", fault.weight);
    if (fault.duration >= 0) row(out, kPlainRow, "{|Duration|}", fault_duration_text(fault));
    row_if_any(out, kBoldRow, "{|Type|}", fault_type_name(fault.fault_type));
    row(out, kPlainRow, "{|Current|}", currents_of(fault));
    if (fault.fl_reportable) write_location(out, fault);
    if (fault.ovc_reportable) row(out, kBoldRow, "{|Overcurrent|}", phase_list(fault.ovc_phases));
    write_place(out, fault.element, kPlainRow);
    out.write(kEndTable);
}

void write_footer(TextWriter& out, SessionFacts const& session) {
    auto const line = [&out](std::string const& text) { html_fprintf(out, "<small>%s</small><br>\n", text); };
    out.write("<P>");
    line(transl_sprintf("{|Report produced on %s at %s|}", session.date_text.c_str(), session.time_text.c_str()));
    if (session.test_mode) line(transl_text("TEST MODE"));
    line(transl_sprintf("{|Computer|}: %s - {|Session number|}: %d", session.machine_name.c_str(), session.number));
    line(transl_sprintf("{|Program|}: %s - {|Product number|}: %s, {|compiled on|} %s", kReportingProgram, version(),
                        build_date()));
    out.write("</P>\n");
}

}  // namespace

void html_summary(TextWriter& out, ReportContext const& context) {
    if (EvaResults const& results = context.results; results.valid) {
        write_conclusion(out, results);
        write_sequence(out, results);
        // Uses the same test as the loop below, so that number ends at count. With four faults of
        // which three pass, the tables read #1/3, #2/3 and #3/3.
        auto const count = std::ranges::count_if(results.faults, has_anything_to_report);
        int number = 0;
        for (auto const& fault : results.faults) {
            if (has_anything_to_report(fault)) write_fault(out, fault, ++number, count);
        }
    }
    write_footer(out, context.session);
}

}  // namespace qxeva
