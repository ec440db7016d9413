// How objects of the configuration tool's document are named and refer to one another. A path is the ids from the root
// down to the object, joined by dots. Ids and paths need no further escaping.
#pragma once

#include <string>
#include <string_view>

#include "psd/records.hpp"

namespace qxeva {

/// Letters, digits and "_" stay, "-" and a blank become "_", and any other byte becomes its number in braces.
std::string PsdXmlEscapeId(std::string_view name);

// Null gives an empty text.
std::string PsdXmlNetworkRef(PsdNetwork const* network);
std::string PsdXmlNodePath(PsdNode const* node);
std::string PsdXmlBranchPath(PsdBranch const* branch);

std::string PsdXmlDevicePath(PsdDevice const& device);

}  // namespace qxeva
