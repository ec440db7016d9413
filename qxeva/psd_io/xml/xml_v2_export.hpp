#pragma once

#include <string>

#include "frame/status.hpp"

namespace qxeva {

struct Psd;

/// Writes the description as a flat XML document: a group for each table, an element for each record. Of the topology
/// it holds only the feeders.
Status PsdExportXmlV2(Psd const& psd, std::string const& path);

/// Reserved for a reader of the XML documents; it does nothing.
inline Status PsdXmlNoOperation(Psd const& /*psd*/, std::string const& /*path*/) { return kOk; }

}  // namespace qxeva
