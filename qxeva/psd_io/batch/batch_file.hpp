#pragma once

#include <string>

#include "psd/psd.hpp"

namespace qxeva {

/// Runs the commands of a batch file (load, save, check, rename), one a line. A failing command is posted and the next
/// one runs, so the result is `kOk` unless the batch file itself cannot be opened.
/// The batch file's directory becomes and stays the current directory.
Status PsdProcessBatchFile(Psd& psd, std::string const& path);

}  // namespace qxeva
