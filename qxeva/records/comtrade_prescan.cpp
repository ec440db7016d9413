#include "records/comtrade_prescan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <ranges>

#include "frame/file_texts.hpp"
#include "frame/locked_reads.hpp"
#include "frame/messages.hpp"
#include "frame/repeated_causes.hpp"
#include "frame/strings.hpp"
#include "platform/clock.hpp"
#include "platform/ini_profile.hpp"
#include "platform/paths.hpp"
#include "psd/keywords.hpp"
#include "records/comtrade_data.hpp"
#include "records/record_files.hpp"
#include "records/status_codes.hpp"

namespace qxeva {
namespace {

using platform::IniProfile;

constexpr char const* kEnhancementVersion = "1.0";
constexpr char const* kEnhancingProgram = "RecordProcessor";
constexpr std::size_t kDateLength = 8;
constexpr std::size_t kTimeLength = 6;

void set_default_device_key(ComtradeConfig const& config, QueuedFile& entry) {
    bool const by_id = config.has_1999_layout() && !config.recorder_id.empty();
    entry.enhanced = false;
    entry.device_key_type = by_id ? PsdDeviceKeyType::kComtradeRecDevId : PsdDeviceKeyType::kComtradeStationName;
    entry.device_key_id = by_id ? config.recorder_id : config.station_name;
    entry.device_name = entry.device_key_id;
}

void describe_channels(std::vector<ComtradeChannel> const& channels, QueuedFile& entry) {
    entry.analog_descriptions.clear();
    entry.binary_descriptions.clear();
    for (std::uint32_t index = 0; index < channels.size(); ++index) {
        bool const analog = channels[index].kind == ComtradeChannelKind::kAnalog;
        (analog ? entry.analog_descriptions : entry.binary_descriptions)
            .push_back({analog ? PsdChannelKeyType::kComtradeAnalogNumber : PsdChannelKeyType::kComtradeBinaryNumber,
                        std::to_string(index + 1), index, channel_label(channels[index].name),
                        channels[index].ratio_defect});
    }
}

/// The step of the file's history, from 1, in which the record processor ran.
std::optional<int> enhancing_step(IniProfile const& inf) {
    constexpr int kMaxSteps = 50;
    int const steps = std::min(inf.get_int("BXETR_History", "NbSteps", 0), kMaxSteps);
    for (int step = 1; step <= steps; ++step) {
        if (equals_ignoring_case(inf.get_string("BXETR_History", str_printf("Step%dApp", step)), kEnhancingProgram)) {
            return step;
        }
    }
    return std::nullopt;
}

bool is_enhanced(IniProfile const& inf) {
    if (inf.get_string("BXETR", "Version") != kEnhancementVersion) return false;
    QX_TRACE(2, "This a Brixwell enhanced transient record file - version=\"%s\", date=\"%s\", time=\"%s\"\n",
             kEnhancementVersion, cut(inf.get_string("BXETR", "Date"), kDateLength).c_str(),
             cut(inf.get_string("BXETR", "Time"), kTimeLength).c_str());

    auto const step = enhancing_step(inf);
    if (!step) return false;
    QX_TRACE(1, "BXETR: This record has already been enhanced by %s, date=\"%s\", time=\"%s\"\n", kEnhancingProgram,
             cut(inf.get_string("BXETR_History", str_printf("Step%dDate", *step)), kDateLength).c_str(),
             cut(inf.get_string("BXETR_History", str_printf("Step%dTime", *step)), kTimeLength).c_str());
    return true;
}

void read_record_section(IniProfile const& inf, QueuedFile& entry) {
    constexpr char const* kSection = "BXETR_Record";
    constexpr std::size_t kMaxSourceTypeLength = 127;

    QX_TRACE(2, "BXETR: Original source type: \"%s\"\n",
             cut(inf.get_string(kSection, "OriginalSourceType"), kMaxSourceTypeLength).c_str());
    if (entry.record_uid.empty()) {
        entry.record_uid = cut(inf.get_string(kSection, "UID"), QueuedFile::kMaxUidLength);
        QX_TRACE(2, "BXETR: Record UID: \"%s\"\n", entry.record_uid.c_str());
    }
    entry.synchronized = static_cast<std::uint16_t>(inf.get_int(kSection, "Synchronized", 0));
    if (entry.synchronized != 0) QX_TRACE(2, "BXETR_Record : rec_sync = %d\n", entry.synchronized);
}

void read_device_section(IniProfile const& inf, QueuedFile& entry) {
    constexpr char const* kSection = "BXETR_Device";
    constexpr std::size_t kMaxLabelLength = 79;

    if (std::string const key_type = inf.get_string(kSection, "KeyType"); !key_type.empty()) {
        entry.device_key_type = PsdParseDeviceKeyType(key_type);
        entry.device_key_id = cut(inf.get_string(kSection, "KeyId"), QueuedFile::kMaxKeyLength);
    }
    entry.device_name = cut(inf.get_string(kSection, "Label", entry.device_name), kMaxLabelLength);
}

void read_channel_sections(IniProfile const& inf, std::string const& prefix,
                           std::vector<ChannelDescription>& channels) {
    for (std::size_t i = 0; i < channels.size(); ++i) {
        std::string const section = prefix + std::to_string(i + 1);
        std::string const key_type = inf.get_string(section, "KeyType");
        if (key_type.empty()) continue;
        channels[i].key_type = PsdParseChannelKeyType(key_type);
        channels[i].key_id = cut(inf.get_string(section, "KeyId"), ChannelDescription::kMaxKeyLength);
        channels[i].label = cut(inf.get_string(section, "Label"), ChannelDescription::kMaxLabelLength);
    }
}

void read_enhancements(std::string const& path, QueuedFile& entry) {
    IniProfile const inf = read_shared_profile(record_companion(path, ".INF").on_disk);
    // Nothing of it is read then, which is said: the keys of the record may differ from those that the file gives.
    if (inf.busy()) {
        RepeatedCauses::post(kInfKeptLocked, MsgLevel::kUnspecified,
                             "%s: %s; the record keeps the keys of its configuration file", inf.path().c_str(),
                             inf.error().c_str());
    }
    entry.enhanced = is_enhanced(inf);
    if (!entry.enhanced) {
        QX_TRACE(1, "No BXETR enhancement found in COMTRADE file - default device key={%d,\"%s\"}\n",
                 static_cast<int>(entry.device_key_type), entry.device_key_id.c_str());
        return;
    }
    read_record_section(inf, entry);
    read_device_section(inf, entry);
    QX_TRACE(1, "BXETR: Device key={%d,\"%s\"}, label=\"%s\"\n", static_cast<int>(entry.device_key_type),
             entry.device_key_id.c_str(), entry.device_name.c_str());
    read_channel_sections(inf, "BXETR_A_Ch_", entry.analog_descriptions);
    read_channel_sections(inf, "BXETR_B_Ch_", entry.binary_descriptions);
}

void set_trigger(ComtradeConfig const& config, RecordTimes& times) {
    constexpr double kLeastDistance = 1e-7;

    std::tm trigger{};
    std::int32_t trigger_us = 0;
    if (comtrade_decode_time_stamp(config.trigger_text, config.revision_year, false, trigger, trigger_us) != kOk)
        return;
    double const distance = static_cast<double>(platform::utc_seconds(trigger) - times.start_seconds()) +
                            (trigger_us - times.start_us) * 1e-6;
    times.trigger_valid = std::abs(distance) > kLeastDistance;
    if (times.trigger_valid) times.trigger_time = times.first_sample_time + distance;
}

/// A start or trigger time that cannot be read is said where it stands, once: the record is read again for its
/// conversion. Without its start time the record cannot be placed in time; without its trigger it can. A layout after
/// that of 1991 writes four-digit years day first, so a date with a two-digit year in it is said to be read month
/// first, as the 1991 layout writes it, where a recorder may have meant otherwise.
void say_times(ComtradeConfig const& config, std::string_view cfg_path, RecordTimes const& times) {
    std::tm time{};
    std::int32_t microseconds = 0;
    for (auto const& [text, line] :
         {std::pair{&config.start_text, config.start_line}, std::pair{&config.trigger_text, config.trigger_line}}) {
        if (!config.has_1999_layout() || !comtrade_has_two_digit_year(*text)) continue;
        msg_number_printf(kCfgTwoDigitYear, MsgLevel::kWarning, "%s: \"%s\"", FilePlace{cfg_path, line}.text().c_str(),
                          text->c_str());
        break;
    }
    if (!times.start_valid) {
        msg_number_printf(kCfgBadTimeStamp, MsgLevel::kWarning, "%s: the start time \"%s\" is no date and time",
                          FilePlace{cfg_path, config.start_line}.text().c_str(), config.start_text.c_str());
    }
    if (comtrade_decode_time_stamp(config.trigger_text, config.revision_year, false, time, microseconds) != kOk) {
        msg_number_printf(kCfgBadTimeStamp, MsgLevel::kWarning,
                          "%s: the trigger time \"%s\" is no date and time; the record is taken without it",
                          FilePlace{cfg_path, config.trigger_line}.text().c_str(), config.trigger_text.c_str());
    }
}

/// `path` names the record: its configuration file `cfg_path`, its data file, or any other beside them. A channel
/// line that cannot be read is named in `refusal`, when that is given.
Status describe_record(platform::TextReader& file, std::string_view cfg_path, std::string const& path,
                       ComtradeConfig const& config, QueuedFile& entry, std::string* refusal = nullptr) {
    std::vector<ComtradeChannel> channels;
    if (Status const status = comtrade_decode_channel(file, cfg_path, config, channels); status != kOk) {
        // The codes of a field of the line that was read last, the channel's own.
        if (refusal != nullptr && status >= kCfgBadChannelNumber && status <= kCfgBadSecondary && !channels.empty())
            *refusal = str_printf("%s, channel \"%s\"", FilePlace{cfg_path, file.line_number()}.text().c_str(),
                                  channels.back().name.c_str());
        return status;
    }

    set_default_device_key(config, entry);
    entry.group_number = QueuedFile::kNoGroup;
    entry.sample_count = static_cast<std::int32_t>(
        std::min<std::uint32_t>(config.last_sample, std::numeric_limits<std::int32_t>::max()));
    describe_channels(channels, entry);
    // The recorder's own setting for the network it records, which its signals follow.
    entry.nominal_frequency_valid = true;
    entry.nominal_frequency = config.line_frequency;

    RecordTimes& times = entry.times;
    times.start_valid =
        comtrade_decode_time_stamp(config.start_text, config.revision_year, false, times.start, times.start_us) == kOk;
    read_enhancements(path, entry);
    times.first_sample_time = 0.0;
    times.last_sample_time = config.duration_of(entry.sample_count);
    times.sample_times_valid = true;
    times.sample_interval = 1.0 / config.sampling_rate;
    if (times.start_valid) set_trigger(config, times);
    return kOk;
}

/// How the time stamps of a record that states no rate lie, in the units of the stamps.
struct StampSpacing {
    double mean = 0.0;     ///< Per sample, from the first stamp to the last.
    double tick = 1.0;     ///< Of the clock that wrote them.
    double allowed = 0.0;  ///< How far a step may lie from the steps around it, by the clock's ticks alone.
    /// The clock counts in ticks coarser than a tenth of a step, and several samples may share a tick where the tick
    /// is coarser than the step.
    bool coarse = false;
    bool shares_ticks = false;
    /// The first step that lies beyond what it may differ from the steps before it, per sample where stamps are
    /// missing between; its two rows from 0, and the step before it.
    double worst_step = 0.0;
    double worst_around = 0.0;
    double worst_may_differ = 0.0;
    std::size_t worst_row = 0;
    std::size_t earlier_row = 0;
    bool refused = false;
    /// The stamp that lies farthest beyond what it may lie off the line through the stamps around it: its row from
    /// 0, how far it lies off, and how far it may.
    std::size_t farthest_row = 0;
    double farthest_off = 0.0;
    double farthest_may = 0.0;
    bool off_line = false;
    /// Of coarse stamps, the row from 0 from which the stamps lie later than the line through those before by a
    /// missing sample, how much later, and how far their own spread lets them lie off it.
    std::size_t jump_row = 0;
    double jump = 0.0;
    double jump_may = 0.0;
    bool jumps = false;
    /// Of coarse stamps, the places between two stamps, and those where a missing sample would not show.
    std::size_t places = 0;
    std::size_t unjudged = 0;
};

/// The fewest stamps that a line is drawn through to judge stamps that share ticks: a cycle at 16 samples a cycle.
constexpr std::size_t kFewestOnALine = 16;
/// Enough stamps for the lines on both sides of a place that judge stamps sharing ticks.
constexpr std::size_t kFewestSharingTicks = 2 * kFewestOnALine;

/// Stamps so coarse that a missing sample would not show in most of the record are no clock to time it by.
bool too_coarse_to_judge(StampSpacing const& spacing) {
    return spacing.coarse && 2 * spacing.unjudged > spacing.places;
}

/// The microseconds of one unit of the time stamps; the 1991 layout counts in microseconds.
double stamp_unit_us(ComtradeConfig const& config) { return config.has_1999_layout() ? config.time_multiplier : 1.0; }

/// The share of the steps between neighbouring stamps that differ from the step that most of them take.
double share_of_odd_steps(std::vector<std::int64_t> const& values, std::vector<std::size_t> const& rows) {
    std::vector<std::int64_t> steps;
    for (std::size_t k = 1; k < rows.size(); ++k) {
        if (rows[k] == rows[k - 1] + 1) steps.push_back(values[rows[k]] - values[rows[k - 1]]);
    }
    if (steps.empty()) return 0.0;
    std::ranges::sort(steps);
    std::size_t most = 0;
    for (std::size_t k = 0, run = 0; k < steps.size(); ++k) {
        run = k > 0 && steps[k] == steps[k - 1] ? run + 1 : 1;
        most = std::max(most, run);
    }
    return 1.0 - static_cast<double>(most) / static_cast<double>(steps.size());
}

/// The resolution of the clock that wrote the stamps: the largest unit that they all count in, unless that is so
/// coarse against the mean step that only a clock without jitter can have written them, where it is one unit. A clock
/// that counts more coarsely than the samples come, up to several samples on one tick, is told from that by its steps:
/// the samples fall on its ticks unevenly, so that many steps differ from the most common one, where a clock without
/// jitter gives one step nearly everywhere, and a stamp damaged among them only a few others.
double clock_tick(std::vector<std::int64_t> const& values, std::vector<std::size_t> const& rows, double mean,
                  bool& coarse) {
    // A clock whose tick is a tenth of the step or finer tells each sample's time to within that tenth.
    constexpr double kCoarsestTick = 0.1;  // of the mean step
    // Samples that fall on a coarse clock's ticks unevenly make as many steps differ as the share of a tick by which
    // the step misses a whole number of ticks, or as the share of samples that begin a tick where several share one: a
    // fiftieth at the least for up to 50 samples to a tick. A stamp damaged here and there makes far fewer.
    constexpr double kLeastOddSteps = 0.02;
    std::int64_t tick = 0;
    std::int64_t const first = values[rows.front()];
    for (std::size_t const row : rows) {
        std::int64_t distance = 0;
        // A distance beyond 63 bits is no clock's; the stamps then count in single units.
        if (__builtin_sub_overflow(values[row], first, &distance) ||
            distance == std::numeric_limits<std::int64_t>::min())
            return 1.0;
        tick = std::gcd(tick, distance);
    }
    if (tick <= 0) return 1.0;
    if (static_cast<double>(tick) <= kCoarsestTick * mean) return static_cast<double>(tick);
    // So few stamps that no line through them can show a missing sample are not taken to share ticks.
    coarse = rows.size() >= kFewestSharingTicks && share_of_odd_steps(values, rows) >= kLeastOddSteps;
    return coarse ? static_cast<double>(tick) : 1.0;
}

/// Per sample, from the stamp of row `earlier` to that of row `later`; in double precision, which no pair of 64-bit
/// stamps overflows.
double step_between(std::vector<std::int64_t> const& values, std::size_t earlier, std::size_t later) {
    return (static_cast<double>(values[later]) - static_cast<double>(values[earlier])) /
           static_cast<double>(later - earlier);
}

/// The median of the steps before step `i`, or after it for the first, which a single odd step does not move; so a
/// rate that changes is found at the first step of the new rate.
double step_around(std::vector<double> const& steps, std::size_t i, std::vector<double>& window) {
    // Half a cycle at 16 samples a cycle, the fewest that a recorder takes for phasors: the median of so many steps
    // follows a rate that drifts, and one or two odd steps among them do not move it.
    constexpr std::size_t kNeighbours = 8;
    std::size_t const first = i == 0 ? 1 : i > kNeighbours ? i - kNeighbours : 0;
    std::size_t const end = i == 0 ? std::min(steps.size(), 1 + kNeighbours) : i;
    window.assign(steps.begin() + static_cast<std::ptrdiff_t>(first), steps.begin() + static_cast<std::ptrdiff_t>(end));
    if (window.empty()) return steps[i];
    auto const middle = window.begin() + static_cast<std::ptrdiff_t>(window.size() / 2);
    std::ranges::nth_element(window, middle);
    if (window.size() % 2 != 0) return *middle;
    return (*middle + *std::max_element(window.begin(), middle)) / 2.0;
}

/// Each stamp against the line through the stamps `kReach` samples before and after it. Stamps that jitter by a few
/// ticks, or a rate that drifts as a network's frequency does, keep within a few ticks of it; a clock whose steps
/// wander at random from one sample to the next drifts off it by more.
void find_farthest_off_line(std::vector<std::int64_t> const& values, std::vector<std::size_t> const& rows,
                            StampSpacing& spacing) {
    // As many samples as the median of the steps takes, on each side.
    constexpr std::size_t kReach = 8;
    // Over 16 samples a network's frequency, and so the step of a recorder that follows it, bends by far less than a
    // hundredth; a clock that wanders does not keep within that.
    constexpr double kShareOfStep = 0.01;
    double worst_excess = 0.0;
    for (std::size_t k = kReach; k + kReach < rows.size(); ++k) {
        std::size_t const before = rows[k - kReach];
        std::size_t const after = rows[k + kReach];
        double const local_step = step_between(values, before, after);
        double const on_line = static_cast<double>(values[before]) + local_step * static_cast<double>(rows[k] - before);
        double const off = std::abs(static_cast<double>(values[rows[k]]) - on_line);
        double const may = spacing.allowed + kShareOfStep * std::abs(local_step);
        if (off - may <= worst_excess) continue;
        worst_excess = off - may;
        spacing.farthest_row = rows[k];
        spacing.farthest_off = off;
        spacing.farthest_may = may;
        spacing.off_line = true;
    }
}

/// A straight line through some stamps, by least squares: its value at one place and the spread of the stamps about
/// it, where it is drawn through rows `rows[first]` to `rows[end - 1]`.
struct StampLine {
    double at = 0.0;
    double variance = 0.0;  ///< Of the value at that place.
};

StampLine line_through(std::vector<std::int64_t> const& values, std::vector<std::size_t> const& rows, std::size_t first,
                       std::size_t end, double place, double floor_variance) {
    auto const n = static_cast<double>(end - first);
    double const origin = static_cast<double>(values[rows[first]]);
    double const x0 = static_cast<double>(rows[first]);
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    for (std::size_t k = first; k < end; ++k) {
        double const x = static_cast<double>(rows[k]) - x0;
        double const y = static_cast<double>(values[rows[k]]) - origin;
        sx += x, sy += y, sxx += x * x, sxy += x * y, syy += y * y;
    }
    double const mx = sx / n;
    double const my = sy / n;
    double const vx = sxx / n - mx * mx;
    double const slope = vx > 0 ? (sxy / n - mx * my) / vx : 0.0;
    double const spread = std::max(syy / n - my * my - slope * (sxy / n - mx * my), floor_variance);
    double const from_middle = place - x0 - mx;
    double const variance = spread / n * (1.0 + (vx > 0 ? from_middle * from_middle / vx : 0.0));
    return {origin + my + slope * from_middle, variance};
}

/// Stamps that share ticks hide a missing sample in their steps, but not in the lines that they follow: the line
/// through the stamps after a missing sample lies a step later than that through those before. Each place is judged by
/// the lines through as many stamps on each side as the tick needs, where there are as many, against their spread; a
/// place near the record's ends, where the stamps are too few to tell half a step from their spread, is not judged.
/// A frequency that drifts bends the stamps' line alike on both sides of a place, so the two lines' ends lie apart by
/// the same on both and cancel in their difference.
void find_missing_in_coarse_stamps(std::vector<std::int64_t> const& values, std::vector<std::size_t> const& rows,
                                   StampSpacing& spacing) {
    // At least two and a half cycles at 48 samples a cycle, and more where the tick is coarser: the spread of a line's
    // end through n stamps rounded to their ticks is 2 tick / sqrt(12 n), and kWindowPerSquaredTick stamps for each
    // squared tick per step keep four times that, on both sides, within half a step. Enough that the rounding averages
    // out, few enough that the drift of a network's frequency keeps the stamps on a straight line.
    constexpr std::size_t kLeastWindow = 128;
    constexpr std::size_t kMostWindow = 2048;
    constexpr double kWindowPerSquaredTick = 64.0;
    double const ticks_per_step = spacing.tick / std::abs(spacing.mean);
    auto const window = static_cast<std::size_t>(
        std::clamp(kWindowPerSquaredTick * ticks_per_step * ticks_per_step, double{kLeastWindow}, double{kMostWindow}));
    constexpr std::size_t kFewest = kFewestOnALine;
    // A missing sample moves the line by a whole step; half of one is where the two are told apart.
    constexpr double kShareOfStep = 0.5;
    // How many of the standard deviations of the two lines' difference a jump must exceed, so that the rounding of
    // several thousand stamps does not make one by chance.
    constexpr double kDeviations = 4.0;
    // A stamp rounded to its tick lies anywhere within half a tick of its time: a spread of tick^2 / 12.
    double const rounding = spacing.tick * spacing.tick / 12.0;
    double worst = 1.0;
    spacing.places = rows.size() - 1;
    spacing.unjudged = spacing.places;
    for (std::size_t k = kFewest; k + kFewest <= rows.size(); ++k) {
        // As many stamps on each side: the line through each then misses a drift that bends them by as much on both.
        std::size_t const reach = std::min({window, k, rows.size() - k});
        std::size_t const before = k - reach;
        std::size_t const after = k + reach;
        double const place = (static_cast<double>(rows[k - 1]) + static_cast<double>(rows[k])) / 2.0;
        StampLine const earlier = line_through(values, rows, before, k, place, rounding);
        StampLine const later = line_through(values, rows, k, after, place, rounding);
        double const jump = later.at - earlier.at;
        double const may =
            std::max(kShareOfStep * std::abs(spacing.mean), kDeviations * std::sqrt(earlier.variance + later.variance));
        if (!(may < std::abs(spacing.mean))) continue;  // a whole step would not show here
        --spacing.unjudged;
        if (std::abs(jump) / may <= worst) continue;
        worst = std::abs(jump) / may;
        spacing.jump_row = rows[k];
        spacing.jump = jump;
        spacing.jump_may = may;
        spacing.jumps = true;
    }
}

/// The rows, from 0, whose stamps are there, in order.
std::vector<std::size_t> rows_with_stamps(TimeStamps const& stamps) {
    std::vector<bool> present(stamps.values.size(), true);
    for (std::size_t const row : stamps.missing) present[row] = false;
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < present.size(); ++row) {
        if (present[row]) rows.push_back(row);
    }
    return rows;
}

/// The mean step from the first to the last stamp that is there, and the first step that lies beyond what it may
/// differ from the steps before it. A recorder stamps each sample with the tick of its clock nearest to it, give or
/// take a few ticks of jitter, so two neighbouring stamps may lean apart by twice that; and one that follows the
/// network's frequency with its sampling lets its step drift slowly along the record. A sample missing between two
/// stamps doubles a step, and a stamp that goes back gives a step of less than zero, which no drift or jitter explains;
/// so does a step of zero, unless several samples share the clock's ticks, where a missing sample shows in the lines
/// that the stamps follow instead.
std::optional<StampSpacing> spacing_of(std::vector<std::int64_t> const& values, std::vector<std::size_t> const& rows) {
    // Three ticks of jitter on each stamp and the tick that the clock rounds to, at both ends of a step.
    constexpr double kClockTicks = 8.0;
    // How far the rate of a frequency-tracking recorder may move within half a cycle, and more: its network's
    // frequency moves by a fraction of a per cent in a second.
    constexpr double kShareOfStep = 0.03;
    // What the mean of a step loses to the rounding of double precision.
    constexpr double kRoundingOfMean = 1e-9;  // of a step

    if (rows.size() < 2) return std::nullopt;

    StampSpacing spacing;
    spacing.mean = step_between(values, rows.front(), rows.back());
    spacing.tick = clock_tick(values, rows, spacing.mean, spacing.coarse);
    spacing.shares_ticks = spacing.coarse && spacing.tick > std::abs(spacing.mean);
    spacing.allowed = kClockTicks * spacing.tick + kRoundingOfMean * std::abs(spacing.mean);
    std::vector<double> steps;
    for (std::size_t k = 1; k < rows.size(); ++k) steps.push_back(step_between(values, rows[k - 1], rows[k]));

    std::vector<double> window;
    for (std::size_t i = 0; i < steps.size() && !spacing.refused; ++i) {
        double const around = step_around(steps, i, window);
        double const may_differ = spacing.allowed + kShareOfStep * std::abs(around);
        bool const still = steps[i] < 0.0 || (steps[i] == 0.0 && !spacing.shares_ticks);
        spacing.refused = still || std::abs(steps[i] - around) > may_differ;
        spacing.worst_step = steps[i];
        spacing.worst_around = around;
        spacing.worst_may_differ = may_differ;
        spacing.earlier_row = rows[i];
        spacing.worst_row = rows[i + 1];
    }
    if (spacing.refused) return spacing;
    find_farthest_off_line(values, rows, spacing);
    // A clock that counts more coarsely than a tenth of a step lets the steps hide a missing sample.
    if (!spacing.coarse) return spacing;
    if (!spacing.off_line) find_missing_in_coarse_stamps(values, rows, spacing);
    // The first and the last stamp are each off by up to half a tick, which over a short record is a part of its rate
    // that a phasor feels; the line through all of them is not.
    if (rows.size() > 2) {
        StampLine const start = line_through(values, rows, 0, rows.size(), static_cast<double>(rows.front()), 0.0);
        StampLine const end = line_through(values, rows, 0, rows.size(), static_cast<double>(rows.back()), 0.0);
        spacing.mean = (end.at - start.at) / static_cast<double>(rows.back() - rows.front());
    }
    return spacing;
}

/// The rate lines of a recorder that follows the frequency must each agree with the stamps of their samples, to within
/// what lets them differ from one another and what the clock's tick makes of so many samples: otherwise the rate
/// really changes, and that is not read.
Status check_tracked_rates(std::string_view cfg_path, std::vector<std::int64_t> const& values,
                           std::vector<std::size_t> const& rows, StampSpacing const& spacing, double step_us,
                           ComtradeConfig const& config, std::string& refusal) {
    constexpr double kMicrosecondsPerSecond = 1e6;
    std::size_t first = 0;
    for (TrackedRate const& line : config.tracked_rates) {
        std::size_t const end = std::min<std::size_t>(line.last_sample, values.size());
        // The stamps of the line's samples, from rows[from] to rows[to - 1].
        auto const from = static_cast<std::size_t>(std::ranges::lower_bound(rows, first) - rows.begin());
        auto const to = static_cast<std::size_t>(std::ranges::lower_bound(rows, end) - rows.begin());
        first = std::max(first, end);
        if (to < from + 2) continue;
        StampLine const start = line_through(values, rows, from, to, static_cast<double>(rows[from]), 0);
        StampLine const last = line_through(values, rows, from, to, static_cast<double>(rows[to - 1]), 0);
        double const span = static_cast<double>(rows[to - 1] - rows[from]);
        double const step = (last.at - start.at) / span * step_us;
        double const rate = step > 0 ? kMicrosecondsPerSecond / step : 0.0;
        double const may = kTrackingShare + 2.0 * spacing.tick / (span * std::abs(spacing.mean));
        if (std::abs(rate - line.rate) <= may * line.rate) continue;
        refusal = str_printf("%s: the rate of %g Hz, where the time stamps of samples %zu to %zu give %.6g Hz",
                             FilePlace{cfg_path, line.line}.text().c_str(), line.rate, rows[from] + 1, rows[to - 1] + 1,
                             rate);
        return kCfgSeveralRates;
    }
    return kOk;
}

/// The rate of a record that states none, from its time stamps, when they rise step by step as a recorder's clock
/// gives them, at a fixed rate or at one that follows the network's frequency. The samples are then taken at the
/// mean rate: a recorder that follows the frequency takes as many samples in each cycle, which is what its phasors
/// need, and its stamps lie off the mean by a small part of a cycle. Missing stamps are passed over; the conversion
/// names them.
Status take_rate_from_time_stamps(std::string_view cfg_path, std::string const& dat_path, ComtradeConfig& config,
                                  std::string& refusal) {
    constexpr double kMicrosecondsPerSecond = 1e6;

    TimeStamps stamps;
    if (Status const status = comtrade_read_time_stamps(dat_path, config, stamps, &refusal); status != kOk)
        return status;
    double const step_us = stamp_unit_us(config);
    std::vector<std::size_t> const rows = rows_with_stamps(stamps);
    auto const spacing = spacing_of(stamps.values, rows);
    if (!spacing) {
        refusal = str_printf("%zu time stamps in %s give none", stamps.values.size() - stamps.missing.size(),
                             dat_path.c_str());
        return kNoRateFromTimeStamps;
    }
    double const mean_us = spacing->mean * step_us;
    if (step_us == 0.0) {
        refusal = str_printf("the time multiplier is 0 in %s, so the time stamps in %s give no time",
                             FilePlace{cfg_path, config.time_multiplier_line}.text().c_str(), dat_path.c_str());
        return kNoRateFromTimeStamps;
    }
    if (!(mean_us > 0.0)) {
        refusal = str_printf("the time stamps in %s lie %g us apart on average", dat_path.c_str(), mean_us);
        return kNoRateFromTimeStamps;
    }
    if (spacing->refused && spacing->worst_step <= 0.0) {
        refusal = str_printf("the time stamp of sample %zu %s that of sample %zu, in %s", spacing->worst_row + 1,
                             spacing->worst_step < 0.0
                                 ? str_printf("lies %.10g us before", -spacing->worst_step * step_us).c_str()
                                 : "is the same as",
                             spacing->earlier_row + 1, dat_path.c_str());
        return kNoRateFromTimeStamps;
    }
    if (spacing->refused) {
        std::size_t const between = spacing->worst_row - spacing->earlier_row - 1;
        refusal = str_printf(
            "the time stamps of samples %zu and %zu lie %.10g us apart%s, where the steps around them are %.10g us "
            "and a step may differ from those by %.3g us, in %s",
            spacing->earlier_row + 1, spacing->worst_row + 1, spacing->worst_step * step_us * (between + 1),
            between > 0 ? str_printf(" with %zu missing between", between).c_str() : "",
            spacing->worst_around * step_us, spacing->worst_may_differ * step_us, dat_path.c_str());
        return kNoRateFromTimeStamps;
    }
    if (spacing->off_line) {
        refusal = str_printf(
            "the time stamp of sample %zu lies %.3g us off the line through the stamps of the samples "
            "around it, where a stamp may lie off it by %.3g us, in %s",
            spacing->farthest_row + 1, spacing->farthest_off * step_us, spacing->farthest_may * step_us,
            dat_path.c_str());
        return kNoRateFromTimeStamps;
    }
    if (too_coarse_to_judge(*spacing)) {
        refusal = str_printf(
            "the time stamps count in ticks of %g us, %.3g samples to a tick, too coarse for a missing "
            "sample to show among them at %zu of the %zu places between them, in %s",
            spacing->tick * step_us, spacing->tick / spacing->mean, spacing->unjudged, spacing->places,
            dat_path.c_str());
        return kNoRateFromTimeStamps;
    }
    if (spacing->jumps) {
        refusal = str_printf(
            "the time stamps from about sample %zu on lie %.3g us %s than the line through the stamps before them, "
            "%.2g of the mean step of %.4g us, where their spread lets them lie off it by %.3g us: a sample is %s "
            "there, in %s",
            spacing->jump_row + 1, std::abs(spacing->jump) * step_us, spacing->jump > 0 ? "later" : "earlier",
            std::abs(spacing->jump / spacing->mean), mean_us, spacing->jump_may * step_us,
            spacing->jump > 0 ? "missing" : "too many", dat_path.c_str());
        return kNoRateFromTimeStamps;
    }
    if (Status const status = check_tracked_rates(cfg_path, stamps.values, rows, *spacing, step_us, config, refusal);
        status != kOk)
        return status;
    config.sampling_rate = kMicrosecondsPerSecond / mean_us;
    QX_TRACE(2, "No sampling rate stated; the time stamps lie %.10g us apart on average: %.10g Hz\n", mean_us,
             config.sampling_rate);
    return kOk;
}

/// The row, from 0, before which stamps that the rule above judges show one sample missing: between two neighbouring
/// stamps a step of two of those around it, as far as a step may differ from those; or, in stamps that share ticks, a
/// line through them that lies later by one step from there on, as far as their spread lets it lie off.
std::optional<std::size_t> row_after_a_missing_sample(StampSpacing const& spacing) {
    if (spacing.refused) {
        // A stamp missing between the two would leave it open on which side of it the sample was lost.
        if (spacing.worst_row != spacing.earlier_row + 1 || !(spacing.worst_around > 0.0)) return std::nullopt;
        bool const two_steps = std::abs(spacing.worst_step - 2.0 * spacing.worst_around) <= spacing.worst_may_differ;
        return two_steps ? std::optional{spacing.worst_row} : std::nullopt;
    }
    if (spacing.off_line || too_coarse_to_judge(spacing) || !spacing.jumps || !(spacing.jump > 0.0))
        return std::nullopt;
    return std::abs(spacing.jump - spacing.mean) <= spacing.jump_may ? std::optional{spacing.jump_row} : std::nullopt;
}

/// Puts a missing stamp before row `row`, as a sample missing there would leave it.
void insert_missing_stamp(TimeStamps& stamps, std::size_t row) {
    stamps.values.insert(stamps.values.begin() + static_cast<std::ptrdiff_t>(row), 0);
    for (std::size_t& missing : stamps.missing) missing += missing >= row ? 1 : 0;
    stamps.missing.push_back(row);
}

/// Whether every step between two stamps that stand side by side lies within half a stated step of one step: then no
/// sample is missing between them, and the stamps need no closer look. Stamps that share a coarse clock's ticks step
/// by none and by several steps, and are looked at closely.
bool steps_near_stated(std::vector<std::int64_t> const& values, std::vector<std::size_t> const& missing,
                       double stated_step) {
    if (!std::ranges::is_sorted(missing)) return false;
    double const shortest = 0.5 * stated_step;
    double const longest = 1.5 * stated_step;
    auto next_missing = missing.begin();
    bool earlier_present = false;
    for (std::size_t row = 0; row < values.size(); ++row) {
        bool const present = next_missing == missing.end() || *next_missing != row;
        if (!present) ++next_missing;
        if (present && earlier_present) {
            double const step = static_cast<double>(values[row] - values[row - 1]);
            if (!(step > shortest && step < longest)) return false;
        }
        earlier_present = present;
    }
    return true;
}

}  // namespace

