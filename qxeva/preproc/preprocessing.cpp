/*
 * Runs the preprocessing stages in a fixed order: scan and convert the queued records, synchronize
 * them and build common system states, estimate phasors, and refer these to one phase. A stage
 * that returns a status other than kOk ends the run at once, with the result filled only as far as
 * it got. The result refers to records by pointers into the queue, so the queue must outlive it.
 * free_preprocessing empties both sides again.
 */
#include "preproc/preprocessing.hpp"

#include <string>

#include "frame/fault_points.hpp"
#include "frame/messages.hpp"
#include "frame/translation.hpp"
#include "preproc/conversions.hpp"
#include "preproc/phasor_rotation.hpp"
#include "preproc/record_phasors.hpp"
#include "preproc/record_scan.hpp"
#include "preproc/record_sync.hpp"
#include "preproc/state_traces.hpp"
#include "preproc/status_codes.hpp"
#include "preproc/system_states.hpp"

namespace qxeva {
namespace {

/// The primary record is the one that the host handed in first.
Status scan_records(PreprocessingInputs const& inputs, RecordQueue& queue, Preprocessed& result) {
    result.scan_left_out.clear();
    if (queue.empty()) return kNoRecordQueued;
    // Identity and path are copied before the scan, because the scan can take the front record out
    // of the queue and the message below still needs its path.
    auto const primary_id = queue.front().id;
    std::string const primary_path = queue.front().path;
    if (Status const status = RecordScan(inputs.psd, inputs.programmable_messages, queue, &result.scan_left_out);
        status != kOk)
        return status;
    // The scan can succeed and still leave nothing to work on.
    if (queue.empty()) return kNoRecordLeft;
    if (dfq_get_by_id(queue, primary_id) == nullptr) {
        if (inputs.options.pre_processing.TerminateIfPrimaryEntryIsLost) {
            // The run ends by a setting, so the message names the record and the setting that would let it go on.
            msg_number(kPrimaryRecordLost, MsgLevel::kUnspecified,
                       primary_path +
                           "; TerminateIfPrimaryEntryIsLost=1 of [PreProcessing] in Diagnose.ini ends the "
                           "run here, and 0 goes on with the next record");
            return kPrimaryRecordLost;
        }
        // From here on, the record now at the front serves as the primary one, since load_records
        // starts from queue.begin().
        msg_number(kPrimaryRecordReplaced);
    }
    return kOk;
}

Status load_records(PreprocessingInputs const& inputs, RecordQueue& queue, Preprocessed& result) {
    auto primary = queue.begin();
    if (Status const status = ConversionsToBin(inputs, queue, primary, &result.scan_left_out); status != kOk)
        return status;
    // Each record that was skipped has had its message; the caller posts the result.
    if (primary == queue.end() || primary->kind != QueuedFileKind::DFQ_BIN) return kNoRecordLeft;
    // The primary record goes first, wherever it stands in the queue; comparing addresses in the
    // loop keeps it from being listed twice. Removing a listed record from the queue later would
    // leave a dangling pointer here.
    result.usable_records = {&*primary};
    for (auto& record : queue) {
        if (record.kind == QueuedFileKind::DFQ_BIN && &record != &*primary) result.usable_records.push_back(&record);
    }
    msg_progress(transl_text("Loading state information..."));
    result.primary_record_times = primary->times;
    // The list of usable records and the primary times are already set when the missing start time
    // is reported.
    return primary->times.start_valid ? kOk : kPrimaryWithoutStartTime;
}

void build_system_states(Options const& options, Preprocessed& result) {
    trace_states_before_synchronisation(result);
    msg_progress(transl_text("Inter-record synchronization..."));
    pass_fault_point(FaultPoint::kPreprocessing);
    InterRecordSync(options, result.usable_records);
    for (auto* record : result.usable_records) {
        // The channels get their time axis after the records have been synchronized and before the
        // system states are consolidated.
        for (auto& channel : record->analog_channels) {
            channel.channel_dt = record->times.sample_interval;
            channel.channel_t0 = common_origin(*record);
        }
    }
    ConsolidateSystemStates(result);
    trace_states_after_synchronisation(result);
}

Status estimate_phasors(PreprocessingInputs const& inputs, Preprocessed& result) {
    MessageContext const context{"PhasorsEstimation"};
    msg_progress(transl_text("Phasors estimation..."));
    // One detector setup serves all the records of the run.
    DetectorSetup detectors{inputs.options.pst.detector_mask, inputs.model_signal_path};
    for (auto* record : result.usable_records) {
        QX_TRACE(3, "Record #%d\n", record->id);
        // The record states must be split along the system states before the estimate, which works
        // on the record after the split. A failure leaves the records that follow unsplit.
        SplitRecordStates(result.system_states, *record);
        trace_states_after_split(*record);
        Status const status = estimate_record_phasors(inputs.options, result, *record, detectors);
        if (status != kOk) return status;
    }
    return kOk;
}

void discard_short_states(float shortest, Preprocessed& result) {
    for (int s = 0; s < result.nb_system_states(); ++s) {
        double const duration = result.system_states[s].duration();
        // A state exactly as long as the limit is discarded too: with a limit of 0.02 s, only
        // longer states stay.
        if (duration > shortest) continue;
        QX_TRACE(1, "State %d discarded, duration (%lg) .LE. %g\n", s + 1, duration, shortest);
        for (auto* record : result.usable_records) {
            // A negative entry means that this record does not cover the system state.
            int const state = record->system_to_record_state[s];
            if (state < 0) continue;
            // Discarding only marks the summaries as having no phasor. The system state stays in
            // the table, so the state indices used elsewhere remain valid.
            for (auto& channel : record->analog_channels)
                channel.state_summaries[state].phasor_kind = PhasorKind::kNone;
        }
    }
}

void refer_to_common_phase(Options const& options, Preprocessed& result) {
    msg_progress(transl_text("Special tasks..."));
    MessageContext const context{"RotatePhasorsToCommonPhaseReference"};
    for (auto* record : result.usable_records) {
        // The rotation needs the finished system state table, as it integrates the frequencies
        // over it. It does not look at phasor_kind, so discarding short states afterwards does not
        // affect it.
        RotateRecordPhasors(result.system_states, *record);
        ShiftBinaryChangeTimes(*record);
    }
    discard_short_states(options.pre_processing.MinStateDuration, result);
}

void report_adc_range(MsgLevel level, Preprocessed const& result) {
    if (level <= MsgLevel::kOff) return;
    for (int r = 0; r < result.nb_usable_records(); ++r) {
        int number = 0;
        for (auto const& channel : result.usable_records[r]->analog_channels) {
            ++number;
            DetectorFlags found = DetectorFlags::kNone;
            // The flags of the channel's states are merged first, so a channel gets at most one
            // message of each kind, however many states show the condition. Discarded states count
            // as well.
            for (auto const& summary : channel.state_summaries) found |= summary.detector_flags;
            auto const report = [&](Status code) {
                // The record number is the position in usable_records counted from 1, not the
                // record's id.
                msg_number_printf(code, level, "{|Record|} %d, {|Channel|} %d (%s)", r + 1, number,
                                  channel.label.c_str());
            };
            if (has_any(found, DetectorFlags::kAdcSaturation)) report(kAdcSaturated);
            if (has_any(found, DetectorFlags::kAdcBadValue)) report(kAdcOverRange);
        }
    }
}

}  // namespace

// The ADC report comes last, so a run that stopped early posts none.
Status run_preprocessing(PreprocessingInputs const& inputs, RecordQueue& queue, Preprocessed& result) {
    if (Status const status = scan_records(inputs, queue, result); status != kOk) return status;
    if (Status const status = load_records(inputs, queue, result); status != kOk) return status;
    build_system_states(inputs.options, result);
    if (Status const status = estimate_phasors(inputs, result); status != kOk) return status;
    refer_to_common_phase(inputs.options, result);
    trace_summary(result);
    report_adc_range(inputs.options.verify_inputs.DetectADCSaturationMsg, result);
    return kOk;
}

void free_preprocessing(RecordQueue& queue, Preprocessed& result) {
    // Dropping the result first means that no list of usable records remains while their contents
    // are cleared. The records themselves stay in the queue, and fields not named below, such as
    // the times, keep their values.
    result = {};
    for (auto& record : queue) {
        record.device_id = 0;
        record.device = nullptr;
        record.source_id = 0;
        record.analog_channels.clear();
        record.binary_channels.clear();
        record.record_states.clear();
        record.system_to_record_state.clear();
    }
}

}  // namespace qxeva
