// The end of every save and export: a full disk must not pass for success.
#pragma once

#include <string>

#include "frame/messages.hpp"
#include "psd_io/status_codes.hpp"

namespace qxeva {

/// Closes a file that remembers its failed writes. kPsdWriteFailed or kPsdCloseFailed unless all has reached it.
template <typename File>
Status finish_file(File& file) {
    if (!file.flush()) return kPsdWriteFailed;
    return file.close() ? kOk : kPsdCloseFailed;
}

/// The same, and posts the failure.
template <typename File>
Status finish_file_or_post(File& file, std::string const& path) {
    Status const status = finish_file(file);
    if (status != kOk) {
        msg_number_printf(status, MsgLevel::kUnspecified, "%s file %s",
                          status == kPsdWriteFailed ? "Writing" : "Closing", path.c_str());
    }
    return status;
}

}  // namespace qxeva
