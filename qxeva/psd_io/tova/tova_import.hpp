#pragma once

#include <string>

#include "frame/status.hpp"

namespace qxeva {

struct Psd;

/// Completes the description's feeders with the lines, nodes, switches, sections and loads that a Tova topology
/// database holds for them. Objects that exist already are counted and posted as warnings, since feeders may share
/// them. Any other refusal ends the import.
Status import_tova(Psd& psd, std::string const& path);

}  // namespace qxeva
