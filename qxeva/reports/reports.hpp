// The report writers. Each writes the file that `context.files` names for it, and posts what goes wrong.
#pragma once

#include "frame/status.hpp"
#include "reports/report_context.hpp"

namespace qxeva {

/// Places for work before the first and after the last report. There is none.
inline Status reports_pre_hook(ReportContext const& /*context*/) { return kOk; }
inline Status reports_post_hook(ReportContext const& /*context*/) { return kOk; }

Status report_text(ReportContext const& context);
Status report_html(ReportContext const& context);
Status report_matlab(ReportContext const& context);
Status report_xml_and_zwyd(ReportContext const& context);
Status report_viewer_ini(ReportContext const& context);

}  // namespace qxeva
