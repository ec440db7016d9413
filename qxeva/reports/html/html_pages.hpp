// What stands under the heading of each page of the HTML report's main frame.
#pragma once

#include "frame/markup.hpp"
#include "reports/report_context.hpp"
#include "reports/report_file.hpp"

namespace qxeva {

/// The conclusion, the sequence of events and a table for each fault.
void html_summary(TextWriter& out, ReportContext const& context);

// A row for each element and, but for the binary channels, a column for each system state. Without data, no table.
void html_conditions(TextWriter& out, ReportContext const& context);
void html_phasors(TextWriter& out, ReportContext const& context);
void html_rms_values(TextWriter& out, ReportContext const& context);
void html_binaries(TextWriter& out, ReportContext const& context);
void html_power_flow(TextWriter& out, ReportContext const& context);
void html_zero_sequence(TextWriter& out, ReportContext const& context);
void html_loop_impedances(TextWriter& out, ReportContext const& context);

/// The switching operations in time order, between the boundaries of the system states.
void html_monitoring(TextWriter& out, ReportContext const& context);

/// Opens a table, with a caption when one is given, marked for translation.
void html_begin_table(TextWriter& out, char const* caption = nullptr);

/// One of the shared images.
Markup html_image(char const* name, std::string const& alternative_text);

}  // namespace qxeva