std::vector<std::size_t> comtrade_rows_after_missing_samples(std::vector<std::int64_t> const& values,
                                                             std::vector<std::size_t> const& missing,
                                                             ComtradeConfig const& config) {
    // The rule judges the steps against the median of the 8 around them and the lines against the stamps on both
    // sides; with fewer stamps than a line is drawn through, their spread is no measure.
    constexpr std::size_t kFewestStamps = kFewestOnALine;
    // A recorder that follows the network's frequency but states its nominal rate is off it by as much as the network
    // is off its nominal frequency, a fraction of a per cent. Stamps in another unit than the multiplier says, or
    // a clock that runs for something else, are off by far more, and are not this record's timing.
    constexpr double kAgreement = 0.01;
    // Each place found costs a pass over the stamps; a record that lacks more is no longer one whose stamps tell
    // its samples beyond doubt.
    constexpr std::size_t kMostPlaces = 16;

    // A record with several rate lines, even one that follows the frequency, is timed by its stamps and judged with
    // its prescan, so only a single stated rate is held against them here.
    if (config.states_no_rate() || !(stamp_unit_us(config) > 0.0)) return {};
    if (values.size() - missing.size() < kFewestStamps) return {};
    constexpr double kMicrosecondsPerSecond = 1e6;
    double const stated_step = kMicrosecondsPerSecond / config.sampling_rate / stamp_unit_us(config);
    if (steps_near_stated(values, missing, stated_step)) return {};
    TimeStamps stamps{values, missing};
    std::vector<std::size_t> placed;  // of the missing samples, as the stamps lie with them in place
    for (;;) {
        auto const spacing = spacing_of(stamps.values, rows_with_stamps(stamps));
        if (!spacing) return {};
        auto const row = row_after_a_missing_sample(*spacing);
        if (!row) {
            bool const sound =
                !spacing->refused && !spacing->off_line && !spacing->jumps && !too_coarse_to_judge(*spacing);
            bool const agree = std::abs(spacing->mean / stated_step - 1.0) <= kAgreement;
            if (!sound || !agree) return {};
            break;
        }
        if (placed.size() == kMostPlaces) return {};
        insert_missing_stamp(stamps, *row);
        for (std::size_t& earlier : placed) earlier += earlier >= *row ? 1 : 0;
        placed.push_back(*row);
    }
    // Back to the rows of the file: each place lies after as many missing samples as are placed before it.
    std::ranges::sort(placed);
    for (std::size_t k = 0; k < placed.size(); ++k) placed[k] -= k;
    return placed;
}

