/*
 * Appends one line to the log for each call, opening and closing the file around it, and tells by
 * its status which step failed.
 */
#include "frame/run_log.hpp"

#include "frame/status_codes.hpp"
#include "frame/strings.hpp"
#include "platform/clock.hpp"
#include "platform/text_file.hpp"

namespace qxeva {

Status RunLog::runlog_write(int code, std::string_view text) const {
    constexpr std::size_t kLongestText = 4095;
    if (path_.empty()) return kRunLogNoPath;
    if (text.empty()) return kRunLogNoText;

    platform::TextWriter file{path_, platform::OpenMode::kAppend};
    if (!file.is_open()) return kRunLogNotOpened;
    std::tm const now = platform::local_time(platform::now());
    // The month counts from 0 and the year from 1900, so 0 and 100 print as 01 and 2000.
    file.printf("%02d.%02d.%04d\t%02d:%02d:%02d\t%d\t%s\n", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900,
                now.tm_hour, now.tm_min, now.tm_sec, code, cut(text, kLongestText).c_str());
    return file.close() ? kOk : kRunLogNotWritten;
}

}  // namespace qxeva
