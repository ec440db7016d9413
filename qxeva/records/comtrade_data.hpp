#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "frame/status.hpp"
#include "records/comtrade_config.hpp"
#include "records/data_damage.hpp"
#include "records/delimited_text.hpp"

namespace qxeva {

/// Reads an ASCII or BINARY data file into columns of one length, which is `config.last_sample` and `sample_limit` at
/// most. Column 0 has the time stamps, read whole into 64 bits, and column k + 1 the samples of channel k: in 16 bits
/// when the declared range fits them, else in 32, and in bytes for a digital channel. A sample that is marked as
/// missing, empty or left out of its line repeats the one before it. An ASCII field that is no whole number of its
/// column is read as the nearest one, or as a missing sample where it is no number, and each column that has such
/// fields that are read as numbers is named once; each line with fields that are no numbers is named, for the first
/// few. The samples are placed by their numbers: where they skip, the samples between are missing; where they repeat
/// or go back, the row is left out; where, having counted samples, they count no more for good, the rows from there on
/// are out of step and left out, and the record ends before them. Where the numbers count on, a record that states its
/// rate has a sample placed as missing where its own time stamps show one beyond doubt. Samples after the announced
/// last one are said and left out. Where a failure lies at a line of the file, `defect_place`, when given, gets it:
/// "x.dat, line 7". `damage`, when given, gets what was found damaged, for the answer's notes.
Status comtrade_read_dat(std::string const& path, ComtradeConfig const& config,
                         std::vector<ComtradeChannel> const& channels, std::vector<ColumnValues>& columns,
                         std::uint32_t sample_limit = std::numeric_limits<std::uint32_t>::max(),
                         std::string* defect_place = nullptr, std::vector<DataDamage>* damage = nullptr);

/// The time stamps of a record, as `comtrade_read_dat` reads them.
struct TimeStamps {
    std::vector<std::int64_t> values;
    std::vector<std::size_t> missing;  ///< Rows, from 0, whose stamp is missing or no number.
};

/// Column 0 alone, without a last line cut short and placed by the sample numbers, as the conversion reads it, but
/// without naming its odd fields: that is left to the conversion.
/// `defect_place` as above.
Status comtrade_read_time_stamps(std::string const& path, ComtradeConfig const& config, TimeStamps& stamps,
                                 std::string* defect_place = nullptr);

}  // namespace qxeva
