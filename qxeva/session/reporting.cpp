// Runs the report writers that the settings ask for.
#include <new>
#include <string>
#include <vector>

#include "frame/fault_points.hpp"
#include "frame/translation.hpp"
#include "platform/paths.hpp"
#include "reports/reports.hpp"
#include "session/output_names.hpp"
#include "session/session.hpp"
#include "session/status_codes.hpp"

namespace qxeva {
namespace {

// One row for each report, from which write_reports(), write_report() and session_file_endings()
// all work. A new report needs only a row here; its three suffixes then also count when a folder
// that sessions share is searched for the files of an earlier session.
struct Report {
    bool SessionOptions::*wanted;
    ReportFile ReportFiles::*file;
    Status (*write)(ReportContext const&);
    char const* context;
    char const* progress;
    char const* name_suffix;   ///< behind the session's stem
    char const* path_suffix;   ///< behind the name
    char const* final_suffix;  ///< behind the path, once the writer has run
    // Both texts stand without a full stop, since the trace lines add it, here behind the path in
    // brackets.
    char const* produced;
    char const* not_produced;
};

// The later reports refer to the files of the earlier ones.
constexpr Report kReports[] = {
    {&SessionOptions::ProduceTextReport, &ReportFiles::text, report_text, "ASCII", "{|Text report|}", ".txt", "", "",
     "A text report has been produced", "No text report has been produced"},
    {&SessionOptions::ProduceHtmlReport, &ReportFiles::html, report_html, "HTML", "{|Graphic report|}", "", "",
     "_home.html", "A HTML report has been produced", "No HTML report has been produced"},
    {&SessionOptions::ProduceMatlabReport, &ReportFiles::matlab, report_matlab, "MATLAB",
     "{|TALVEN Data Set Descriptor|}", "", "_phasors.m", "", "A MATLAB report has been produced",
     "No MATLAB report has been produced"},
    {&SessionOptions::ProduceXmlReportAndZwyd, &ReportFiles::xml, report_xml_and_zwyd, "ZWYD",
     "{|TALVEN Data Set Descriptor|}", "", ".xml", "", "An XML report and a ZWYD entry have been produced",
     "No XML report and no ZWYD entry have been produced"},
    {&SessionOptions::ProduceReportForPelta, &ReportFiles::viewer, report_viewer_ini, "PELTA", "{|PELTA report|}",
     ".ini", "", "", "A report for PELTA has been produced", "No report for PELTA has been produced"},
};

// Sets the file's name and path before the writer runs, and completes the path only once it has
// succeeded. With a stem S, the text report has the name S.txt and a path ending in S.txt; the
// MATLAB report has the name S and a path ending in S_phasors.m; the HTML writer runs with a path
// ending in S, which becomes S_home.html afterwards. A writer that fails leaves the path without
// its final suffix.
Status write_report(Report const& report, ReportContext const& report_context, ReportFile& file) {
    MessageContext const context{report.context};
    msg_progress(transl_expand(std::string{"{|Reporting...|}\n"} + report.progress));
    file.name = session_file_stem(report_context.session.number) + report.name_suffix;
    file.path = platform::join_path(report_context.session.output_directory, file.name + report.path_suffix);
    pass_fault_point(FaultPoint::kReports);
    if (Status const status = report.write(report_context)) return status;
    file.path += report.final_suffix;
    QX_TRACE(1, "%s (%s).\n", report.produced, file.path.c_str());
    return kOk;
}

}  // namespace

// SessionNumber::has_reports() puts these behind a session's stem to find its files in a folder
// that sessions share. The list is built once, at the first call.
std::vector<std::string> const& session_file_endings() {
    static std::vector<std::string> const endings = [] {
        std::vector<std::string> all;
        for (Report const& report : kReports) {
            // The suffixes are joined in the order in which write_report() appends them, so that
            // the ending is that of the finished path, such as _home.html.
            all.push_back(std::string{report.name_suffix} + report.path_suffix + report.final_suffix);
        }
        // Journal and trace have no row in the table, yet either of them alone is enough for a
        // number to count as used in a shared folder without a mark.
        all.emplace_back(kJournalFileEnding);
        all.emplace_back(kTraceFileEnding);
        return all;
    }();
    return endings;
}

Status QxSession::Reporting(std::string_view client_directory) {
    Trace("Reporting\n");
    MessageContext const context{"Reporting"};
    MessageTally const tally;
    msg_progress(transl_text("Reporting..."));
    client_directory_ = client_directory;
    QX_TRACE(3, "Client output directory: \"%s\" (not used now)\n", client_directory_.c_str());

    Status status = kOk;
    // Set before the first step that can fail, so that it holds whichever way the reporting is
    // left. finish() then keeps a mark that is still there, and the number can be taken again by a
    // later session.
    reporting_begun_ = true;
    try {
        status = write_reports();
    } catch (std::bad_alloc const&) {
        // As with a run, the host is told once; the reports written so far may lack their last lines.
        trace_text(true, "Out of memory in produce_reports()!\n");
        trace_flush();
        msg_number(kOutOfMemory);
        status = kOutOfMemory;
    }
    // Leaves ahead of mark_whole(), so that the mark stays and has_reports() does not count what
    // was written.
    if (status != kOk) return status;
    // Removing the mark is what declares the reports whole, so it comes after the last writer. A
    // mark file that is already gone counts as removed.
    if (auto const why = number_.mark_whole()) {
        ReportError("Reporting", QX_SEVERITY_ERROR, kHomeNotWritable, "A file or folder of the home cannot be written",
                    *why + "; the reports are whole, but a later session of the number may write over them");
        return kHomeNotWritable;
    }
    QX_TRACE(1, "Terminating produce_reports() - %d errors, %d warnings\n", tally.errors(), tally.warnings());
    msg_progress();
    return kOk;
}

Status QxSession::write_reports() {
    AnalysisContext const analysis = analysis_context();
    ReportContext const context{facts_,    report_files_, analysis,          queue_,
                                elements_, results_,      monitoring_facts_, monitor_events_};

    // A status other than kOk ends the reporting before any writer has run, and without the post
    // hook.
    if (Status const status = reports_pre_hook(context)) return status;
    for (auto const& report : kReports) {
        // Invalid results are not a failure: each report is traced as not produced, the post hook
        // still runs and kOk is returned, so that Reporting() goes on to remove the mark.
        if (!results_.valid || !(options_.session.*report.wanted)) {
            QX_TRACE(1, "%s.\n", report.not_produced);
        } else if (Status const status = write_report(report, context, report_files_.*report.file)) {
            // The first writer that fails ends the loop; the reports behind it and the post hook
            // are skipped.
            return status;
        }
    }
    if (!results_.valid) QX_TRACE(1, "Diagnostic conclusions are invalid; no report has been produced.\n");
    reports_post_hook(context);
    return kOk;
}

}  // namespace qxeva
