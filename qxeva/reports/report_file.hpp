#pragma once

#include <string>

#include "frame/status.hpp"
#include "numerics/function_ref.hpp"
#include "platform/text_file.hpp"

namespace qxeva {

using platform::TextWriter;

/// The name under which the reports' readers know the engine.
inline constexpr char const* kReportingProgram = "TALVEN QX";

/// Replaces the file by what `write` writes. A failure is posted and returned.
Status write_report_file(std::string const& path, FunctionRef<void(TextWriter&)> write);

/// Writes the title, and a line of as many dashes.
void report_underlined_title(TextWriter& out, std::string const& title);

}  // namespace qxeva
