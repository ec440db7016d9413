#include "monitoring/micro_events.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "frame/messages.hpp"
#include "monitoring/status_codes.hpp"
#include "numerics/angles.hpp"
#include "preproc/estimation/estimator.hpp"
#include "preproc/system_states.hpp"

namespace qxeva {
namespace {

using Kind = MicroEventKind;

MicroEventPhase phase_of(Channel const& channel) {
    switch (channel.phase) {
        case PsdPhase::kL1: return MicroEventPhase::kL1;
        case PsdPhase::kL2: return MicroEventPhase::kL2;
        case PsdPhase::kL3: return MicroEventPhase::kL3;
        case PsdPhase::kL1L2L3: return MicroEventPhase::kL1L2L3;
        default: return MicroEventPhase::kUndefined;
    }
}

/// What it means when a contact is set and when it is cleared.
struct ContactMeaning {
    Kind set = Kind::kUndefined;
    Kind cleared = Kind::kUndefined;
};

ContactMeaning meaning_of(PsdBinarySignal signal) {
    using enum PsdBinarySignal;
    if (signal >= kProtectionGeneralTrip && signal <= kProtectionDiffTrip) return {Kind::kProtectionTrip};
    if (signal >= kProtectionReclose && signal <= kProtectionAutorecloseThreePole) return {Kind::kProtectionReclose};
    switch (signal) {
        case kGlobalProtectionTrip: return {Kind::kProtectionTrip};
        case kBreakerTripCmd: return {Kind::kOpeningCommand};
        case kBreakerCloseCmd: return {Kind::kClosingCommand};
        case kBreakerOpen: return {Kind::kOpening, Kind::kClosing};
        case kBreakerClosed: return {Kind::kClosing, Kind::kOpening};
        default: return {};
    }
}

/// Slides a window of one period, and a short one behind it, along a current.
class CurrentScan {
public:
    CurrentScan(AnalogChannel const& channel, int period, int short_window, int step)
        : channel_{channel}, period_{period}, short_window_{short_window}, step_{step} {
        sums_.reserve(channel.samples.size() + 1);
        sums_.emplace_back();
        for (double const x : channel.samples) sums_.push_back({sums_.back().values + x, sums_.back().squares + x * x});
    }

    /// Where the current ceased before each quiet stretch. No second drop is looked for within a period, and none in
    /// what the short window of the last one found quiet: that is the ringing of the recorder's filter behind a zero.
    void find_drops(double open_current, double ratio, MicroEvents& events) const {
        for (int k = 0, next_allowed = 0, quiet_until = -1; k <= last_position(); k += step_) {
            if (k < next_allowed || !(true_rms(k) > open_current && peak_to_peak(k) < ratio * true_rms(k))) continue;
            int const end = end_of_current(k, open_current);
            if (end <= quiet_until) continue;
            add(Kind::kCurrentDrop, k, end, events);
            next_allowed = k + period_;
            quiet_until = k + period_ + short_window_;
        }
    }

    /// The last instant of each quiet stretch, which is the first when coming from the end.
    void find_rises(double open_current, double ratio, MicroEvents& events) const {
        for (int k = last_position(), limit = k; k >= 0; k -= step_) {
            if (k > limit || !(rms(k) < open_current && peak_to_peak(k) > ratio * rms(k))) continue;
            add(Kind::kCurrentRise, k, k + period_, events);
            limit = k - period_;
        }
    }

private:
    /// Over all samples before a position.
    struct Sums {
        double values = 0.0;
        double squares = 0.0;
    };

    [[nodiscard]] int last_position() const { return channel_.nb_samples() - period_ - short_window_; }

    /// The standard deviation of the period that starts at k: the rms of its alternating part, which is what a pole
    /// breaks and what a closing makes.
    [[nodiscard]] double rms(int k) const {
        double const mean = (sums_[k + period_].values - sums_[k].values) / period_;
        return std::sqrt(std::max(0.0, mean_square(k) - mean * mean));
    }

    /// The rms of the period that starts at k, its mean included. A pole that carries a one-sided current after the
    /// others opened has little alternating part, and its quiet window is held against the whole of what it carried:
    /// held against the alternating part alone, the noise of the open pole would hide where it stopped.
    [[nodiscard]] double true_rms(int k) const { return std::sqrt(std::max(0.0, mean_square(k))); }

    [[nodiscard]] double mean_square(int k) const { return (sums_[k + period_].squares - sums_[k].squares) / period_; }

