#include <algorithm>
#include <optional>
#include <utility>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"
#include "preproc/channel_selection.hpp"
#include "preproc/conversions.hpp"
#include "preproc/estimation/binary_shrinking.hpp"
#include "preproc/estimation/state_synchronisation.hpp"
#include "preproc/frequency_profile.hpp"
#include "preproc/sample_reading.hpp"
#include "preproc/state_traces.hpp"
#include "preproc/status_codes.hpp"

namespace qxeva {
namespace {

constexpr double kShortestInterval = 2e-5;   // 50 kHz
constexpr double kLongestInterval = 0.0025;  // 400 Hz
constexpr int kMostBinaryStates = 100;
/// The recorder model whose current channels flicker by several steps.
constexpr std::string_view kNoisyRecorderModel = "MORVEX R";

/// What is to be processed of a record.
struct Selection {
    int nb_samples = 0;
    NominalFrequency nominal{};
    std::vector<SelectedAnalog> analog{};
    std::vector<SelectedBinary> binary{};
};

int limited_sample_count(QueuedFile const& record, std::uint32_t limit) {
    if (static_cast<std::uint32_t>(record.sample_count) <= limit) return record.sample_count;
    msg_number_printf(kTooManySamples, MsgLevel::kUnspecified, "nb_samples=%d->%u in file %s", record.sample_count,
                      limit, record.path.c_str());
    return static_cast<int>(limit);
}

void trace_time_base(RecordTimes const& times) {
    if (auto const& start = times.start; times.start_valid) {
        QX_TRACE(2, "Time: %02d/%02d/%04d %02d:%02d:%09.6lf\n", start.tm_mday, start.tm_mon + 1, start.tm_year + 1900,
                 start.tm_hour, start.tm_min, start.tm_sec + times.start_us * 1e-6);
    } else {
        QX_TRACE(2, "The time origin of the record is unknown.\n");
    }
    QX_TRACE(2, "Record time span: from t=%lg to t=%lg\n", times.first_sample_time, times.last_sample_time);
    QX_TRACE(2, "The phase reference is t=%lg (sample #1)\n", times.first_sample_time);
    QX_TRACE(2, "Sampling time step: %lg ms\n", times.sample_interval * 1000.0);
}

/// Nothing for a record that cannot be processed.
std::optional<Selection> select_signals(PreProcessingOptions const& options, QueuedFile& record) {
    MessageContext const context{"File"};
    Selection selection{.nb_samples = limited_sample_count(record, options.SamplesLimit)};
    record.analysed_sample_count = selection.nb_samples;
    trace_time_base(record.times);
    if (record.nominal_frequency_valid) {
        QX_TRACE(2, "Nominal frequency read from record: %g Hz\n", record.nominal_frequency);
        selection.nominal = {record.nominal_frequency, NominalFrequency::Source::kRecord};
    }
    double const dt = record.times.sample_interval;
    QX_TRACE(2, "Sampling time step : %g s\n", dt);
    if (!(dt >= kShortestInterval && dt <= kLongestInterval)) {
        double const rate = record.times.rate_from_time_stamps;
        std::string const found =
            rate > 0 ? str_printf("%g Hz from the time stamps of a record that states no rate, ", rate) : "";
        msg_number_printf(kSamplingRateOutOfRange, MsgLevel::kUnspecified,
                          "%sdt=%g in file %s, valid range for the sampling rate is 400Hz to 50kHz", found.c_str(), dt,
                          record.path.c_str());
        return std::nullopt;
    }
    if (CountUsableChannels(record) == 0) {
        msg_number_printf(kNoUsableChannels, MsgLevel::kWarning,
                          "No usable channels in file %s - skipping PVL file generation", record.path.c_str());
        return std::nullopt;
    }
    selection.analog = SelectAnalogChannels(record, options.AnalogChannelsLimit);
    NominalFrequencyFromDescription(selection.analog, selection.nominal);
    selection.binary = SelectBinaryChannels(record, options.BinaryChannelsLimit);
    QX_TRACE(2, "Preparing to process %zu analog channels and %zu binary channels of %d samples\n",
             selection.analog.size(), selection.binary.size(), selection.nb_samples);
    return selection;
}

void trace_channel_transitions(std::span<ChannelTransition const> transitions) {
    QX_TRACE(2, "  Trigger: ");
    if (transitions.empty()) QX_TRACE(2, "None\n");
    for (auto const& transition : transitions) {
        QX_TRACE(2, &transition == &transitions.back() ? "%d(%s)\n" : "%d(%s),", transition.sample + 1,
                 counts_text(transition.counts).c_str());
    }
}

void trace_record_transitions(std::span<SystemTransition const> transitions, int nb_samples, double dt) {
    QX_TRACE(2, "System transistion trigger:\n");
    if (transitions.empty()) QX_TRACE(2, "  None\n");
    for (auto const& transition : transitions) {
        QX_TRACE(2, "  %d(%s,ch_d=%d)\n", transition.start + 1, counts_text(transition.counts).c_str(),
                 transition.matched);
    }
    QX_TRACE(2, "System states :\n");
    int number = 0;
    for (auto const& [first, last, spread] : states_between(transitions, nb_samples)) {
        QX_TRACE(2, "  %2d: samples %4d..%4d -> %4d  (%6.4f..%6.4f -> %6.4f s)\n", ++number, first + 1,
                 first + spread + 1, last + 1, first * dt, (first + spread) * dt, last * dt);
    }
}

/// The steps on the selected signals of one record.
class SignalPreprocessor {
public:
    SignalPreprocessor(Options const& options, QueuedFile& record, Selection selection, ProgressLine& progress)
        : options_{options},
          record_{record},
          selection_{std::move(selection)},
          progress_{progress},
          bin_file_{record.bin_path, platform::OpenMode::kRead},
          name_{display_name(record)},
          dt_{record.times.sample_interval} {}

