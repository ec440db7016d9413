#include "reports/report_file.hpp"

#include <cstring>

#include "frame/messages.hpp"
#include "reports/status_codes.hpp"

namespace qxeva {

Status write_report_file(std::string const& path, FunctionRef<void(TextWriter&)> write) {
    TextWriter out{path};
    Status status = kReportNotCreated;
    if (out.is_open()) {
        write(out);
        status = out.close() ? kOk : kReportNotClosed;
    }
    // The cause tells a full disk from a folder that may not be written.
    if (status != kOk) {
        msg_number(status, MsgLevel::kUnspecified, out.error() != 0 ? path + ": " + std::strerror(out.error()) : path);
    }
    return status;
}

void report_underlined_title(TextWriter& out, std::string const& title) {
    out.write(title + '\n' + std::string(title.size(), '-') + '\n');
}

}  // namespace qxeva
