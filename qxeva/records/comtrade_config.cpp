#include "records/comtrade_config.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <limits>
#include <optional>

#include "frame/file_texts.hpp"
#include "frame/messages.hpp"
#include "frame/repeated_causes.hpp"
#include "frame/status_codes.hpp"
#include "frame/strings.hpp"
#include "records/delimited_text.hpp"
#include "records/status_codes.hpp"

namespace qxeva {
namespace {

/// Posts what a reading finds, unless the file is read again.
[[gnu::format(printf, 3, 4)]] void say(PostedNumber code, MsgLevel level, char const* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    RepeatedCauses::vpost(code, level, format, arguments);
    va_end(arguments);
}

using platform::TextReader;

constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kMaxRecorderIdLength = 66;
constexpr std::size_t kMaxTimeLength = 83;
constexpr std::size_t kMaxPhaseLength = 2;
constexpr std::size_t kMaxUnitLength = 34;

struct UnitPrefix {
    char letter;
    double factor;
};
// Cyrillic letters arrive as their Windows-1251 bytes: \302 is В, \300 А, \352 к and \312 К.
constexpr UnitPrefix kUnitPrefixes[] = {{'G', 1e9},  {'M', 1e6},    {'k', 1e3},   {'K', 1e3},
                                        {'m', 1e-3}, {'\352', 1e3}, {'\312', 1e3}};

constexpr Keyword<char const*> kUnitWords[] = {
    {"Volt", "V"},    {"Volts", "V"},     {"Voltage", "V"}, {"Ampere", "A"}, {"Amps", "A"},
    {"Amperes", "A"}, {"Amp\350re", "A"}, {"Watt", "W"},    {"Watts", "W"},  {"Hertz", "Hz"},
    {"Herz", "Hz"},   {"\302", "V"},      {"\300", "A"},
};

constexpr Keyword<ComtradeFileType> kFileTypes[] = {{"ASCII", ComtradeFileType::kAscii},
                                                    {"BINARY", ComtradeFileType::kBinary}};
/// Types of the layout of 2013 whose samples are not read.
constexpr Keyword<Status> kUnreadFileTypes[] = {{"BINARY32", kCfgBinary32NotRead}, {"FLOAT32", kCfgFloat32NotRead}};

/// Reads the next line whole, up to the length of a data line. Writers that separate the fields of a line by tabs
/// write no comma in it; in a line with commas a tab is part of its field, as in a name.
Status next_line(TextReader& file, std::string& line) {
    auto const read = file.next_line(kLongestDataLine);
    if (!read) return kCfgCutShort;
    if (read->size() >= kLongestDataLine) {
        QX_TRACE(1, "Line %d of the COMTRADE configuration file has %zu characters or more\n", file.line_number(),
                 kLongestDataLine);
        return kCfgLineTooLong;
    }
    line = *read;
    if (line.find(',') == std::string::npos) std::ranges::replace(line, '\t', ',');
    return kOk;
}

Status skip_lines(TextReader& file, std::uint32_t count) {
    std::string line;
    for (; count > 0; --count) {
        if (Status const status = next_line(file, line); status != kOk) return status;
    }
    return kOk;
}

/// The count that a field begins with; it saturates at 32 bits. A negative number is none.
std::optional<std::uint32_t> scan_count(std::string_view field) {
    constexpr double kLargest = std::numeric_limits<std::uint32_t>::max();
    if (scan_int(field).value_or(-1) < 0) return std::nullopt;
    // A double holds every 32-bit count exactly; it must see the integer's digits only.
    std::string_view const digits = field.substr(0, field.find_first_of(".eE"));
    return static_cast<std::uint32_t>(std::min(scan_double(digits).value_or(kLargest), kLargest));
}

/// Stores the number that the next field begins with; false when it begins with none.
template <typename Number>
bool next_number(std::string_view& line, std::optional<Number> (*scan)(std::string_view), Number& number) {
    auto const scanned = scan(cfg_next_field(line));
    if (scanned) number = *scanned;
    return scanned.has_value();
}

/// A field that the record does not need, which a recorder may leave empty: it then takes its default.
bool next_optional_number(std::string_view& line, double default_value, double& number) {
    std::string const field = cfg_next_field(line);
    auto const scanned = trim(field).empty() ? std::optional{default_value} : scan_double(field);
    if (scanned) number = *scanned;
    return scanned.has_value();
}

/// The name that a field holds, up to a NUL in it, which is said where the file is first read: the name is then
/// another than the file gives.
std::string name_in(std::string_view field, std::size_t capacity, FilePlace place, std::string const& key) {
    return taken_before_nul(field, capacity, place, key);
}

/// The same for the next field, which is taken from the front of `line` with its comma.
std::string next_name(std::string_view& line, std::size_t capacity, FilePlace place, std::string const& key) {
    std::string_view const field = line.substr(0, line.find(','));
    line.remove_prefix(std::min(field.size() + 1, line.size()));
    return name_in(field, capacity, place, key);
}

/// The name field of a channel line, which a writer may put in double quotes so that it holds commas, as in
/// "L1, U1"; the quotes are not part of the name. Takes the field and its comma from the front of `line`.
std::string_view take_name_field(std::string_view& line) {
    std::size_t const open = line.find_first_not_of(' ');
    bool const opens = open != std::string_view::npos && line[open] == '"';
    std::size_t const close = opens ? line.find('"', open + 1) : std::string_view::npos;
    bool const quoted = close != std::string_view::npos && (close + 1 == line.size() || line[close + 1] == ',');
    std::string_view const field = quoted ? line.substr(open + 1, close - open - 1) : line.substr(0, line.find(','));
    line.remove_prefix(std::min((quoted ? close + 1 : field.size()) + 1, line.size()));
    return field;
}

// The header. Each decoder takes one line.

/// A station name with commas in it: the last two fields are the recorder id and the year.
void decode_overfull_first_line(std::string_view line, FilePlace place, ComtradeConfig& config) {
    std::size_t const last = line.rfind(',');
    std::size_t const before_last = line.rfind(',', last - 1);
    config.revision_year = scan_int(before_nul(line.substr(last + 1))).value_or(0);
    QX_TRACE(2, "COMTRADE CFG decoding: %d format\n", config.revision_year);
    config.recorder_id =
        name_in(line.substr(before_last + 1, last - before_last - 1), kMaxRecorderIdLength, place, "the recorder id");
    config.station_name = name_in(line.substr(0, before_last), kMaxNameLength, place, "the station name");
}

/// One recorder family announces the year 1998 and writes a running number where its id belongs.
void mend_numeric_recorder_id(ComtradeConfig& config) {
    constexpr int kAnnouncedYear = 1998;
    if (config.revision_year != kAnnouncedYear || config.station_name.empty()) return;
    auto const number = scan_count(config.recorder_id).value_or(0);
    if (number == 0 || std::to_string(number) != config.recorder_id) return;
    QX_TRACE(3, "KADEL workaround: recorder id discarded (%s) and replaced by station name (%s)\n",
             config.recorder_id.c_str(), config.station_name.c_str());
    config.recorder_id = config.station_name;
}

Status decode_first_line(std::string_view line, FilePlace place, ComtradeConfig& config) {
    constexpr int kLastRevisionYear = 2100;

    auto const commas = static_cast<int>(std::ranges::count(line, ','));
    if (commas == 0) {
        QX_TRACE(1, "Invalid COMTRADE CFG line, no comma found. 1st line is:\n%s\n", std::string{line}.c_str());
        return kCfgBadFirstLine;
    }
    if (commas > 2) {
        QX_TRACE(1, "Automatic correction of 1st CFG line (%d commas found), old line is:\n%s\n", commas,
                 std::string{line}.c_str());
        decode_overfull_first_line(line, place, config);
    } else {
        QX_TRACE(2, "COMTRADE CFG decoding: %s format\n", commas == 1 ? "1991" : "post-1991");
        config.station_name = next_name(line, kMaxNameLength, place, "the station name");
        config.recorder_id = next_name(line, kMaxRecorderIdLength, place, "the recorder id");
        config.revision_year = kComtrade1991;
        if (commas == 2 && !line.empty()) {
            // Text behind the year, in its field or after it, makes the line another one.
            std::string const field = cfg_next_field(line);
            std::string_view const year = trim(field);
            config.revision_year = scan_int(year).value_or(0);
            if (!line.empty() || year.find_first_of(" \t") != std::string_view::npos) return kCfgBadFirstLine;
        }
    }
    if (config.revision_year < kComtrade1991 || config.revision_year > kLastRevisionYear) return kCfgBadRevisionYear;

    if (config.station_name.empty()) say(kCfgNoStationName, MsgLevel::kWarning, "%s", place.text().c_str());
    if (config.has_1999_layout() && config.recorder_id.empty())
        say(kCfgNoRecorderId, MsgLevel::kWarning, "%s", place.text().c_str());
    mend_numeric_recorder_id(config);
    return kOk;
}

Status decode_channel_counts(std::string_view line, ComtradeConfig& config) {
    if (!next_number(line, scan_count, config.channel_total)) return kCfgBadChannelTotal;
    if (config.channel_total == 0) return kCfgNoChannels;
    for (int i = 0; i < 2; ++i) {
        std::string const field = cfg_next_field(line);
        // Some writers put the letters in small case.
        bool const analog = field.find_first_of("Aa") != std::string::npos;
        if (!analog && field.find_first_of("Dd") == std::string::npos) return kCfgBadChannelCount;
        (analog ? config.analog_count : config.digital_count) = scan_count(field).value_or(0);
    }
    if (!line.empty()) return kCfgTextAfterCounts;
    return std::uint64_t{config.analog_count} + config.digital_count == config.channel_total ? kOk : kCfgCountsDiffer;
}

Status decode_line_frequency(std::string_view line, ComtradeConfig& config) {
    constexpr float kLowestHz = 16.0F;
    constexpr float kHighestHz = 61.0F;

    bool const valid = next_number(line, scan_float, config.line_frequency) && config.line_frequency >= kLowestHz &&
                       config.line_frequency <= kHighestHz;
    return valid ? kOk : kCfgBadLineFrequency;
}

Status decode_rate_count(std::string_view line, ComtradeConfig& config) {
    if (!next_number(line, scan_int, config.rate_count)) return kCfgBadRateCount;
    if (config.rate_count < 1) QX_TRACE(1, "Warning! Variable sampling rate!\n");
    return kOk;
}

Status decode_rate(std::string_view line, ComtradeConfig& config) {
    constexpr double kLowestHz = 0.00027;  // one sample an hour
    constexpr double kHighestHz = 1e7;

    if (!next_number(line, scan_double, config.sampling_rate)) return kCfgBadRate;
    // A rate of 0 says that the time stamps carry the time.
    if (config.rate_count >= 1 && config.sampling_rate != 0.0 && config.sampling_rate < kLowestHz)
        return kCfgRateTooLow;
    if (config.sampling_rate > kHighestHz) return kCfgRateTooHigh;
    if (!next_number(line, scan_count, config.last_sample)) return kCfgBadLastSample;
    if (config.last_sample == 0) {
        QX_TRACE(1, "Invalid number of samples: %u!\n", config.last_sample);
        return kCfgNoSamples;
    }
    return kOk;
}

/// Each rate line gives a rate and the number of the last sample taken at it. Lines that all give the same rate are
/// one rate up to the last of those samples; some recorders write a line for each segment of their memory. Lines whose
/// rates lie within `kTrackingShare` of one another are those of a recorder that follows the network's frequency: its
/// samples are timed by their stamps, and the rates are kept to be held against them.
Status decode_rate_lines(TextReader& file, ComtradeConfig& config) {
    int const lines = std::max(config.rate_count, 1);
    double lowest = 0.0;
    double highest = 0.0;
    std::uint32_t last_sample = 0;
    std::vector<TrackedRate> rates;
    std::string line;
    for (int i = 0; i < lines; ++i) {
        if (Status const status = next_line(file, line); status != kOk) return status;
        if (Status const status = decode_rate(line, config); status != kOk) return status;
        if (i == 0) lowest = highest = config.sampling_rate;
        lowest = std::min(lowest, config.sampling_rate);
        highest = std::max(highest, config.sampling_rate);
        if (!(lowest > 0.0 && highest <= lowest * (1.0 + kTrackingShare)) && lowest != highest) {
            QX_TRACE(1, "Sorry, multiple sampling rates are not supported!\n");
            return kCfgSeveralRates;
        }
        rates.push_back({config.sampling_rate, config.last_sample, static_cast<std::int32_t>(file.line_number())});
        last_sample = std::max(last_sample, config.last_sample);
    }
    if (lowest != highest) {
        QX_TRACE(2, "%d sampling rates of %g to %g Hz of a recorder that follows the frequency, up to sample %u\n",
                 lines, lowest, highest, last_sample);
        config.tracked_rates = std::move(rates);
        config.sampling_rate = 0.0;
    }
    if (lines > 1) {
        if (lowest == highest)
            QX_TRACE(2, "%d sampling rates of %g Hz taken as one up to sample %u\n", lines, lowest, last_sample);
        config.rate_count = 1;
    }
    config.last_sample = last_sample;
    return kOk;
}

/// The start or the trigger time as the file writes it, which is decoded where it is used.
Status read_time_line(TextReader& file, std::string_view path, std::string const& key, std::string& text) {
    std::string line;
    if (Status const status = next_line(file, line); status != kOk) return status;
    text = name_in(line, kMaxTimeLength, {path, file.line_number()}, key);
    return kOk;
}

Status decode_file_type(std::string_view line, ComtradeConfig& config) {
    std::string const field = cfg_next_field(line);
    if (auto const unread = find_keyword(kUnreadFileTypes, trim(field))) {
        QX_TRACE(1, "DAT file coding type %s is not read!\n", field.c_str());
        return *unread;
    }
    auto const type = find_keyword(kFileTypes, trim(field));
    if (!type) {
        QX_TRACE(1, "Invalid DAT file coding type: %s!\n", field.c_str());
        return kCfgBadFileType;
    }
    config.file_type = *type;
    return kOk;
}

Status decode_time_multiplier(TextReader& file, std::string_view path, ComtradeConfig& config) {
    config.time_multiplier = 1.0F;
    std::string text;
    Status const status = next_line(file, text);
    config.time_multiplier_line = file.line_number();
    std::string const place = FilePlace{path, file.line_number()}.text();
    if (status == kCfgCutShort) {
        say(kCfgBadTimeMultiplier, MsgLevel::kWarning, "%s: %s", std::string{path}.c_str(),
            "Cannot decode the time stamp multiplier, unexpected EOF found, 1.0 assumed\n");
        return kOk;
    }
    if (status != kOk) return status;
    std::string_view line = text;
    std::string const field = cfg_next_field(line);
    if (auto const multiplier = scan_float(field); multiplier && *multiplier >= 0.0F) {
        config.time_multiplier = *multiplier;
        return kOk;
    }
    say(kCfgBadTimeMultiplier, MsgLevel::kWarning,
        "%s: Cannot decode the time stamp multiplier from \"%s\", 1.0 assumed\n", place.c_str(), field.c_str());
    return kOk;
}

using LineDecoder = Status (*)(std::string_view, ComtradeConfig&);

Status decode_lines(TextReader& file, ComtradeConfig& config, std::initializer_list<LineDecoder> decoders) {
    std::string line;
    for (LineDecoder const decode : decoders) {
        Status status = next_line(file, line);
        if (status == kOk) status = decode(line, config);
        if (status != kOk) return status;
    }
    return kOk;
}

// The channel lines.

/// How a message names a channel: "analog channel #3".
std::string channel_words(ComtradeChannelKind kind, std::uint32_t number) {
    return str_printf("%s channel #%u", kind == ComtradeChannelKind::kAnalog ? "analog" : "digital", number);
}

std::string channel_words(ComtradeChannel const& channel) { return channel_words(channel.kind, channel.number); }

void scale(ComtradeChannel& channel, double factor) {
    channel.a *= factor;
    channel.b *= factor;
}

struct Unit {
    std::string symbol;
    double factor = 1.0;  ///< Of the prefix that `symbol` has lost.
};

/// A prefix counts before two characters or more.
Unit read_unit(std::string_view text) {
    Unit unit{std::string{text}};
    auto const* const prefix =
        text.size() < 2 ? std::end(kUnitPrefixes) : std::ranges::find(kUnitPrefixes, text.front(), &UnitPrefix::letter);
    if (prefix != std::end(kUnitPrefixes)) unit = {std::string{text.substr(1)}, prefix->factor};
    if (auto const symbol = find_keyword(kUnitWords, unit.symbol)) unit.symbol = *symbol;
    return unit;
}

/// Some relays state both sides of the transformer, as in "V/kV". Primary values, which are all that the analysis
/// takes, are in the unit of the primary side.
Unit read_stated_unit(std::string_view text) {
    if (auto const slash = text.find('/'); slash != std::string_view::npos) {
        Unit const secondary = read_unit(trim(text.substr(0, slash)));
        Unit primary = read_unit(trim(text.substr(slash + 1)));
        if (!primary.symbol.empty() && equals_ignoring_case(primary.symbol, secondary.symbol)) return primary;
    }
    return read_unit(text);
}

void normalise_unit(ComtradeChannel& channel) {
    Unit const unit = read_stated_unit(channel.unit);
    channel.unit = unit.symbol;
    channel.unit_factor = unit.factor;
    if (unit.factor == 1.0) return;
    QX_TRACE(4, "  Multiplying scale factor and offset by %lg due to unit prefix\n", unit.factor);
    scale(channel, unit.factor);
}

/// A channel without a true ratio stays as it is; whether it matters depends on the description.
void convert_to_primary_values(ComtradeChannel& channel) {
    constexpr double kUnityTolerance = 1e-4;
    constexpr double kLeastSecondary = 1e-6;

    if (std::abs(channel.primary - 1.0) <= kUnityTolerance && std::abs(channel.secondary - 1.0) <= kUnityTolerance) {
        channel.ratio_defect = kCfgNoRatio;
    } else if (std::abs(channel.secondary) < kLeastSecondary) {
        channel.ratio_defect = kCfgZeroSecondary;
    }
    if (channel.ratio_defect != kOk) {
        QX_TRACE(4, "  Secondary values without a transformer ratio (%lg/%lg)\n", channel.primary, channel.secondary);
        return;
    }
    QX_TRACE(4, "  Converting from secondary to primary values: multiplication by %lg/%lg\n", channel.primary,
             channel.secondary);
    scale(channel, channel.primary / channel.secondary);
}

Status decode_transformer_ratio(std::string_view line, FilePlace place, ComtradeChannel& channel) {
    if (!next_number(line, scan_double, channel.primary)) return kCfgBadPrimary;
    if (!next_number(line, scan_double, channel.secondary)) return kCfgBadSecondary;
    std::string const side = to_upper(trim(cfg_next_field(line)));
    if (side == "S") {
        convert_to_primary_values(channel);
    } else if (side != "P") {
        say(kCfgBadPrimaryFlag, MsgLevel::kUnspecified, "%s: %s", place.text().c_str(), channel_words(channel).c_str());
    }
    return kOk;
}

/// Samples are scaled in single precision, where a larger coefficient would make them infinite.
bool is_usable_coefficient(double value) { return std::abs(value) <= std::numeric_limits<float>::max(); }

/// What a message calls a text of the channel.
std::string text_of(char const* text, ComtradeChannel const& channel) {
    return str_printf("the %s of %s", text, channel_words(channel).c_str());
}

Status decode_analog_fields(std::string_view line, FilePlace place, ComtradeConfig const& config,
                            ComtradeChannel& channel) {
    channel.phase = next_name(line, kMaxPhaseLength, place, text_of("phase", channel));
    channel.component = next_name(line, kMaxNameLength, place, text_of("component", channel));
    channel.unit = cut(trim(next_name(line, std::string_view::npos, place, text_of("unit", channel))), kMaxUnitLength);
    if (!next_number(line, scan_double, channel.a)) return kCfgBadFactor;
    if (!next_number(line, scan_double, channel.b)) return kCfgBadOffset;
    normalise_unit(channel);
    if (!next_optional_number(line, 0.0, channel.skew)) return kCfgBadSkew;
    if (!next_number(line, scan_int, channel.min)) return kCfgBadMinimum;
    if (!next_number(line, scan_int, channel.max)) return kCfgBadMaximum;
    if (config.has_1999_layout()) {
        if (Status const status = decode_transformer_ratio(line, place, channel); status != kOk) return status;
    }
    if (!is_usable_coefficient(channel.a)) return kCfgBadFactor;
    return is_usable_coefficient(channel.b) ? kOk : kCfgBadOffset;
}

/// A normal state other than 0 and 1 is noted in `odd_states` as the channel's number and the state.
void decode_digital_fields(std::string_view line, FilePlace place, ComtradeConfig const& config,
                           ComtradeChannel& channel, std::vector<std::string>& odd_states) {
    if (config.has_1999_layout()) {
        channel.phase = next_name(line, kMaxPhaseLength, place, text_of("phase", channel));
        channel.component = next_name(line, kMaxNameLength, place, text_of("component", channel));
    }
    std::string const field = cfg_next_field(line);
    if (auto const state = scan_int(field).value_or(-1); state == 0 || state == 1) {
        channel.normal_state = state;
    } else {
        odd_states.push_back(str_printf("#%u (%s, line %d)", channel.number, field.c_str(), place.line));
    }
}

/// One message for all the channels, so that a recorder that writes another state on each says it once.
void say_odd_states(std::string_view path, std::vector<std::string> const& odd_states) {
    std::string const file{path};
    if (odd_states.size() == 1) {
        say(kCfgBadNormalState, MsgLevel::kUnspecified, "Digital channel %s holds this normal state in %s",
            odd_states.front().c_str(), file.c_str());
    } else if (!odd_states.empty()) {
        std::string list;
        for (std::string const& channel : odd_states) list += (list.empty() ? "" : ", ") + channel;
        say(kCfgBadNormalState, MsgLevel::kUnspecified, "%zu digital channels hold these normal states in %s: %s",
            odd_states.size(), file.c_str(), list.c_str());
    }
}

/// Where two names of channels of one kind are one up to a NUL that one of them holds, the later channel goes by no
/// name: the two are told apart by their numbers alone.
void refuse_name_met_before(FilePlace place, CutNames& names, std::string_view written, ComtradeChannel& channel) {
    auto const earlier = names.clash(channel.name, cut(written, kMaxNameLength), channel.number);
    if (!earlier) return;
    say(kPsdTextNotRead, MsgLevel::kWarning,
        "%s: the name of %s, as it is taken, is that of %s, \"%s\", so channel #%u goes by no name",
        place.text().c_str(), channel_words(channel).c_str(), channel_words(channel.kind, *earlier).c_str(),
        channel.name.c_str(), channel.number);
    channel.name.clear();
}

/// The channel has its kind and its position within that kind.
Status decode_channel_line(std::string_view line, FilePlace place, ComtradeConfig const& config,
                           ComtradeChannel& channel, CutNames& names, std::vector<std::string>& odd_states) {
    bool const analog = channel.kind == ComtradeChannelKind::kAnalog;
    std::uint32_t stated_number = 0;
    if (!next_number(line, scan_count, stated_number)) return kCfgBadChannelNumber;
    if (stated_number != channel.number &&
        RepeatedCauses::first_time(kCfgChannelOutOfOrder, MsgLevel::kUnspecified, "",
                                   "channels whose numbers differ from their positions", channel_words(channel))) {
        say(kCfgChannelOutOfOrder, MsgLevel::kUnspecified, "%s: %s holds number %u", place.text().c_str(),
            channel_words(channel).c_str(), stated_number);
    }
    std::string_view const written = take_name_field(line);
    channel.name = name_in(written, kMaxNameLength, place, text_of("name", channel));
    refuse_name_met_before(place, names, written, channel);
    QX_TRACE(4, "Decoding COMTRADE %s channel %u of %u (%s)\n", analog ? "analog" : "binary", channel.number,
             analog ? config.analog_count : config.digital_count, channel.name.c_str());

    if (analog) return decode_analog_fields(line, place, config, channel);
    decode_digital_fields(line, place, config, channel, odd_states);
    return kOk;
}

std::optional<TextReader> open_or_trace(std::string const& path) {
    auto file = TextReader::open(path);
    if (!file) QX_TRACE(1, "Error while opening COMTRADE configuration file %s!\n", path.c_str());
    return file;
}

// The writer.

void write_channel(platform::TextWriter& file, ComtradeConfig const& config, ComtradeChannel const& channel) {
    // A name with a comma in it is read back from between quotes.
    bool const quoted = channel.name.find(',') != std::string::npos;
    file.printf(quoted ? "%u,\"%s\"," : "%u,%s,", channel.number, channel.name.c_str());
    if (channel.kind == ComtradeChannelKind::kAnalog || config.has_1999_layout()) {
        file.printf("%s,%s,", channel.phase.c_str(), channel.component.c_str());
    }
    if (channel.kind == ComtradeChannelKind::kDigital) {
        file.printf("%d\n", channel.normal_state);
        return;
    }

    // The prefix goes back to the unit, and so out of the coefficients.
    file.printf("%s,%lg,%lg,%lg,%d,%d", comtrade_unit_text(channel).c_str(), channel.a / channel.unit_factor,
                channel.b / channel.unit_factor, channel.skew, channel.min, channel.max);
    if (config.has_1999_layout()) {
        file.printf(",%g,%g,%c", channel.primary, channel.secondary, channel.primary_values() ? 'P' : 'S');
    }
    file.write("\n");
}

}  // namespace

double ComtradeConfig::duration_of(std::int32_t sample_count) const {
    double const duration = sampling_rate > 0.0 ? sample_count / sampling_rate : 0.0;
    return std::isfinite(duration) ? duration : 0.0;
}

std::string comtrade_unit_text(ComtradeChannel const& channel) {
    auto const* const prefix = std::ranges::find(kUnitPrefixes, channel.unit_factor, &UnitPrefix::factor);
    return prefix == std::end(kUnitPrefixes) ? channel.unit : prefix->letter + channel.unit;
}

std::string cfg_next_field(std::string_view& line, std::size_t capacity) {
    std::size_t const end = std::min(line.find(','), line.size());
    std::string field = cut(before_nul(line.substr(0, end)), capacity);
    line.remove_prefix(std::min(end + 1, line.size()));
    return field;
}

Status comtrade_decode_cfg_header(TextReader& file, std::string_view path, ComtradeConfig& config) {
    config = {};
    std::string first_line;
    Status status = next_line(file, first_line);
    if (status == kOk) status = decode_first_line(first_line, {path, file.line_number()}, config);
    if (status == kOk) status = decode_lines(file, config, {decode_channel_counts});
    if (status != kOk) return status;
    status = skip_lines(file, config.channel_total);
    if (status != kOk) return status;
    status = decode_lines(file, config, {decode_line_frequency, decode_rate_count});
    if (status == kOk) status = decode_rate_lines(file, config);
    if (status == kOk) status = read_time_line(file, path, "the start time", config.start_text);
    config.start_line = file.line_number();
    if (status == kOk) status = read_time_line(file, path, "the trigger time", config.trigger_text);
    config.trigger_line = file.line_number();
    if (status == kOk) status = decode_lines(file, config, {decode_file_type});
    if (status == kOk && config.has_1999_layout()) status = decode_time_multiplier(file, path, config);
    return status;
}

Status comtrade_decode_channel(TextReader& file, std::string_view path, ComtradeConfig const& config,
                               std::vector<ComtradeChannel>& channels) {
    channels.clear();
    file.seek({});
    if (Status const status = skip_lines(file, 2); status != kOk) return status;
    std::vector<std::string> odd_states;
    RepeatedCauses const repeated;
    std::array<CutNames, 2> names;  // analog, digital
    std::string line;
    for (std::uint32_t i = 0; i < config.channel_total; ++i) {
        if (Status const status = next_line(file, line); status != kOk) return status;
        bool const analog = i < config.analog_count;
        ComtradeChannel& channel = channels.emplace_back();
        channel.kind = analog ? ComtradeChannelKind::kAnalog : ComtradeChannelKind::kDigital;
        channel.number = 1 + (analog ? i : i - config.analog_count);
        if (Status const status = decode_channel_line(line, {path, file.line_number()}, config, channel,
                                                      names[analog ? 0 : 1], odd_states);
            status != kOk)
            return status;
    }
    say_odd_states(path, odd_states);
    return kOk;
}

Status comtrade_open_cfg(std::string const& path, ComtradeConfig& config) {
    auto file = open_or_trace(path);
    return file ? comtrade_decode_cfg_header(*file, path, config) : kCfgNotOpened;
}

Status comtrade_read_cfg(std::string const& path, ComtradeConfig const& config,
                         std::vector<ComtradeChannel>& channels) {
    auto file = open_or_trace(path);
    if (Status const status = file ? comtrade_decode_channel(*file, path, config, channels) : kCfgNotOpened;
        status != kOk) {
        return status;
    }
    for (std::size_t i = 0; i < channels.size(); ++i) {
        QX_TRACE(3, "COMTRADE channel %zu: %s #%u, name=\"%s\"\n", i + 1,
                 channels[i].kind == ComtradeChannelKind::kAnalog ? "analog" : "binary", channels[i].number,
                 channels[i].name.c_str());
    }
    return kOk;
}

Status comtrade_write_cfg(std::string const& path, ComtradeConfig const& config,
                          std::vector<ComtradeChannel> const& channels) {
    platform::TextWriter file{path};
    if (!file.is_open()) {
        QX_TRACE(1, "Error while creating COMTRADE configuration file %s!\n", path.c_str());
        return kCfgNotWritten;
    }
    auto const write_time = [&](std::string const& text, std::tm const& time, std::int32_t microseconds) {
        file.write(time.tm_year == 0 ? text : comtrade_time_stamp_text(time, microseconds, config.revision_year));
        file.write("\n");
    };

    file.printf("%s,%s", config.station_name.c_str(), config.recorder_id.c_str());
    if (config.has_1999_layout()) file.printf(",%d", config.revision_year);
    file.printf("\n%u,%uA,%uD\n", config.channel_total, config.analog_count, config.digital_count);
    for (ComtradeChannel const& channel : channels) write_channel(file, config, channel);
    file.printf("%g\n%d\n%lg,%u\n", config.line_frequency, config.rate_count, config.sampling_rate, config.last_sample);
    write_time(config.start_text, config.start_tm, config.start_us);
    write_time(config.trigger_text, config.trigger_tm, config.trigger_us);
    file.write(config.file_type == ComtradeFileType::kBinary ? "BINARY\n" : "ASCII\n");
    if (config.has_1999_layout()) file.printf("%g\n", config.time_multiplier);
    return file.close() ? kOk : kCfgNotWritten;
}

}  // namespace qxeva