Status comtrade_prescan(std::string const& path, QueuedFile& entry, std::string& refusal) {
    if (equals_ignoring_case(platform::split_path(path).extension, ".CFF")) return kCffNotRead;
    RecordFile const cfg = record_companion(path, ".CFG");
    std::string const& cfg_path = cfg.on_disk;
    auto file = platform::TextReader::open(cfg_path);
    if (!file) {
        if (!record_companion(path, ".CFF").on_disk.empty()) return kCffNotRead;
        // The configuration file, where it is not the file given, which the record's name already says.
        if (cfg.named != path) refusal = "looked for " + cfg.shown();
        return kQueueCfgNotOpened;
    }
    ComtradeConfig config;
    if (Status const status = comtrade_decode_cfg_header(*file, cfg_path, config); status != kOk) {
        // The decoder stops on the line that it could not take.
        refusal = FilePlace{cfg_path, file->line_number()}.text();
        return status;
    }
    if (config.states_no_rate()) {
        if (Status const status = take_rate_from_time_stamps(cfg_path, record_data_file(path).on_disk, config, refusal);
            status != kOk)
            return status;
        entry.times.rate_from_time_stamps = config.sampling_rate;
    }
    if (Status const status = describe_record(*file, cfg_path, path, config, entry, &refusal); status != kOk)
        return status;
    say_times(config, cfg_path, entry.times);
    return kOk;
}

Status comtrade_read_inf_enhancements(ComtradeConfig const& config, std::string const& cfg_path, QueuedFile& entry) {
    auto file = platform::TextReader::open(cfg_path);
    if (!file) return kQueueCfgNotOpened;
    entry.nominal_frequency_valid = true;
    entry.nominal_frequency = config.line_frequency;
    entry.record_states.clear();
    entry.system_to_record_state.clear();
    RepeatedCauses const prescanned{RepeatedCauses::Reading::kAgain};
    return describe_record(*file, cfg_path, cfg_path, config, entry);
}

}  // namespace qxeva
