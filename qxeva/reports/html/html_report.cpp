/*
 * Writes the HTML report as a set of files that share one base path: three frame files, then the
 * pages shown in the main frame. report_html first looks for the shared folder and removes an
 * outdated monitoring page, then writes file after file and stops at the first that fails. A Page
 * ties together file suffix, title and content writer, so the navigation links and the written
 * files draw on the same constants. The monitoring page and its link both depend on there being
 * monitor events.
 */
#include "frame/messages.hpp"
#include "frame/translation.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "reports/display.hpp"
#include "reports/html/html_pages.hpp"
#include "reports/reports.hpp"
#include "reports/status_codes.hpp"

namespace qxeva {
namespace {

using PageWriter = void (*)(TextWriter&, ReportContext const&);

/// A page of the main frame.
struct Page {
    // Appended to the base path when the file is written and to the base name in links, so both
    // lead to the same file.
    char const* suffix;
    char const* title;
    PageWriter write_content;
    char const* body_tag = "<BODY>";
};

// The script in the body tag gives the window the focus once this page has loaded.
constexpr Page kSummary{"_summary.html", "{|Summary|}", html_summary, "<BODY onload=\"javascript:window.focus()\">"};
constexpr Page kConditions{"_condition.html", "{|State analysis|}", html_conditions};
constexpr Page kMonitoring{"_monitoring.html", "{|Equipment monitoring|}", html_monitoring};
constexpr Page kMeasurements[] = {
    {"_phasors.html", "{|Phasors|}", html_phasors},
    {"_rms.html", "{|RMS values|}", html_rms_values},
    {"_binaries.html", "{|Logical data|}", html_binaries},
    {"_power.html", "{|Power flow|}", html_power_flow},
    {"_zero_sequence.html", "{|Zero sequence|}", html_zero_sequence},
    {"_loop_impedances.html", "{|Loop impedances|}", html_loop_impedances},
};

constexpr char const* kBeginHead = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\n<HTML>\n\n<HEAD>\n";
// The degree signs in the tables are single bytes of this character set, so changing it here means
// changing them too.
constexpr char const* kCharset = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=iso-8859-1\">\n";

void end_head(TextWriter& out, char const* style_sheet) {
    out.printf("<LINK rel=stylesheet type=\"text/css\" href=\"../HtmlCommon/%s\">\n%s</HEAD>\n\n", style_sheet,
               kCharset);
}

void write_frameset(TextWriter& out, ReportContext const& context) {
    // The name and not the path: the frames are addressed relative to the folder they share.
    std::string const& base = context.files.html.name;
    out.write(kBeginHead);
    html_fprintf(out, "<TITLE>%s - #%d</TITLE>\n", transl_text("TALVEN Event diagnostic report"),
                 context.session.number);
    out.write(kCharset);
    out.write(
        "<META NAME=\"author\" CONTENT=\"TALVEN\">\n<META NAME=\"description\" CONTENT=\"Event diagnostic report\">\n"
        "<META NAME=\"keywords\" CONTENT=\"Power system, event, fault, report, TALVEN, expert system\">\n</HEAD>\n\n");
    // The suffixes are spelled out here and must match those in report_html and kSummary. The
    // navigation links use the frame name "Main" as their target.
    html_fprintf(
        out,
        "<frameset rows=\"120,*\">\n<frame name=\"Upper\" src=\"%s_upper.html\">\n<frameset cols=\"150,*\">\n"
        "<frame name=\"Left\" src=\"%s_left.html\">\n<frame name=\"Main\" src=\"%s_summary.html\">\n</frameset>\n",
        base, base, base);
    html_fprintf(
        out,
        "<noframes>\n<body>\n<P>Your browser does not support frames. The following links will guide you to the main "
        "pages of this report.</P>\n<A href=\"%s_summary.html\">Summary about the power system event</A>\n"
        "</body>\n</noframes>\n</frameset>\n\n</HTML>\n",
        base);
}

void write_title_bar(TextWriter& out, ReportContext const& context) {
    RecordStart const& reference = context.analysis.preprocessed.primary_record_times;
    out.write(kBeginHead);
    end_head(out, "talven_upper_frame.css");
    out.write(
        "<BODY>\n<TABLE border=0 cellspacing=0 cellpadding=0>\n"
        "<colgroup>\n<col width=282>\n<col width=400>\n</colgroup>\n"
        "<TR>\n<TD><IMG src=\"../HtmlCommon/talven_small.jpg\" alt=\"TALVEN QX event diagnostics\"></TD>\n");
    // Six digits with leading zeros make the microseconds a decimal fraction: 250 becomes
    // ".000250".
    html_fprintf(out, "<TD align=center><H2>%s</H2><B>%s  %s</B>.%06d</TD>\n", transl_text("Power system event"),
                 date_text(reference.start), time_text(reference.start), reference.start_us);
    out.write("</TR>\n</TABLE>\n\n</BODY>\n\n</HTML>\n");
}

void write_navigation_bar(TextWriter& out, ReportContext const& context) {
    // Opens the page in the main frame, so the navigation bar stays in place.
    auto const link = [&](Page const& page) {
        return html_format(R"(<A href="%s%s" target="Main">%s</A>)", context.files.html.name, page.suffix,
                           transl_expand(page.title));
    };
    out.write(kBeginHead);
    end_head(out, "talven_navigation_frame.css");
    html_fprintf(out, "<BODY>\n<P>%s</P>\n\n<P>%s</P>\n\n", link(kSummary), link(kConditions));
    // The same condition as in report_html, which writes the page only when there are events;
    // otherwise the link would lead nowhere.
    if (!context.monitor_events.empty()) html_fprintf(out, "<P>%s</P>\n", link(kMonitoring));
    html_fprintf(out, "<P>%s</P>", transl_text("Measurements"));
    for (auto const& page : kMeasurements) html_fprintf(out, "<P class=p_indent>%s</P>\n", link(page));
    out.write("<BR>\n\n</BODY>\n</HTML>\n");
}

// Supplies everything around the content, so a content writer that returns early still leaves a
// complete page with its heading.
void write_page(TextWriter& out, ReportContext const& context, Page const& page) {
    std::string const title = transl_expand(page.title);
    out.write(kBeginHead);
    html_fprintf(out, "<TITLE>%s</TITLE>\n", title);
    end_head(out, "talven_report_frame.css");
    out.write(page.body_tag);
    html_fprintf(out, "\n<H2 align=center>%s</H2>\n<BR>\n", title);
    page.write_content(out, context);
    out.write("</BODY>\n</HTML>\n");
}

}  // namespace

void html_begin_table(TextWriter& out, char const* caption) {
    out.write("<TABLE border=1>\n");
    if (caption != nullptr) html_fprintf(out, "<caption align=top>%s</caption>\n", transl_expand(caption));
}

Markup html_image(char const* name, std::string const& alternative_text) {
    // The path is relative to the page, so the image folder has to stand beside the folder of the
    // report.
    return html_format(R"(<IMG BORDER=0 SRC="../HtmlCommon/%s" ALT="%s">)", name, alternative_text);
}

Status report_html(ReportContext const& context) {
    constexpr std::pair<char const*, PageWriter> kFrames[] = {
        {"_home.html", write_frameset}, {"_upper.html", write_title_bar}, {"_left.html", write_navigation_bar}};
    std::string const& base = context.files.html.path;
    // The pages are written all the same: they are read without their styles and images too.
    std::string const page_folder = platform::parent_directory(base);
    std::string const above = platform::parent_directory(page_folder);
    // For pages in "data/S12" this is "data/HtmlCommon", the folder that "../HtmlCommon" in the
    // pages points to. When the page folder has no parent in its path, the step up is left in the
    // path.
    if (std::string const common = above.empty() ? platform::join_path(page_folder, "../HtmlCommon")
                                                 : platform::join_path(above, "HtmlCommon");
        !platform::is_directory(common)) {
        // Only reported, and the result of the function is not affected.
        msg_number(kHtmlCommonMissing, MsgLevel::kUnspecified, common);
    }
    // An earlier session of the same number may have left its monitoring page, which this report would not replace.
    if (std::string const earlier = base + kMonitoring.suffix;
        context.monitor_events.empty() && !platform::remove_file_if_present(earlier)) {
        // Ends the report before any file is written, so an outdated page does not end up beside
        // new ones.
        msg_number(kReportNotCreated, MsgLevel::kUnspecified, earlier);
        return kReportNotCreated;
    }
    // Files already written stay in place when a later one fails, so a status other than kOk can
    // leave part of a report on disk.
    for (auto const& frame : kFrames) {
        Status const status =
            write_report_file(base + frame.first, [&](TextWriter& out) { frame.second(out, context); });
        if (status != kOk) return status;
    }

    std::vector<Page> pages{kSummary, kConditions};
    pages.insert(pages.end(), std::begin(kMeasurements), std::end(kMeasurements));
    // Last in the order of writing, although its link stands above the measurements in the
    // navigation bar.
    if (!context.monitor_events.empty()) pages.push_back(kMonitoring);
    for (auto const& page : pages) {
        Status const status =
            write_report_file(base + page.suffix, [&](TextWriter& out) { write_page(out, context, page); });
        if (status != kOk) return status;
    }
    return kOk;
}

}  // namespace qxeva
