#pragma once

#include <string>

#include "frame/status.hpp"

namespace qxeva {

struct Psd;

/// Writes which stations, bays and lines each family operates. Obsolete families are left out.
Status PsdExportRights(Psd const& psd, std::string const& path);

}  // namespace qxeva
