// The library's own diary: one line for each start, end and diagnostic run. It needs neither session nor text pool.
#pragma once

#include <string>
#include <string_view>

#include "frame/status.hpp"

namespace qxeva {

class RunLog {
public:
    void runlog_set_path(std::string path) { path_ = std::move(path); }

    /// Appends date, time, code and text, separated by tabs. The file is not held open between lines.
    Status runlog_write(int code, std::string_view text) const;

private:
    std::string path_;
};

}  // namespace qxeva
