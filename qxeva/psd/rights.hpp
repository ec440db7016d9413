#pragma once

#include "psd/psd.hpp"

// What a family operates follows from the relationships: it needs one that includes the object and none that excludes
// it. A relationship on a station covers its bays and devices, one on a bay its devices.

namespace qxeva {

bool PsdFamilyHasRightsOnStation(Psd const& psd, PsdFamily const& family, PsdStation const& station);
bool PsdFamilyHasRightsOnBay(Psd const& psd, PsdFamily const& family, PsdBay const& bay);
bool PsdFamilyHasRightsOnDevice(Psd const& psd, PsdFamily const& family, PsdDevice const& device);
bool PsdFamilyHasRightsOnLine(Psd const& psd, PsdFamily const& family, PsdLine const& line);

/// Traces the rights of every family that is not obsolete on every device, station and bay.
void PsdTraceRights(Psd const& psd);

}  // namespace qxeva
