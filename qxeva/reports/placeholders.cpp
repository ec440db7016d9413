/*
 * Answers the five report calls with the same result: missing posts an error message and returns
 * 5201, and the context is not read.
 */
#include "frame/messages.hpp"
#include "reports/reports.hpp"

namespace qxeva {
namespace {

// PLACEHOLDER
Status missing() {
    msg_text(MsgLevel::kError, "This report cannot be written yet");
    return 5201;
}

}  // namespace

Status report_text(ReportContext const&) { return missing(); }
Status report_html(ReportContext const&) { return missing(); }
Status report_matlab(ReportContext const&) { return missing(); }
Status report_xml_and_zwyd(ReportContext const&) { return missing(); }
Status report_viewer_ini(ReportContext const&) { return missing(); }

}  // namespace qxeva