    Status run() {
        record_.states_ran_out_at = -1;
        record_.change_at_end = -1;
        Status status = pst_init(estimator_, options_.pst,
                                 SignalDescription::of(selection_.nominal.hertz, dt_, selection_.nb_samples));
        if (status == kOk) status = find_transitions();
        if (status != kOk) return status;
        trace_flush();

        std::vector<SampleState> const states = states_between(transitions_, selection_.nb_samples);
        std::vector<StateFrequency> const profile = frequency_profile(states);
        prepare_estimates(states);
        shrink_binary_channels();
        trace_flush();
        store_record_states(states, profile);
        progress_.show(transl_sprintf("{|Processing record|} %s\n{|Done|}", name_.c_str()));
        return pst_term(estimator_);
    }

private:
    [[nodiscard]] SampleWindow all_samples() const { return {0, selection_.nb_samples}; }

    Status find_transitions() {
        if (selection_.analog.empty()) {
            QX_TRACE(1, "No analog channels, skipping transient monitoring and assuming a single system state\n");
            return kOk;
        }
        QX_TRACE(3, "Frequency used for transient monitoring and phasor estimation: %g Hz\n", estimator_.frequency);
        MessageContext const context{"TM"};
        progress_.show(transl_sprintf("{|Processing record|} %s\n{|Transient monitoring|}", name_.c_str()));

        std::vector<std::vector<ChannelTransition>> channel_transitions(selection_.analog.size());
        Status status = pst_tm_begin(estimator_, MonitoringMode{options_.pst.TmMode});
        for (int i = 0; i < std::ssize(channel_transitions) && status == kOk; ++i) {
            status = monitor_channel(i, channel_transitions[i]);
        }
        if (status == kOk) note_changes_seen();
        pst_tm_end(estimator_);
        if (status != kOk) return status;

        QX_TRACE(3, "Performing inter-channel synchronization...\n");
        int ran_out_at = -1;
        int too_late_at = -1;
        status = pst_synchronize_states(estimator_, channel_transitions, transitions_, &ran_out_at, &too_late_at);
        note_states_ran_out(ran_out_at);
        note_change_at_end(too_late_at);
        if (tracing(2)) trace_record_transitions(transitions_, selection_.nb_samples, dt_);
        return status;
    }

