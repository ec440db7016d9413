#pragma once

#include <string>

#include "psd/psd.hpp"

namespace qxeva {

/// Writes the whole description. Failures are returned, not posted.
Status PsdSaveBinary(Psd const& psd, std::string const& path);

/// Replaces the description by that of the file. A file that cannot be opened or has no valid header leaves it
/// untouched, one that is cut or damaged further on leaves it empty. Failures are returned, not posted.
/// `full_capacity` says that imports may follow; it decides the room that `bytes_allocated` and the trace report.
Status PsdLoadBinary(Psd& psd, std::string const& path, bool full_capacity);

}  // namespace qxeva
