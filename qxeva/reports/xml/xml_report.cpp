/*
 * Writes the XML report of a session and, once that has succeeded, enters it in the event
 * directory. write_document sets the order of the blocks: the source, the input records, the event
 * analysis and the remaining monitoring facts. Tags are opened and closed by hand around the
 * calls, so moving a call can move its output into another element. The stations, the event and
 * the drawings come from the functions of xml_blocks.hpp, which write into the same TextWriter.
 */
#include "frame/markup.hpp"
#include "frame/strings.hpp"
#include "frame/version.hpp"
#include "platform/clock.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "reports/display.hpp"
#include "reports/reports.hpp"
#include "reports/xml/event_directory.hpp"
#include "reports/xml/xml_blocks.hpp"

namespace qxeva {
namespace {

void write_source(TextWriter& out, SessionFacts const& session) {
    constexpr std::size_t kLongestUserName = 15;
    std::string const user = platform::user_name();
    html_fprintf(
        out,
        "<GENERAL>\n<UNITS System=\"METRIC\" LineLength=\"km\" Voltage=\"kV\" Current=\"A\" FaultCurrent=\"kA\"/>\n"
        "<ENVIRONMENT Language=\"%s\" />\n</GENERAL>\n",
        session.language);
    html_fprintf(out, "<SOURCE>\n<PROGRAM Name=\"%s\" ProductNumber=\"%s\" Version=\"%s\" Date=\"%s\"/>\n",
                 kReportingProgram, version(), version(), build_date());
    html_fprintf(
        out,
        "<INSTANCE>\n<COMPUTER Type=\"PC\" OperatingSystem=\"\" Name=\"%s\"/>\n<USER Name=\"%s\"/>\n</INSTANCE>\n"
        "</SOURCE>\n",
        session.machine_name, user.size() <= kLongestUserName ? user : "");
}

void write_input_data(TextWriter& out, RecordQueue const& queue) {
    out.write("\n<INPUT_DATA>\n");
    for (auto const& record : queue) {
        // Only records whose source_id is 0 are listed; the others are passed over without a trace
        // in the report.
        if (record.source_id != 0) continue;
        // The record keeps its flags in another type, and the cast lets has_any test them against
        // the same values as the flags of the event.
        auto const flags = static_cast<FaultKind>(record.record_flags);
        html_fprintf(out,
                     "<DISTURBANCE_RECORD DeviceName=\"%s\" TalvenRecordUID=\"%s\" Overcurrent=\"%d\" Overload=\"%d\" "
                     "FaultLocation=\"%d\" Important=\"%d\" />\n",
                     // A host may name its records in UTF-8, as their files; the report's text is converted once.
                     name_of(record.device), name_as_text(record.record_uid), has_any(flags, FaultKind::kOvercurrent),
                     has_any(flags, FaultKind::kOverload), has_any(flags, FaultKind::kFaultLocation),
                     has_any(flags, FaultKind::kImportant));
    }
    out.write("</INPUT_DATA>\n");
}

// The result goes into a tag through %s, so its quotes have to arrive there as they are. std::tm
// counts years from 1900 and months from 0, which is why these two pass through helpers and the
// other fields do not.
Markup calendar_attributes(std::tm const& time, int milliseconds) {
    return html_format(
        R"(Year="%04d" Month="%02d" Day="%02d" Hour="%02d" Minute="%02d" Second="%02d" Millisecond="%03d")",
        year_of(time), month_of(time), time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec, milliseconds);
}

void write_session(TextWriter& out, SessionFacts const& session) {
    std::tm const start = platform::local_time(session.start_time);
    // The start is known to the second, so the milliseconds are a fixed 0 both in the attributes
    // and in the UID, where 9:05:02 reads as "090502.000".
    html_fprintf(out, "<SESSION Number=\"%d\" %s UID=\"QX|%s|%04d%02d%02d|%02d%02d%02d.000\"/>\n", session.number,
                 calendar_attributes(start, 0), session.machine_name, year_of(start), month_of(start), start.tm_mday,
                 start.tm_hour, start.tm_min, start.tm_sec);
}

void write_time(TextWriter& out, Preprocessed const& preprocessed) {
    constexpr int kUsPerMs = 1000;
    RecordStart const& reference = preprocessed.primary_record_times;
    // The microseconds are split over two attributes: 123456 gives Millisecond 123 and Microsecond
    // 456, so a reader has to add them up.
    html_fprintf(out, "<TIME>\n<REFERENCE_TIME %s Microsecond=\"%03d\"/>\n<SEGMENTS Count=\"%d\">\n",
                 calendar_attributes(reference.start, reference.start_us / kUsPerMs), reference.start_us % kUsPerMs,
                 preprocessed.system_states.size());
    // Numbers start at 1 and follow the order of system_states. write_measurements counts the same
    // list in the same way, so a segment has the same number under TIME and under FREQUENCY.
    int number = 0;
    for (auto const& state : preprocessed.system_states) {
        out.printf(
            "<SEGMENT Number=\"%d\" Duration=\"%6.4f\" InitialRelativeTime=\"%6.4f\" FinalRelativeTime=\"%6.4f\" />\n",
            ++number, state.duration(), state.t1, state.t2);
    }
    out.write("</SEGMENTS>\n</TIME>\n");
}

void write_measurements(TextWriter& out, ReportContext const& context) {
    out.write("<MEASUREMENTS>\n<FREQUENCY>\n");
    int number = 0;
    for (auto const& state : context.analysis.preprocessed.system_states) {
        out.printf("<SEGMENT Number=\"%d\" Duration=\"%6.4f\" InitialFrequency=\"%6.4f\" FinalFrequency=\"%6.4f\" />\n",
                   ++number, state.duration(), state.f1, state.f2);
    }
    out.write("</FREQUENCY>\n");
    xml_station_measurements(out, context.elements);
    out.write("</MEASUREMENTS>\n");
}

/// Empty when there is no HTML report.
std::string html_page(ReportFiles const& files, char const* suffix) {
    // Without this test the suffix alone would look like a file name, and name_file could no
    // longer drop the entry.
    return files.html.name.empty() ? "" : files.html.name + suffix;
}

void write_output_files(TextWriter& out, ReportContext const& context) {
    auto const name_file = [&out](char const* tag, std::string const& name) {
        // An output that was not produced has an empty name and gets no tag at all.
        if (!name.empty()) html_fprintf(out, "<%s Name=\"%s\"/>\n", tag, name);
    };
    out.write("<OUTPUT_FILES>\n");
    name_file("SESSION_TRACE", platform::file_name(context.session.trace_path));
    name_file("SESSION_MESSAGES", platform::file_name(context.session.journal_path));
    name_file("ASCII_REPORT", context.files.text.name);
    name_file("HTML_REPORT", html_page(context.files, "_home.html"));
    out.write("</OUTPUT_FILES>\n");
}

/// The monitoring facts that belong to the event, or all the others. Nothing when there are no facts at all.
void write_facts(TextWriter& out, ReportContext const& context, bool of_event) {
    // Needed for the call in write_document, which is made even when there are no facts and then
    // leaves MESSAGE_LISTS empty.
    if (context.facts.empty()) return;
    // Only the facts of the event are given the monitoring page; the others get an empty page
    // name.
    std::string const page = of_event ? html_page(context.files, "_monitoring.html") : "";
    std::string xml = "<DISPATCHABLE_MESSAGES_MONITORING>\n";
    for (auto const& fact : context.facts) {
        // The comparison with of_event makes the two calls complementary: each fact is written by
        // exactly one of them. If none fits, the enclosing element is still written, without
        // content.
        if (has_any(fact.flags, MessageFlags::kEvent) == of_event) {
            msglist_write_xml(xml, fact, context.analysis.psd, page);
        }
    }
    out.write(xml + "</DISPATCHABLE_MESSAGES_MONITORING>\n");
}

void write_event_analysis(TextWriter& out, ReportContext const& context) {
    out.write("\n<EVENT_ANALYSIS>\n");
    write_session(out, context.session);
    write_time(out, context.analysis.preprocessed);
    write_measurements(out, context);
    out.write("<CONDITIONS>\n");
    xml_station_conditions(out, context.elements);
    out.write("</CONDITIONS>\n");
    // Without valid results there is no EVENT element, but the times, measurements and conditions
    // are still reported.
    if (context.results.valid) xml_event(out, context.results);
    write_output_files(out, context);
    if (!context.facts.empty()) {
        out.write("<MESSAGE_LISTS>\n");
        write_facts(out, context, true);
        out.write("</MESSAGE_LISTS>\n");
    }
    out.write("</EVENT_ANALYSIS>\n");
}

void write_document(TextWriter& out, ReportContext const& context) {
    // The declaration names the encoding, so the bytes that reach the file have to be ISO-8859-1,
    // whatever encoding the inputs came in.
    out.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n");
    html_fprintf(out, "<ZWYD Type=\"Power system event\" Test=\"%d\">\n", context.session.test_mode);
    write_source(out, context.session);
    write_input_data(out, context.queue);
    write_event_analysis(out, context);
    out.write("<MESSAGE_LISTS>\n");
    write_facts(out, context, false);
    out.write("</MESSAGE_LISTS>\n</ZWYD>\n");
}

// The record has room for 8 bytes in each text, so a longer sub-directory or report name is cut
// when recfile_append encodes it.
ZwydDirEntry directory_entry(ReportContext const& context) {
    ZwydDirEntry entry{.session_number = static_cast<std::uint32_t>(context.session.number),
                       .sub_directory = context.session.output_sub_directory,
                       .report_name = context.files.xml.name};
    if (context.session.test_mode) entry.flags |= ZwydDirEntry::kTestMode;
    // The flags add up: a test session with a fault gets 0x2 + 0x1000 = 0x1002. Faults count only
    // if the results are valid, the same condition under which the report has an EVENT.
    if (context.results.valid && !context.results.faults.empty()) entry.flags |= ZwydDirEntry::kHasFault;
    return entry;
}

}  // namespace

Status report_xml_and_zwyd(ReportContext const& context) {
    Status const status =
        write_report_file(context.files.xml.path, [&](TextWriter& out) { write_document(out, context); });
    // The entry is made only after the report has been written, so that the directory does not
    // list a report that failed. The reverse can happen: an error from the directory is returned
    // although the report itself is in place.
    return status == kOk ? update_event_directory(context.session.output_root, directory_entry(context)) : status;
}

}  // namespace qxeva
