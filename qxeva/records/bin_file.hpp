#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/series.hpp"

namespace qxeva::bx::bxetr {

/// Reads series `number` of the file at `path`: 0 is the time stamps, then come the analog and the binary channels.
/// Throws `BxetrException` when the file cannot be opened, is damaged or has no such series.
BxSeries read_bin_series(std::string const& path, std::size_t number);

}  // namespace qxeva::bx::bxetr
