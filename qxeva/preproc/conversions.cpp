#include "preproc/conversions.hpp"

#include <algorithm>

#include "frame/messages.hpp"
#include "frame/record_names.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "preproc/status_codes.hpp"
#include "records/comtrade_conversion.hpp"
#include "records/record_queue.hpp"
#include "records/status_codes.hpp"

namespace qxeva {
namespace {

/// The names of the converted records: "TEMP0001.BIN".
constexpr std::string_view kTempPrefix = "TEMP";
constexpr std::string_view kTempExtension = "BIN";

constexpr int kFewestSamples = 10;

std::string context_name(QueuedFile const& record) { return str_printf("Record#%d", record.id); }

Status convert(PreprocessingInputs const& inputs, QueuedFile& record, int& counter, ProgressLine& progress) {
    record.bin_path = MakeTempRecordName(inputs.output_directory, counter);
    if (inputs.register_tmp_file) inputs.register_tmp_file(record.bin_path);

    QX_TRACE(0, "Converting COMTRADE (%s) to BIN (%s)\n", record.path.c_str(), record.bin_path.c_str());
    progress.show(transl_sprintf("{|Converting COMTRADE file %s...|}", display_name(record).c_str()));
    platform::WithinDirectory const given_in{record.directory};
    Status const status = comtrade_to_record(record, inputs.psd, platform::sibling_path(record.path, ".CFG"),
                                             record.path, inputs.options.pre_processing.SamplesLimit);
    if (status != kOk) QX_TRACE(0, "Error comtrade_to_record\n");
    return status;
}

/// Viewer model and JEV files describe a record without samples that are read here, so no analysis can take them.
void report_without_samples(QueuedFile const& record) {
    char const* const kind = record.kind == QueuedFileKind::DFQ_PVL ? "viewer model file" : "JEV file";
    msg_number_printf(kRecordWithoutSamples, MsgLevel::kUnspecified, "%s %s", kind, record.path.c_str());
}

/// Whether a failed conversion is the record's own, so that the other records can still be analysed: not memory or a
/// disk that takes no series file, which the next records would meet as well.
bool fails_the_record_alone(Status status) { return status != kOutOfMemory && status != kBinNotWritten; }

/// A record that cannot be converted has had its message; it leaves the queue and is kept in `left_out`, and the others
/// are converted. The first such failure is kept in `first_failure`.
Status convert_records(PreprocessingInputs const& inputs, RecordQueue& queue, ProgressLine& progress,
                       std::vector<LeftOutRecord>* left_out, Status& first_failure) {
    MessageContext const context{"ConversionsToBin"};
    int counter = 1;
    for (auto& record : queue) {
        MessageContext const record_context{context_name(record)};
        if (record.kind != QueuedFileKind::DFQ_COMTRADE) {
            report_without_samples(record);
            continue;
        }
        Status const status = convert(inputs, record, counter, progress);
        if (status == kOk) continue;
        if (!fails_the_record_alone(status)) return status;
        record.delete_flag = true;
        record.left_out_for = status;
        if (left_out != nullptr) left_out->push_back({record.path, status, {}, record.device});
        if (first_failure == kOk) first_failure = status;
    }
    return kOk;
}

/// The first record from `from` on that was converted and so may be analysed.
RecordQueue::iterator next_converted(RecordQueue& queue, RecordQueue::iterator from) {
    return std::find_if(from, queue.end(),
                        [](QueuedFile const& record) { return record.kind == QueuedFileKind::DFQ_BIN; });
}

Status process(Options const& options, QueuedFile& record, ProgressLine& progress, bool& processed) {
    if (record.sample_count < kFewestSamples) {
        msg_number_printf(kRecordTooShort, MsgLevel::kError, "File %s contains only %d samples, skipping conversion",
                          record.path.c_str(), record.sample_count);
        record.left_out_for = kRecordTooShort;
        return kOk;
    }
    MessageContext const context{context_name(record)};
    progress.repeat();
    return SigPreProcFile(options, record, progress, processed);
}

}  // namespace

std::string display_name(QueuedFile const& record) {
    constexpr std::size_t kWidth = 20;
    return shorten_for_display(name_as_given(record.path), kWidth);
}

std::string MakeTempRecordName(std::string const& directory, int& counter) {
    for (;;) {
        std::string path = platform::join_path(
            directory, std::string{kTempPrefix} + str_printf("%04d.", counter++) + std::string{kTempExtension});
        // Made at once, so that a session beside it in the same folder cannot take the name as well. Where nothing
        // can be made, the writer says why.
        if (platform::File{path, platform::OpenMode::kCreateNew}.close() || !platform::file_size(path)) return path;
    }
}

bool is_temporary_record(std::string_view file_name) {
    constexpr std::size_t kFewestDigits = 4;  // the counter's width, which a number past 9999 widens
    if (!file_name.starts_with(kTempPrefix) || !file_name.ends_with(kTempExtension)) return false;
    file_name.remove_prefix(kTempPrefix.size());
    file_name.remove_suffix(kTempExtension.size());
    if (file_name.size() < kFewestDigits + 1 || !file_name.ends_with('.')) return false;
    file_name.remove_suffix(1);
    return std::ranges::all_of(file_name, [](char c) { return platform::is_digit(c); });
}

Status ConversionsToBin(PreprocessingInputs const& inputs, RecordQueue& queue, RecordQueue::iterator& primary,
                        std::vector<LeftOutRecord>* left_out) {
    ProgressLine progress;
    Status first_failure = kOk;
    if (Status const status = convert_records(inputs, queue, progress, left_out, first_failure); status != kOk)
        return status;
    // The next record takes the place of a primary one that could not be converted.
    while (primary != queue.end() && primary->delete_flag) ++primary;
    dfq_remove_flagged(queue);
    // Where no record is left, the run ends with the cause of the first.
    if (first_failure != kOk && dfq_count(queue, QueuedFileKind::DFQ_BIN) == 0) return first_failure;

    MessageContext const context{"SigPreProc"};
    primary = next_converted(queue, primary);
    for (auto record = queue.begin(); record != queue.end(); ++record) {
        if (record->kind != QueuedFileKind::DFQ_BIN) continue;
        bool processed = false;
        if (Status const status = process(inputs.options, *record, progress, processed); status != kOk) return status;
        if (!processed && record == primary) primary = next_converted(queue, std::next(record));
    }
    return kOk;
}

}  // namespace qxeva
