// The report writers. Each writes the file that `context.files` names for it, and posts what goes wrong.
// The files are ISO-8859-1 with CR LF, in the session's language.
#pragma once

#include "frame/status.hpp"
#include "reports/report_context.hpp"

namespace qxeva {

/// Places for work before the first and after the last report. There is none.
inline Status reports_pre_hook(ReportContext const& /*context*/) { return kOk; }
inline Status reports_post_hook(ReportContext const& /*context*/) { return kOk; }

/// The short summary for people: conclusion, fault locations and session.
Status report_text(ReportContext const& context);

/// A small site of static pages. Its style sheets and images are expected in "../HtmlCommon/".
Status report_html(ReportContext const& context);

/// A script that loads the feeders' phasors into the matrix `Meas`.
Status report_matlab(ReportContext const& context);

/// The whole result for programs, and its entry in the event directory. It names the text and HTML reports, so it
/// comes after them.
Status report_xml_and_zwyd(ReportContext const& context);

/// The results as the fault-record viewer reads them.
Status report_viewer_ini(ReportContext const& context);

}  // namespace qxeva
