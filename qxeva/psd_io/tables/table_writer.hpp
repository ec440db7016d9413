#pragma once

#include <string>

#include "frame/status.hpp"
#include "psd/psd.hpp"

namespace qxeva {

/// Writes the devices, the families or the relationships as a table that `PsdImportText` reads back. Any other table is
/// refused before the file is touched. Failures are posted.
Status PsdSaveText(Psd const& psd, std::string const& path, PsdImportTable table);

}  // namespace qxeva
