#pragma once

#include <string>

#include "frame/status.hpp"

namespace qxeva {

struct Psd;

// The fault-record viewer Pelta keeps a description in an INI file, with a section for each element. It has no
// busbars, switches, loads or binary channels.

/// Adds the file's elements to the description. A value that is missing or out of its range gets a default. A line
/// section, coupling, device or channel that is refused is posted and left out; any other refusal ends the import.
Status PsdLoadPeltaIni(Psd& psd, std::string const& path);

/// Writes the description in the viewer's layout. Read back, a channel keeps only a feeder as its monitored object.
Status PsdExportPeltaIni(Psd const& psd, std::string const& path);

}  // namespace qxeva
