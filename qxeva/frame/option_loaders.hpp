// Reading the option blocks from "Diagnose.ini".
#pragma once

#include "frame/configuration.hpp"
#include "frame/options.hpp"
#include "frame/status.hpp"

namespace qxeva {

void SetDefaultOptions(Options& options);

/// Checks the file's identity and loads every block. A missing key keeps its value. A missing section is posted and
/// ends its block only; a value that cannot be read is posted with its file, line, section and key, and its key keeps
/// its value, also for the keys that other readers look up later. A line that is read as nothing (an unknown section or
/// key, a section or key given again, a line without "=") is posted with its line. The result is a failure just for a
/// missing or foreign file.
Status LoadConfiguration(Configuration const& configuration, Options& options);

}  // namespace qxeva