    Status monitor_channel(int i, std::vector<ChannelTransition>& transitions) {
        auto const [channel, index] = selection_.analog[i];
        progress_.show(transl_sprintf("{|Processing record|} %s\n{|Transient monitoring|}\n{|Channel %d of %d|}",
                                      name_.c_str(), i + 1, static_cast<int>(selection_.analog.size())));
        QX_TRACE(1, "TM for channel #%d (%s)\n", channel->channel_number + 1, channel->label.c_str());
        if (Status const status = ReadAnalogSamples(*channel, bin_file_, index, all_samples()); status != kOk) {
            // The caller passes only the code on, so the channel at fault is named here.
            msg_number_printf(status, MsgLevel::kError, "channel %s in file %s", channel->label.c_str(),
                              record_.path.c_str());
            return status;
        }
        bool const noisy =
            record_.device != nullptr && equals_ignoring_case(record_.device->model, kNoisyRecorderModel);
        int ran_out_at = -1;
        int too_late_at = -1;
        Status const status =
            pst_transient_monitor(estimator_, *channel, noisy, transitions, &ran_out_at, &too_late_at);
        if (status == kOk) trace_channel_transitions(transitions);
        note_states_ran_out(ran_out_at);
        if (too_late_at >= 0) {
            late_jump_ = late_jump_ < 0 ? too_late_at : std::min(late_jump_, too_late_at);
        }
        return status;
    }

    /// In a record too short for two states of the usual shortest length, where changes can be found: a forward pass
    /// confirms a change a shortest state after the start and a span before the end, a backward pass a shortest state
    /// before the end and a quarter cycle after the start (or its span, if that is less).
    void note_changes_seen() {
        if (!estimator_.forward_filter || !estimator_.backward_filter) return;
        int const n = selection_.nb_samples;
        int const forward = estimator_.forward_filter->span();
        int const backward_span = estimator_.backward_filter->span();
        int const backward = estimator_.backward_confirming_samples(backward_span);
        int const forward_state = estimator_.shortest_channel_state(forward, n);
        int const backward_state = estimator_.shortest_channel_state(backward_span, n);
        if (forward_state >= estimator_.usual_shortest_channel_state(forward) &&
            backward_state >= estimator_.usual_shortest_channel_state(backward_span))
            return;
        int first = n;
        int last = -1;
        for (auto const& [from, to] : {std::pair{forward_state + 1, n - forward}, {backward, n - backward_state - 1}}) {
            if (from > to) continue;
            first = std::min(first, from);
            last = std::max(last, to);
        }
        record_.changes_seen_from = first;
        record_.changes_seen_to = last;
    }

    /// Keeps the first change after which the record holds less than a cycle: the start of a last state that short, a
    /// change too late to start a state, or a jump too late to be confirmed. The phasors after it rest on too few
    /// samples to tell what followed the change.
    void note_change_at_end(int too_late_at) {
        int const last_start = transitions_.empty() ? 0 : transitions_.back().start;
        std::vector<int> changes;
        if (last_start > 0 && selection_.nb_samples - last_start < estimator_.samples_per_cycle())
            changes.push_back(last_start);
        if (too_late_at >= 0) changes.push_back(too_late_at);
        // A jump within the last state's first samples belongs to the change that began it.
        if (late_jump_ >= last_start + estimator_.least_state_samples()) changes.push_back(late_jump_);
        if (!changes.empty()) record_.change_at_end = std::ranges::min(changes);
    }

    /// Keeps the earliest sample from which a transient was not taken for want of states.
    void note_states_ran_out(int sample) {
        if (sample < 0) return;
        int& earliest = record_.states_ran_out_at;
        earliest = earliest < 0 ? sample : std::min(earliest, sample);
    }

