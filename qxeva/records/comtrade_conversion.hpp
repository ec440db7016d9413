#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "frame/status.hpp"
#include "psd/psd.hpp"
#include "records/queued_file.hpp"

namespace qxeva {

/// Converts a queued COMTRADE record into the BIN series file `record.bin_path`. The entry is of kind `DFQ_BIN`
/// afterwards, whatever the outcome.
///
/// Series 0 holds the time stamps. One series follows for each of `record.analog_channels`, which also receive their
/// declared raw range, then one for each of `record.binary_channels`. When the data file is shorter than announced,
/// `sample_count` and `last_sample_time` are lowered. A record whose device is not described gives `kOk` and no file.
///
/// `dat_path` may name any file of the record: a configuration or information file stands for the ".DAT" beside it.
/// Each file is found as record_companion() finds it.
/// Of a longer record only the first `sample_limit` samples are read and written, since no more are analysed; its
/// `sample_count` stays the record's.
Status comtrade_to_record(QueuedFile& record, Psd const& psd, std::string const& cfg_path, std::string const& dat_path,
                          std::uint32_t sample_limit = std::numeric_limits<std::uint32_t>::max());

/// Makes `derived` a record of the same device and on the same time axis as `source`.
void comtrade_derive_record(QueuedFile& derived, QueuedFile const& source);

}  // namespace qxeva
