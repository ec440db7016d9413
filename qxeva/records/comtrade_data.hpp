#pragma once

#include <string>
#include <vector>

#include "frame/status.hpp"
#include "records/comtrade_config.hpp"
#include "records/delimited_text.hpp"

namespace qxeva {

/// Reads an ASCII or BINARY data file into columns of one length, which is `config.last_sample` at most. Column 0 has
/// the time stamps in 32 bits, and column k + 1 the samples of channel k: in 16 bits when the declared range fits them,
/// else in 32, and in bytes for a digital channel. A sample that is marked as missing repeats the one before it. An
/// ASCII field that is no whole number of 32 bits is read as the nearest one, or as a missing sample where it is no
/// number, and each column that has such fields is named once.
Status comtrade_read_dat(std::string const& path, ComtradeConfig const& config,
                         std::vector<ComtradeChannel> const& channels, std::vector<ColumnValues>& columns);

/// Column 0 alone, as `comtrade_read_dat` reads it, without naming its odd fields: that is left to the conversion.
Status comtrade_read_time_stamps(std::string const& path, ComtradeConfig const& config,
                                 std::vector<std::int32_t>& stamps);

}  // namespace qxeva
