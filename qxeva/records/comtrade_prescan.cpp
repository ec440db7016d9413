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
    double allowed = 0.0;  ///< How far a step may lie from the steps around it, by the clock's ticks alone.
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
};

/// The resolution of the clock that wrote the stamps: the largest unit that they all count in, unless that is so
/// coarse against the mean step that only a clock without jitter can have written them, where it is one unit.
double clock_tick(std::vector<std::int64_t> const& values, std::vector<bool> const& present, std::int64_t first,
                  double mean) {
    constexpr double kCoarsestTick = 0.1;  // of the mean step
    std::int64_t tick = 0;
    for (std::size_t row = 0; row < values.size(); ++row) {
        std::int64_t distance = 0;
        if (!present[row]) continue;
        // A distance beyond 63 bits is no clock's; the stamps then count in single units.
        if (__builtin_sub_overflow(values[row], first, &distance) ||
            distance == std::numeric_limits<std::int64_t>::min())
            return 1.0;
        tick = std::gcd(tick, distance);
    }
    return tick > 0 && static_cast<double>(tick) <= kCoarsestTick * mean ? static_cast<double>(tick) : 1.0;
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
    constexpr std::size_t kNeighbours = 8;  // half a cycle at 16 samples a cycle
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
    constexpr std::size_t kReach = 8;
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

/// The mean step from the first to the last stamp that is there, and the first step that lies beyond what it may
/// differ from the steps before it. A recorder stamps each sample with the tick of its clock nearest to it, give or
/// take a few ticks of jitter, so two neighbouring stamps may lean apart by twice that; and one that follows the
/// network's frequency with its sampling lets its step drift slowly along the record. A sample missing between two
/// stamps doubles a step, and a stamp that goes back gives a step of zero or less, which no drift or jitter explains.
std::optional<StampSpacing> spacing_of(TimeStamps const& stamps) {
    // Three ticks of jitter on each stamp and the tick that the clock rounds to, at both ends of a step.
    constexpr double kClockTicks = 8.0;
    // How far the rate of a frequency-tracking recorder may move within half a cycle, and more: its network's
    // frequency moves by a fraction of a per cent in a second.
    constexpr double kShareOfStep = 0.03;
    constexpr double kRoundingOfMean = 1e-9;  // of a step

    std::vector<bool> present(stamps.values.size(), true);
    for (std::size_t const row : stamps.missing) present[row] = false;
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < present.size(); ++row) {
        if (present[row]) rows.push_back(row);
    }
    if (rows.size() < 2) return std::nullopt;

    auto const& values = stamps.values;
    StampSpacing spacing;
    spacing.mean = step_between(values, rows.front(), rows.back());
    spacing.allowed = kClockTicks * clock_tick(values, present, values[rows.front()], spacing.mean) +
                      kRoundingOfMean * std::abs(spacing.mean);
    std::vector<double> steps;
    for (std::size_t k = 1; k < rows.size(); ++k) steps.push_back(step_between(values, rows[k - 1], rows[k]));

    std::vector<double> window;
    for (std::size_t i = 0; i < steps.size() && !spacing.refused; ++i) {
        double const around = step_around(steps, i, window);
        double const may_differ = spacing.allowed + kShareOfStep * std::abs(around);
        // A stamp that does not go forward is refused however small the step.
        spacing.refused = steps[i] <= 0.0 || std::abs(steps[i] - around) > may_differ;
        spacing.worst_step = steps[i];
        spacing.worst_around = around;
        spacing.worst_may_differ = may_differ;
        spacing.earlier_row = rows[i];
        spacing.worst_row = rows[i + 1];
    }
    if (!spacing.refused) find_farthest_off_line(values, rows, spacing);
    return spacing;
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
    double const step_us = config.has_1999_layout() ? config.time_multiplier : 1.0;  // the 1991 layout counts in us
    auto const spacing = spacing_of(stamps);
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
    config.sampling_rate = kMicrosecondsPerSecond / mean_us;
    QX_TRACE(2, "No sampling rate stated; the time stamps lie %.10g us apart on average: %.10g Hz\n", mean_us,
             config.sampling_rate);
    return kOk;
}

}  // namespace

Status comtrade_prescan(std::string const& path, QueuedFile& entry, std::string& refusal) {
    if (equals_ignoring_case(platform::split_path(path).extension, ".CFF")) return kCffNotRead;
    std::string const cfg_path = record_companion(path, ".CFG").on_disk;
    auto file = platform::TextReader::open(cfg_path);
    if (!file) return record_companion(path, ".CFF").on_disk.empty() ? kQueueCfgNotOpened : kCffNotRead;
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