    std::vector<StateFrequency> frequency_profile(std::span<SampleState const> states) {
        float const nominal = selection_.nominal.hertz;
        bool const wanted = options_.pre_processing.FrequencyEstimation;
        if (wanted && !selection_.analog.empty()) {
            return EstimateFrequencyProfile({selection_.analog, states, dt_, nominal, name_}, estimator_.filters);
        }
        QX_TRACE(1, "%s%sskipping frequency estimation\n", selection_.analog.empty() ? "No analog channels, " : "",
                 wanted ? "" : "Frequency estimation de-activated by configuration, ");
        QX_TRACE(2, "Default flat frequency profile: %7.4f Hz\n", nominal);
        return std::vector(states.size(), StateFrequency{nominal, nominal});
    }

    /// The phasors themselves wait until the system states are known.
    void prepare_estimates(std::span<SampleState const> states) {
        if (selection_.analog.empty()) QX_TRACE(1, "No analog channels, skipping phasor estimation\n");
        MessageContext const context{"PE", !selection_.analog.empty()};
        for (auto const& selected : selection_.analog) selected.channel->state_estimates = estimates_for(states);
    }

    void shrink_binary_channels() {
        MessageContext const context{"BSH"};
        std::vector<std::uint8_t> samples;
        int number = 0;
        for (auto const [channel, index] : selection_.binary) {
            QX_TRACE(1, "BSH for channel #%d (%s)\n", channel->channel_number, channel->label.c_str());
            progress_.show(transl_sprintf("{|Processing record|} %s\n{|Binary shrinking|}\n{|Channel %d of %d|}",
                                          name_.c_str(), ++number, static_cast<int>(selection_.binary.size())));
            // A contact that cannot be read counts as never set.
            ReadBinarySamples(bin_file_, index, static_cast<int>(record_.analog_channel_count()), all_samples(),
                              samples);
            ShrunkChannel shrunk = pst_shrink_channel(estimator_, samples, kMostBinaryStates);
            channel->raw_changes = std::move(shrunk.states);
            channel->changes_over_cap = shrunk.changes_left_out;
            channel->over_cap_from = shrunk.left_out_from;
        }
    }

    void store_record_states(std::span<SampleState const> states, std::span<StateFrequency const> profile) {
        auto& stored = record_.record_states;
        stored.clear();
        for (std::size_t s = 0; s < states.size(); ++s) {
            stored.push_back({.t1 = states[s].first_sample * dt_,
                              .t2 = (states[s].last_sample + 1) * dt_,
                              .f1 = profile[s].f_ini,
                              .f2 = profile[s].f_fin});
        }
        for (std::size_t s = 0; s < transitions_.size(); ++s) {
            stored[s].end_counts = stored[s + 1].start_counts = transitions_[s].counts;
            stored[s].end_ch_d = stored[s + 1].start_ch_d = transitions_[s].matched;
        }
    }

    Options const& options_;
    QueuedFile& record_;
    Selection selection_;
    ProgressLine& progress_;
    platform::File bin_file_;
    std::string name_;
    double dt_;
    SignalEstimator estimator_;
    std::vector<SystemTransition> transitions_;
    int late_jump_ = -1;  ///< The first jump of any channel too close to the end to be confirmed.
};

}  // namespace

Status SigPreProcFile(Options const& options, QueuedFile& record, ProgressLine& progress, bool& processed) {
    processed = false;
    if (record.kind != QueuedFileKind::DFQ_BIN) return kOk;
    if (!record.times.sample_times_valid) return kSampleTimesInvalid;
    auto selection = select_signals(options.pre_processing, record);
    if (!selection) return kOk;
    Status const status = SignalPreprocessor{options, record, std::move(*selection), progress}.run();
    processed = status == kOk;
    return status;
}

}  // namespace qxeva
