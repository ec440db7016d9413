#pragma once

#include <string>

#include "frame/status.hpp"

namespace qxeva {

struct Psd;

/// Writes the description as the configuration tool's XML document: a tree of objects with typed properties.
Status PsdExportXmlTalvenConfig(Psd const& psd, std::string const& path);

}  // namespace qxeva