    /// The range of the short window behind that period, zero included.
    [[nodiscard]] double peak_to_peak(int k) const {
        auto const [lowest, highest] = std::ranges::minmax(channel_.samples.span().subspan(k + period_, short_window_));
        return std::max(0.0F, highest) - std::min(0.0F, lowest);
    }

    /// Where the current of the period that starts at k ceased: behind its last sample above the peak of the largest
    /// current of an open breaker, or else at the quiet window behind the period. That window may begin well after
    /// the current ceased, when the recorder's noise fills the first windows behind it.
    [[nodiscard]] int end_of_current(int k, double open_current) const {
        auto const x = channel_.samples.span();
        int const quiet = k + period_;
        int loud = quiet - 1;
        while (loud >= k && !(std::abs(x[loud]) > kSqrt2 * open_current)) --loud;
        return loud < k ? quiet : loud + 1;
    }

    /// An event at sample `at`, found by the windows that start at k.
    void add(Kind kind, int k, int at, MicroEvents& events) const {
        if (events.size() >= kMostMicroEvents) return;
        int const sample = k + period_;
        double const after = sample + period_ <= channel_.nb_samples() ? rms(sample) : peak_to_peak(k) / (2.0 * kSqrt2);
        MicroEvent const event{static_cast<float>(at * channel_.channel_dt + channel_.channel_t0), kind,
                               phase_of(channel_), static_cast<float>(rms(k)), static_cast<float>(after)};
        QX_TRACE(2, "  Micro-event from \"%s\": time=%6.4f, type=%s, phase=%s, rms_before=%g, peak_to_peak_after=%g\n",
                 channel_.label.c_str(), event.time, micro_event_name(kind), micro_event_name(event.phase),
                 event.rms_before, peak_to_peak(k));
        events.push_back(event);
    }

    AnalogChannel const& channel_;
    int period_;
    int short_window_;
    int step_;
    std::vector<Sums> sums_;
};

void trace_skipped(char const* reason) { QX_TRACE(4, "  %s -> skipped for micro-event analysis\n", reason); }

/// The contacts of a breaker travel for 10 ms and more, so a contact that changes again sooner does not follow them.
constexpr double kFastestOperation = 0.01;
/// A contact that bounces as it settles changes a few times within that. More changes in a row are a chattering
/// contact, which says nothing about what the breaker did.
constexpr std::size_t kMostBounces = 4;

/// The changes [first, last] of a contact, each less than an operation after the one before.
struct ChangeRun {
    std::size_t first = 0;
    std::size_t last = 0;

