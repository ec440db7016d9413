#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "frame/status.hpp"
#include "records/comtrade_config.hpp"
#include "records/comtrade_data.hpp"
#include "records/queued_file.hpp"

namespace qxeva {

/// Fills a new queue entry from the ".CFG" and the optional ".INF" file beside `path`: the recorder's name and key, the
/// channels with their keys, the sample count and the time base.
///
/// By default the recorder goes by its id, or else its station, and a channel by its position among all channels. An
/// information file that the installation's record processor has enhanced may replace any of these keys.
///
/// A record refused for its time stamps gets in `refusal` what they show, for the message that names its code.
Status comtrade_prescan(std::string const& path, QueuedFile& entry, std::string& refusal);

/// The same for a header that is decoded already. It also takes the nominal frequency from the configuration and drops
/// the entry's record states.
Status comtrade_read_inf_enhancements(ComtradeConfig const& config, std::string const& cfg_path, QueuedFile& entry);

/// The rows, from 0, of a record that states its rate before each of which its own time stamps show one sample missing,
/// by the rule that times a record without a rate: where the stamps agree with the stated rate once those samples are
/// placed, and show nothing else. Stamps that disagree with the rate, lie chaotically, or are too coarse to tell a
/// missing sample give none, and so does a record timed by its stamps.
std::vector<std::size_t> comtrade_rows_after_missing_samples(std::vector<std::int64_t> const& values,
                                                             std::vector<std::size_t> const& missing,
                                                             ComtradeConfig const& config);

}  // namespace qxeva
