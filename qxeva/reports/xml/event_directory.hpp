#pragma once

#include <string>

#include "reports/xml/record_file.hpp"

namespace qxeva {

/// Appends a session's entry to "Events.dir" in `root`, and shows "Events.lck" there meanwhile.
///
/// Another program keeps the engine out with "Events.ld". That lock is waited for, 12 s at most; one that lasts longer
/// is taken as stale, is posted, and does not cost the entry.
Status update_event_directory(std::string const& root, ZwydDirEntry const& entry);

}  // namespace qxeva