    [[nodiscard]] std::size_t count() const { return last - first + 1; }
};

/// The runs of changes that make a chattering contact. The first entry is the state in which the record began.
std::vector<ChangeRun> chattering_runs(std::span<BinaryChange const> changes) {
    std::vector<ChangeRun> runs;
    for (std::size_t first = 1; first < changes.size();) {
        std::size_t last = first;
        while (last + 1 < changes.size() && changes[last + 1].start - changes[last].start < kFastestOperation) ++last;
        if (last - first + 1 > kMostBounces) runs.push_back({first, last});
        first = last + 1;
    }
    return runs;
}

}  // namespace

char const* micro_event_name(MicroEventKind kind) {
    constexpr std::array kNames{"Undefined",       "Opening command",    "Closing command",
                                "Protection trip", "Protection reclose", "Opening",
                                "Closing",         "Current rise",       "Current drop"};
    return kNames.at(to_underlying(kind));
}

char const* micro_event_name(MicroEventPhase phase) {
    constexpr std::array kNames{"Undefined", "L1", "L2", "L3", "L1L2L3"};
    return kNames.at(to_underlying(phase));
}

bool micro_event_compare(MicroEvent const& a, MicroEvent const& b) {
    return std::tie(a.time, a.phase) < std::tie(b.time, b.phase);
}

CurrentScanSettings CurrentScanSettings::from(Configuration const& configuration) {
    CurrentScanSettings settings;
    auto const read = [&](LookedUpKey key, float& setting, float minimum, float maximum) {
        setting = configuration.GetIniFloatInRange(key, setting, minimum, maximum);
    };
    read({"CircuitBreakerMonitoring", "ShortWindowLength"}, settings.ShortWindowLength, 0.05F, 2.0F);
    read({"CircuitBreakerMonitoring", "MaxRmsCurrentWhenOpen"}, settings.MaxRmsCurrentWhenOpen, 0.001F, 0.1F);
    read({"CircuitBreakerMonitoring", "CurrentRisePeakToPeakToRms"}, settings.CurrentRisePeakToPeakToRms, 2.0F, 50.0F);
    read({"CircuitBreakerMonitoring", "CurrentDropPeakToPeakToRms"}, settings.CurrentDropPeakToPeakToRms, 0.01F, 0.5F);
    return settings;
}

namespace {

Chatter chatter_in(BinaryChannel const& channel, ChangeRun const& run) {
    double const from = channel.changes[run.first].start;
    return {run.count(), from, channel.changes[run.last].start - from};
}

}  // namespace

std::vector<Chatter> chatter_of(BinaryChannel const& channel) {
    std::vector<Chatter> chatter;
    if (meaning_of(channel.information_code).set == Kind::kUndefined) return chatter;
    for (ChangeRun const& run : chattering_runs(channel.changes)) chatter.push_back(chatter_in(channel, run));
    return chatter;
}

void collect_binary_events(BinaryChannel const& channel, MicroEvents& events) {
    QX_TRACE(3, "Binary channel \"%s\"\n", channel.label.c_str());
    ContactMeaning const meaning = meaning_of(channel.information_code);
    if (meaning.set == Kind::kUndefined) return trace_skipped("No supported information code");

    auto const chatter = chattering_runs(channel.changes);
    for (ChangeRun const& changes : chatter) {
        Chatter const run = chatter_in(channel, changes);
        msg_number_printf(kChatteringContact, MsgLevel::kUnspecified, "%s: %zu changes within %.3f s from t=%.3f s",
                          channel.label.c_str(), run.changes, run.span, run.from);
    }
    auto const chattering = [&](std::size_t j) {
        return std::ranges::any_of(chatter, [j](ChangeRun const& run) { return j >= run.first && j <= run.last; });
    };

    // The first entry is the state in which the record began.
    for (std::size_t j = 1; j < channel.changes.size() && events.size() < kMostMicroEvents; ++j) {
        if (chattering(j)) continue;
        BinaryChange const& change = channel.changes[j];
        MicroEvent const event{static_cast<float>(change.start), change.state == 1 ? meaning.set : meaning.cleared,
                               phase_of(channel)};
        if (event.kind == Kind::kUndefined) continue;
        QX_TRACE(2, "  Micro-event from \"%s\": time=%5.3f, type=%s, phase=%s\n", channel.label.c_str(), event.time,
                 micro_event_name(event.kind), micro_event_name(event.phase));
        events.push_back(event);
    }
}

std::optional<double> known_until(BinaryChannel const& channel) {
    if (channel.changes_over_cap == 0 || channel.owner_record == nullptr) return std::nullopt;
    return common_origin(*channel.owner_record) + channel.over_cap_from;
}

void collect_current_events(AnalogChannel const& channel, CurrentScanSettings const& settings, float frequency,
                            float nominal_current, MicroEvents& events) {
    constexpr int kShortestPeriod = 10;
    constexpr int kShortestWindow = 4;
    constexpr float kStepInPeriods = 0.02F;
    QX_TRACE(3, "Analog channel \"%s\"\n", channel.label.c_str());
    if (!channel.is_current() || channel.phase < PsdPhase::kL1 || channel.phase > PsdPhase::kL3) {
        return trace_skipped("Not a phase current");
    }
    if (channel.samples.empty()) return trace_skipped("No samples in memory");

    auto const samples_per_period = static_cast<float>(1.0 / frequency / channel.channel_dt);
    int const period = nearest_count(samples_per_period);
    int const short_window = nearest_count(settings.ShortWindowLength * samples_per_period);
    QX_TRACE(4, "  Processing %d samples with %d samples per period\n", channel.nb_samples(), period);
    if (period < kShortestPeriod || short_window < kShortestWindow) {
        return trace_skipped("Not enough samples per period");
    }

    CurrentScan const scan{channel, period, short_window,
                           std::max(1, nearest_count(kStepInPeriods * samples_per_period))};
    double const open_current = settings.MaxRmsCurrentWhenOpen * nominal_current;
    scan.find_drops(open_current, settings.CurrentDropPeakToPeakToRms, events);
    scan.find_rises(open_current, settings.CurrentRisePeakToPeakToRms, events);
}

}  // namespace qxeva
