#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "preproc/preprocessed.hpp"
#include "preproc/preprocessing.hpp"
#include "preproc/progress_line.hpp"

namespace qxeva {

/// Converts each queued COMTRADE record into a temporary series file, then pre-processes the signals of each converted
/// record. Records of other kinds are said to hold no samples. A record that cannot be converted leaves the queue, is
/// added to `left_out` when that is given, and the others go on; where none is left the run fails with its code. When
/// the record that `primary` points to is not converted or is skipped, `primary` moves on to the next converted record
/// in the queue.
Status ConversionsToBin(PreprocessingInputs const& inputs, RecordQueue& queue, RecordQueue::iterator& primary,
                        std::vector<LeftOutRecord>* left_out = nullptr);

/// The path of the first file "TEMP<counter>.BIN" that `directory` does not hold yet, which it makes empty. The counter
/// is left behind the number used.
std::string MakeTempRecordName(std::string const& directory, int& counter);

/// Whether a file is one that MakeTempRecordName() makes for a converted record while a session runs: "TEMP0001.BIN".
bool is_temporary_record(std::string_view file_name);

/// Reads the samples of a converted record, cuts it into record states at its transients, estimates their frequencies
/// and reduces the binary channels to their states. A record that cannot be processed is reported; that is no failure,
/// but `processed` stays false.
Status SigPreProcFile(Options const& options, QueuedFile& record, ProgressLine& progress, bool& processed);

/// The end of the record's name, as progress texts show it.
std::string display_name(QueuedFile const& record);

}  // namespace qxeva
