// The configuration file of a COMTRADE record (IEEE C37.111), in the layouts of 1991 and 1999, with the deviations that
// real recorders produce.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "frame/status.hpp"
#include "platform/text_file.hpp"
#include "records/comtrade_time.hpp"

namespace qxeva {

enum class ComtradeFileType { kAscii = 0, kBinary = 1 };

/// How far the rate lines of one recorder that follows the network's frequency lie apart at most, of a rate. A
/// network's frequency keeps within a fraction of a per cent of its nominal value, and so does the rate of a recorder
/// that takes a fixed number of samples in each of its cycles; rates further apart are changes of rate.
inline constexpr double kTrackingShare = 0.01;

/// A rate line of a recorder that follows the network's frequency: its rate, the last sample taken at it, and its line.
struct TrackedRate {
    double rate = 0.0;  ///< Hz.
    std::uint32_t last_sample = 0;
    std::int32_t line = 0;  ///< From 1.
};

/// All of the file but its channel lines.
struct ComtradeConfig {
    std::int32_t revision_year = 0;
    std::string station_name;
    std::string recorder_id;
    std::uint32_t channel_total = 0;
    std::uint32_t analog_count = 0;
    std::uint32_t digital_count = 0;
    float line_frequency = 0.0F;  ///< Hz.
    std::int32_t rate_count = 0;  ///< Below 1 the recorder announces no fixed rate. Lines of one rate count once.
    double sampling_rate = 0.0;   ///< Hz.
    std::uint32_t last_sample = 0;
    /// The decoder fills the texts only. The writer takes a calendar time instead, unless its year field is 0.
    std::string start_text;
    std::tm start_tm{};
    std::int32_t start_us = 0;
    std::string trigger_text;
    std::tm trigger_tm{};
    std::int32_t trigger_us = 0;
    float time_multiplier = 0.0F;  ///< Of the data file's time stamps; the 1991 layout has none.
    /// The lines of the file, from 1, that hold the start time, the trigger time and the multiplier.
    std::int32_t start_line = 0;
    std::int32_t trigger_line = 0;
    std::int32_t time_multiplier_line = 0;
    ComtradeFileType file_type = ComtradeFileType::kAscii;
    /// Rate lines that differ, but by so little that they are one recorder's that follows the network's frequency: its
    /// samples are then timed by their stamps, as those of a record that states no rate, which must agree with them.
    std::vector<TrackedRate> tracked_rates;

    [[nodiscard]] bool has_1999_layout() const { return revision_year > kComtrade1991; }
    /// Each sample's time stamp gives its time, as a recorder says with the rate 0, with or without a rate count.
    [[nodiscard]] bool states_no_rate() const { return sampling_rate == 0.0; }
    /// The seconds that so many samples take; 0 when the recorder states no rate.
    [[nodiscard]] double duration_of(std::int32_t sample_count) const;
};

enum class ComtradeChannelKind { kAnalog = 1, kDigital = 2 };

struct ComtradeChannel {
    ComtradeChannelKind kind = ComtradeChannelKind::kAnalog;
    std::uint32_t number = 0;  ///< From 1 within its kind.
    std::string name;
    std::string phase;
    std::string component;
    std::string unit;          ///< Without its prefix, and as a symbol where the file has a word.
    double unit_factor = 1.0;  ///< Of that prefix.
    double a = 0.0;            ///< Primary value in `unit` = a * sample + b.
    double b = 0.0;
    double skew = 0.0;
    std::int32_t min = 0;  ///< The declared range of the samples.
    std::int32_t max = 0;
    double primary = 1.0;  ///< The ratio of the instrument transformer.
    double secondary = 1.0;
    /// 1933 or 1934 for secondary values that no transformer ratio turns into primary ones. The analysis can leave
    /// such a channel out, but not use it.
    Status ratio_defect = kOk;
    std::int32_t normal_state = 0;

    /// The values are primary ones, as the decoder makes them wherever the ratio allows.
    [[nodiscard]] bool primary_values() const { return ratio_defect == kOk; }
};

/// The unit with its prefix, such as "kV".
std::string comtrade_unit_text(ComtradeChannel const& channel);

/// Takes the text up to the next comma, and that comma, from the front of `line`. Gives at most `capacity` characters
/// of it, and none from a NUL on; blanks and tabs are kept. The decoders hand it a line whose fields are separated by
/// tabs with commas in their place.
std::string cfg_next_field(std::string_view& line, std::size_t capacity = std::string_view::npos);

/// Decodes the lines before and after the channel lines. After a failure `config` holds what was read until then.
/// `path` names the file in messages.
Status comtrade_decode_cfg_header(platform::TextReader& file, std::string_view path, ComtradeConfig& config);

/// Goes back to the channel lines and decodes them, analog channels first. A name is taken up to a NUL that it holds,
/// and one that is then that of an earlier channel of its kind is left empty.
Status comtrade_decode_channel(platform::TextReader& file, std::string_view path, ComtradeConfig const& config,
                               std::vector<ComtradeChannel>& channels);

/// The two decoders for a file that is not open yet. Within a `RepeatedCauses` reading again they post nothing.
Status comtrade_open_cfg(std::string const& path, ComtradeConfig& config);
Status comtrade_read_cfg(std::string const& path, ComtradeConfig const& config, std::vector<ComtradeChannel>& channels);

/// Writes a file that decodes to the same values.
Status comtrade_write_cfg(std::string const& path, ComtradeConfig const& config,
                          std::vector<ComtradeChannel> const& channels);

/// A handle with a name.
struct NamedHandle {
    std::uint32_t handle = 0;
    std::string name{};

    void reset() { *this = {}; }
};

}  // namespace qxeva
