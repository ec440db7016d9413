#pragma once

#include <string>

#include "frame/status.hpp"

namespace qxeva {

struct Psd;

/// Brings the recorders of a Kadel text export, with their channels, into the description. They are attached to the
/// stations and bays that it already holds.
///
/// Known devices are updated and lose the channels that the export no longer lists. Devices that came with an earlier
/// export of the same `source_label` and are missing from this one stay, marked as possibly obsolete.
/// `read_phases` takes the phase of each new analog channel from the export too.
Status PsdImportKadel(Psd& psd, std::string const& path, std::string const& source_label, bool read_phases);

}  // namespace qxeva
