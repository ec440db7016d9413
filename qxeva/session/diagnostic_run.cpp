// From the host's data sets to the conclusion.
#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <span>

#include "eva/analysis_driver.hpp"
#include "eva/registration.hpp"
#include "frame/fault_points.hpp"
#include "frame/record_names.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"
#include "monitoring/equipment_monitoring.hpp"
#include "monitoring/programmable_messages.hpp"
#include "monitoring/status_codes.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "preproc/preprocessing.hpp"
#include "preproc/system_states.hpp"
#include "psd/check.hpp"
#include "psd_io/batch/batch_file.hpp"
#include "psd_io/binary/binary_file.hpp"
#include "psd_io/import_values.hpp"
#include "psd_io/pelta/pelta_ini.hpp"
#include "records/status_codes.hpp"
#include "session/answer_notes.hpp"
#include "session/description_against_records.hpp"
#include "session/session.hpp"
#include "session/status_codes.hpp"

namespace qxeva {
namespace {

constexpr int kMicrosecondsPerMillisecond = 1000;

// Ties the file type that a host passes in to the kind the queue works with. The name serves the
// trace alone, so changing it alters no behaviour.
struct DataSetType {
    std::uint32_t file_type;
    QueuedFileKind kind;
    char const* name;
};

// queue_data_set searches this table by file_type, and a type without a row is refused with
// kUnknownDataSetType. A new format therefore needs its row here before a data set of it can reach
// the queue.
constexpr DataSetType kDataSetTypes[] = {
    {QX_FILE_COMTRADE, QueuedFileKind::DFQ_COMTRADE, "COMTRADE"},
    {QX_FILE_JEV, QueuedFileKind::DFQ_JEV, "JEV"},
    {QX_FILE_PVL, QueuedFileKind::DFQ_PVL, "PVL"},
};

/// A key of [Psd] that names the description. The first that is set counts.
struct DescriptionSource {
    // The value looked up under this key is a file name, absolute or relative to the host's
    // directory; an empty value passes the turn to the next source.
    LookedUpKey key;
    char const* context;
    char const* format_name;
    char const* trace_label;
    char const* activity;
    // Fills the session's description from an absolute path. Any status other than kOk ends the
    // reading, and the sources after this one are not tried in its place.
    Status (*load)(Psd&, std::string const& path);
};

// Tells a batch file that is not there from one that cannot be read: read_description lets only
// kDescriptionBatchMissing pass as kOk, so the other statuses of the batch reader still end the
// run.
Status load_batch(Psd& psd, std::string const& path) {
    // A folder in its place is said as one by the batch reader.
    return file_exists(path) || platform::is_directory(path) ? PsdProcessBatchFile(psd, path)
                                                             : kDescriptionBatchMissing;
}

Status load_binary(Psd& psd, std::string const& path) { return PsdLoadBinary(psd, path, false); }

// The order of the rows is their precedence: with both BatchFileName and FileName set, the batch
// file is read and the binary file is never opened.
constexpr DescriptionSource kDescriptionSources[] = {
    {{"Psd", "BatchFileName"}, "LoadPsdBatch", "batch", "Batch", "Processing PSD batch file", load_batch},
    {{"Psd", "FileName"}, "LoadPsdBinary", "binary", "PSD", "Loading PSD binary from", load_binary},
    {{"Psd", "IniFileName"}, "LoadPsdIni", "PELTA INI-like", "INI", "Loading PSD from PELTA INI", PsdLoadPeltaIni},
};

/// A refused data set is posted, and kept for the notes of the answer, which the reports show as well.
void queue_data_set(RecordQueue& queue, std::uint32_t file_type, std::string const& path, char const* uid,
                    std::vector<LeftOutRecord>& refused) {
    auto const* const type = std::ranges::find(kDataSetTypes, file_type, &DataSetType::file_type);
    if (type == std::end(kDataSetTypes)) {
        // A host that listens from warnings on learns that its data set was left out.
        msg_number(kUnknownDataSetType, MsgLevel::kWarning, path);
        // Without this entry the host would see the message only: prepare_signals hands the
        // refused list to note_left_out_records once the signals are prepared.
        refused.push_back({path, kUnknownDataSetType});
        return;
    }
    QX_TRACE(1, "Loading %s file (file=%s)\nRecordUID=%s\n", type->name, path.c_str(), uid);
    msg_progress(transl_text("Loading disturbance record..."));

    // The samples are read during the run, which changes the current directory. A relative path that the system
    // opens, but that would be too long with the current directory in front, is read from this directory then.
    std::string const absolute = path.empty() ? path : platform::absolute_host_path(path);
    // True only where the directory in front makes the difference: the path as given is within the
    // limit and its absolute form is beyond it. A path that is too long by itself stays absolute
    // and is left to the reader to refuse or take.
    bool const as_given = absolute.size() > platform::kLongestPath && path.size() <= platform::kLongestPath;
    std::string const read = as_given ? path : absolute;
    remember_given_record(path, read);
    std::string refusal;
    // A status other than kOk is a refusal, and its text decides the detail posted. For path
    // a.cfg, no text gives "a.cfg", the text "bad header" gives "a.cfg: bad header", and a text
    // that already starts with a file of the record is posted alone, so that the name is not said
    // twice.
    if (Status const status = dfq_queue_dat(queue, type->kind, read, uid, &refusal)) {
        // A refusal that begins with a file of the record names the record already.
        std::string const detail = refusal.empty()                          ? path
                                   : begins_with_record_file(read, refusal) ? refusal
                                                                            : path + ": " + refusal;
        msg_number(status, MsgLevel::kUnspecified, detail);
        refused.push_back({path, status, refusal});
    } else if (as_given) {
        // The record just queued is the last one, so this has to follow a successful dfq_queue_dat
        // directly; after a refusal, back() would be another record or none.
        queue.back().directory = platform::current_directory();
    }
}

std::string start_text(RecordStart const& times) {
    std::tm const& start = times.start;
    // tm counts months from 0 and years from 1900, so month 0 prints as 01 and year 100 as 2000.
    // The microseconds are cut to milliseconds, not rounded: 45999 prints as 045.
    return str_printf("%02d.%02d.%04d %02d:%02d:%02d,%03d", start.tm_mday, start.tm_mon + 1, start.tm_year + 1900,
                      start.tm_hour, start.tm_min, start.tm_sec, times.start_us / kMicrosecondsPerMillisecond);
}

void trace_queue(RecordQueue const& queue) {
    // An interval at or below this bound is traced as 0 Hz instead of being divided by; an
    // interval of 0.001 s is traced as 1000 Hz.
    constexpr double kShortestInterval = 1e-30;
    trace_text(true, "DAT entries before auto-grouping:\n");
    int position = 0;
    for (auto const& file : queue) {
        double const interval = file.times.sample_interval;
        trace_printf(true, "  %d: %s\n", ++position, file.path.c_str());
        trace_printf(true, "     Id=%d, RecordUID=%s\n", file.id, file.record_uid.c_str());
        trace_printf(true, "     Recorder %s, record %d, %s\n", file.device_name.c_str(), file.group_number,
                     start_text(file.times).c_str());
        trace_printf(true, "     %d samples at %g Hz, %u analog and %u binary channels\n", file.sample_count,
                     interval > kShortestInterval ? 1 / interval : 0.0, file.analog_count(), file.binary_count());
    }
    trace_text(true, "\n");
}

DetectorFlags wanted_detectors(Options const& options) {
    // A detector serves its message, so a level of kOff leaves its flag out of the mask.
    // Modulation depends on no message level and is always asked for.
    auto const when_reported = [](MsgLevel level, DetectorFlags flags) {
        return level > MsgLevel::kOff ? flags : DetectorFlags::kNone;
    };
    auto const& faults = options.fault_analysis;
    return DetectorFlags::kModulation |
           when_reported(options.verify_inputs.DetectADCSaturationMsg, DetectorFlags::kAdcRange) |
           when_reported(faults.LowCurrentArcingFaultsMsg, DetectorFlags::kHighResistanceFault) |
           when_reported(faults.CurrentTransformerSaturationMsg, DetectorFlags::kCtSaturation) |
           when_reported(faults.InrushMsg, DetectorFlags::kInrush) |
           when_reported(faults.WischerFaultsMsg, DetectorFlags::kSelfExtinguishingFault);
}

void note_times(Preprocessed const& preprocessed, EvaResults& results) {
    // The states must not be empty, since front() and back() are taken unchecked; prepare_signals
    // returns kRunHasNoSystemState before it would call this. The duration runs from the start of
    // the first state to the end of the last: 0.1 s to 0.45 s gives 0.35 s.
    auto const& states = preprocessed.system_states;
    results.event_time = preprocessed.primary_record_times;
    results.time_text = start_text(results.event_time);
    results.start_time = static_cast<float>(states.front().t1);
    results.total_duration = static_cast<float>(states.back().t2 - states.front().t1);
}

void evaluate_programmable_messages(std::span<ProgrammableMessage const> definitions,
                                    Preprocessed const& preprocessed) {
    MessageContext const context{"ProgMess"};
    for (auto const* const record : preprocessed.usable_records) {
        for (auto const& channel : record->binary_channels) progmess_eval_binary(definitions, channel);
        for (auto const& channel : record->analog_channels) progmess_eval_analog(definitions, channel);
    }
}

/// Peak to peak over `count` samples from `first`: twice the amplitude of a sinusoid over a whole cycle, whatever the
/// offset of the record's units.
float peak_to_peak(AnalogChannel const& channel, int first, int count) {
    // The window must lie within the samples and hold at least one, as minmax needs a value to
    // start from. changes_plainly keeps to this by skipping channels shorter than a cycle and
    // cycles under two samples.
    auto const samples = std::span{channel.samples}.subspan(first, count);
    auto const [low, high] = std::ranges::minmax(samples);
    // Samples from -3 to 5 and the same signal shifted to 7 to 15 both give 8, which is why the
    // offset needs no removal first.
    return high - low;
}

/// In a record too short for its changes to be found, a current that grows or falls beyond the fault detector's weak
/// overcurrent ratio, or a voltage that falls below its undervoltage ratio, between the first cycle and the last.
bool changes_plainly(QueuedFile const& record, float frequency, EvaOptions const& options) {
    // Written as a negated comparison, the frequency test also turns away a NaN, which would
    // otherwise reach the division and the rounding below.
    if (record.changes_seen_from < 0 || !(frequency > 0)) return false;
    // Samples in one cycle, to the nearest whole one: 50 Hz at an interval of 0.001 s gives 20,
    // and 16.7 Hz gives 59.88, taken as 60.
    int const cycle = static_cast<int>(std::lround(1.0 / (frequency * record.times.sample_interval)));
    for (AnalogChannel const& channel : record.analog_channels) {
        // Samples past the analysed part do not count, so the last cycle ends where the analysis
        // does. Between one and two cycles the windows overlap: with 30 samples and a cycle of 20,
        // samples 0 to 19 are compared with 10 to 29.
        int const n = std::min(channel.nb_samples(), record.analysed_sample_count);
        if (cycle < 2 || n < cycle || !(channel.is_current() || channel.is_voltage())) continue;
        float const first = peak_to_peak(channel, 0, cycle);
        float const last = peak_to_peak(channel, n - cycle, cycle);
        float const low = std::min(first, last);
        float const high = std::max(first, last);
        // Low and high make the test work both ways: at a ratio of 2, a current going from 10 to
        // 25 counts and so does one from 25 to 10, but not one from 10 to 18. Multiplying instead
        // of dividing lets a current that starts at 0 be compared too.
        if (channel.is_current() && high > options.WeakOvercurrentRatio * low) return true;
        // Only a fall counts for a voltage, so first and last keep their order here: at a ratio of
        // 0.8, 100 falling to 70 is a change, and 70 rising to 100 is none.
        if (channel.is_voltage() && last < options.UndervoltageRatio * first) return true;
    }
    return false;
}

void note_changes(Preprocessed const& preprocessed, EvaOptions const& options, EvaResults& results) {
    MessageContext const context{"Flags"};
    // Flags are only added in this method, so several signs of a change may agree. A second system
    // state is already proof of one; the tests below serve records whose change did not produce a
    // state.
    if (preprocessed.system_states.size() > 1) results.flags |= FaultKind::kAnalogChange;
    float const frequency = preprocessed.system_states.front().mean_frequency();
    // A change in a record's last cycle is too short to become a state of its own, yet the record shows it, and its
    // note says so.
    if (std::ranges::any_of(preprocessed.usable_records, [&](QueuedFile const* record) {
            return changes_plainly(*record, frequency, options) || change_before_end(*record).has_value();
        }))
        results.flags |= FaultKind::kAnalogChange;
    for (auto const* const record : preprocessed.usable_records) {
        // The first entry is the state at the start of the record.
        auto const changes = [](BinaryChannel const& channel) { return channel.raw_changes.size() > 1; };
        if (std::ranges::any_of(record->binary_channels, changes)) results.flags |= FaultKind::kBinaryChange;
    }
}

}  // namespace

void QxSession::LoadDataFile(DataSetDescriptor const& data_set) {
    // A null path or identifier becomes an empty string, since both are used as text from here on.
    // The method returns no status: a failure shows in the messages and in refused_records_, and
    // the caller may go on with its next data set.
    char const* const path = data_set.filePath != nullptr ? data_set.filePath : "";
    try {
        Trace(str_printf("Loading data set '%s'\n", path));
        MessageContext const context{"LoadDataFile"};
        queue_data_set(queue_, data_set.fileType, path, data_set.recordUid != nullptr ? data_set.recordUid : "",
                       refused_records_);
    } catch (std::bad_alloc const&) {
        // The queue is as it was, and the data sets after this one are still offered.
        MessageContext const context{"LoadDataFile"};
        // The context opened inside the try block was destroyed when the exception left it, so the
        // message needs the one opened in this handler to be placed under LoadDataFile.
        msg_number(kQueueOutOfMemory, MsgLevel::kUnspecified, path);
        refused_records_.push_back({path, kQueueOutOfMemory});
    }
    msg_progress();
}

Status QxSession::LoadPowerSystemDescription() {
    Progress("Loading power system description...");
    Trace("Loading PSD\n");
    Status status = kOk;
    {
        MessageContext const context{"LoadPowerSystemDescription"};
        msg_progress(transl_text("Loading system description..."));
        // The earlier description goes before the new one is read, so a second load does not add
        // to the first, and a failed load does not leave the old description in use.
        // prepare_description loads in every run, even where the host has called this before.
        PsdFree(psd_);
        platform::set_current_directory(facts_.host_directory);
        status = read_description();
        // Set again after success and failure alike, because the readers run in between and the
        // host's directory must be current afterwards whatever they did.
        platform::set_current_directory(facts_.host_directory);
    }
    Progress("Power system description loaded");
    return status;
}

// kOk does not mean that something was read: with no key set, or with the batch file missing, the
// description stays empty. prepare_description then finds no station and ends the run with
// kDescriptionHasNoStation.
Status QxSession::read_description() {
    for (auto const& source : kDescriptionSources) {
        std::string const name = configuration_.GetIniString(source.key);
        if (name.empty()) continue;
        {
            MessageContext const context{source.context};
            std::string const path = platform::absolute_path(name, facts_.host_directory);
            Trace(str_printf("Reading power system description from '%s' (%s)\n", path.c_str(), source.format_name));
            QX_TRACE(3, "%s file name: %s\n", source.trace_label, path.c_str());
            if (Status const status = source.load(psd_, path)) {
                msg_number_printf(status, MsgLevel::kError, "%s '%s'%s", source.activity, path.c_str(),
                                  why_binary_not_opened(status, path).c_str());
                // Without its batch file the description is merely empty, which the run then reports.
                return status == kDescriptionBatchMissing ? kOk : status;
            }
        }
        // Reached only after a successful load, and followed by the break that makes the first key
        // set the only one to count.
        CheckPsd(psd_);
        break;
    }
    return kOk;
}

Status QxSession::RunDiagnostic() {
    Progress("Running diagnostic...");
    Trace("Run diagnostic (start)\n");
    Outcome outcome;
    {
        MessageContext const context{"RunDiagnostic"};
        msg_progress(transl_text("Starting diagnostic..."));
        // Created before the steps run, so that the totals traced at the end cover the messages
        // they post.
        MessageTally const tally;
        outcome = run_steps();
        if (outcome.status != kOk) {
            trace_printf(true, "%s\nAbrupt end of run_diagnostic, error no. %d\n", outcome.failure, outcome.status);
        } else {
            trace_printf(true, "Terminating run_diagnostic() - %d errors, %d warnings\n", tally.errors(),
                         tally.warnings());
            msg_progress();
        }
    }
    // Flushed on both ways out, before a failing status is returned, so that the reason for an
    // abrupt end is in the trace when the host gets the status.
    trace_flush();
    if (outcome.status != kOk) return outcome.status;
    Trace("Run diagnostic (end)\n");
    Progress("End of diagnostic");
    return kOk;
}

QxSession::Outcome QxSession::run_steps() {
    // An exception ends the run as a failing step does; the contexts of the steps are popped on its way out.
    try {
        // Each step builds on what the one before left in the session: preprocessing needs the
        // description, and the analysis needs both the description and the preprocessed signals.
        // The first outcome that is not kOk is returned, and the later steps are skipped.
        Outcome outcome = check_queue();
        if (outcome.status == kOk) outcome = prepare_description();
        if (outcome.status == kOk) outcome = prepare_signals();
        if (outcome.status == kOk) outcome = analyse();
        return outcome;
    } catch (std::bad_alloc const&) {
        // bad_alloc derives from std::exception, so its handler has to come first; behind the
        // general one, a lack of memory would be returned as kInternalError.
        return {kOutOfMemory, "Out of memory in run_diagnostic()!"};
    } catch (std::exception const& error) {
        trace_printf(true, "Exception: %s\n", error.what());
    } catch (...) {
        trace_text(true, "Exception of unknown type\n");
    }
    return {kInternalError, "Internal error in run_diagnostic()!"};
}

QxSession::Outcome QxSession::check_queue() const {
    MessageContext const context{"DAT_queue"};
    // Data sets of an unknown type never enter the queue, so a run that was offered nothing else
    // ends here.
    if (queue_.empty()) return {kNothingQueued, "Empty queue when starting run_diagnostic()!"};
    if (tracing(1)) trace_queue(queue_);
    return {};
}

QxSession::Outcome QxSession::prepare_description() {
    msg_progress(transl_text("Loading system description..."));
    if (Status const status = LoadPowerSystemDescription()) return {status, "load_power_system_description() failed!"};
    msg_progress(transl_text("Checking..."));
    // Tested before the defects, so that an empty description is reported as having no station.
    if (psd_.stations.empty()) return {kDescriptionHasNoStation, "psd.nb_stations<1!"};
    if (psd_.networks.empty()) return {kDescriptionHasNoNetwork, "psd.nb_networks<1!"};
    // Each defect was said where it stands; an answer on such a description could be plainly wrong.
    if (!psd_.defects.empty() || psd_.defects_found > 0) {
        msg_number_printf(kDescriptionDefective, MsgLevel::kError,
                          "%zu defects of its tables and %zu of the whole, each said above with its file and line",
                          psd_.defects.size(), psd_.defects_found);
        return {kDescriptionDefective, "The description does not hold together!"};
    }
    note_description_cuts(psd_, results_.notes);
    return {};
}

QxSession::Outcome QxSession::prepare_signals() {
    std::vector<ProgrammableMessage> definitions;
    Status const loaded = progmess_load(support_files_.programmable_messages, definitions);
    // Programmable messages are optional: a missing file lets the run go on, while any other
    // failure to load them ends it.
    if (loaded != kOk && loaded != kProgMessNoFile) return {loaded, "progmess_load() failed!"};

    if (Outcome const outcome = preprocess(definitions); outcome.status != kOk) return outcome;
    // Counted after preprocessing, which was given this queue: a single record of this kind is
    // enough to go on.
    if (dfq_count(queue_, QueuedFileKind::DFQ_BIN) == 0) return {kNothingConverted, "Empty queue after PreProc!"};
    if (preprocessed_.system_states.empty()) return {kRunHasNoSystemState, "nb_system_states<1!"};

    msg_progress(transl_text("Diagnostic in progress..."));
    note_times(preprocessed_, results_);
    note_left_out_records(refused_records_, queue_, preprocessed_, results_.notes);
    note_record_cuts(preprocessed_, options_, results_.notes);
    // May change psd_, so its place matters: after preprocessing, whose state frequencies and
    // voltages it compares, and before analyse, which has to see the corrected values. A network
    // described with 63.5 kV whose phases show about that voltage before the fault leaves here
    // with about 110 kV.
    note_records_against_description(hold_description_against_records(psd_, preprocessed_), results_.notes);
    if (options_.session.RunProgrammableMessages) evaluate_programmable_messages(definitions, preprocessed_);
    note_changes(preprocessed_, options_.eva, results_);
    return {};
}

QxSession::Outcome QxSession::preprocess(std::span<ProgrammableMessage const> definitions) {
    msg_progress(transl_text("Pre-processing disturbance records..."));
    options_.pst.whitening_filter_path = support_files_.whitening_filters;
    // Derived anew from the message levels in each run, overwriting the mask held in the options.
    // It has to be set before the inputs are put together and handed to preprocessing.
    options_.pst.detector_mask = wanted_detectors(options_);

    MessageContext const context{"PreProc"};
    PreprocessingInputs const inputs{
        .psd = psd_,
        .options = options_,
        .programmable_messages = definitions,
        .output_directory = facts_.output_directory,
        .model_signal_path = support_files_.model_signals,
        .register_tmp_file = [this](std::string const& path) { register_tmp_file(path); },
    };
    // The text goes along even when the status is kOk; RunDiagnostic reads it only for a failing
    // status.
    return {run_preprocessing(inputs, queue_, preprocessed_), "run_preprocessing() failed!"};
}

QxSession::Outcome QxSession::analyse() {
    pass_fault_point(FaultPoint::kAnalysis);
    AnalysisContext const analysis = analysis_context();
    {
        MessageContext const context{"Register"};
        // Fills elements_, which monitoring and event analysis both take, so registration comes
        // first and runs even if just one of them is wanted.
        if (Status const status = register_usable_data(analysis, elements_)) {
            return {status, "register_usable_data() failed!"};
        }
    }
    if (options_.session.RunEquipmentMonitoring) {
        MessageContext const context{"EquipmentMonitoring"};
        if (Status const status = run_monitoring(analysis, configuration_, elements_, monitoring_facts_)) {
            return {status, "run_monitoring() failed!"};
        }
    }
    // With event analysis switched off the run still succeeds, and the results hold what
    // prepare_signals put there.
    if (!options_.session.RunEventAnalysis) return {};
    MessageContext const context{"EVA"};
    // The status is kept, not tested, until the notes below are added: they are written even when
    // the analysis fails, and the status is returned after them.
    Status const status = eva_run_diagnostic(analysis, queue_, elements_, results_, monitor_events_);
    note_analysis_cuts(preprocessed_, results_);
    note_record_doubts(psd_, elements_, preprocessed_, options_.session.RunEquipmentMonitoring, results_);
    note_short_fault_part(elements_, results_);
    note_location_at_line_end(psd_, results_);
    note_fault_resistance_seen_from_one_end(results_);
    note_faulted_section(results_);
    return {status, "eva_run_diagnostic() failed!"};
}

// The reference is to the session's own results: it is valid only as long as the session, and a
// later run changes what it shows. A caller that needs them longer has to copy them.
EvaResults const& QxSession::get_diagnostic_results() const {
    Trace("get_diagnostic_results()");
    return results_;
}

}  // namespace qxeva
