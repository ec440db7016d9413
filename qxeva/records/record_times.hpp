#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/clock.hpp"

namespace qxeva {

/// When a record begins, by its recorder's clock.
struct RecordStart {
    std::uint8_t viewer_flag = 0;  ///< Of a viewer model file; carried only.
    std::string viewer_text;       ///< Likewise.
    bool start_valid = false;
    std::tm start{};            ///< Local calendar time of the first sample, without daylight saving.
    std::int32_t start_us = 0;  ///< Its microseconds, 0 to 999999.
    bool clock_offset_valid = false;
    double clock_reference = 0.0;  ///< Of a viewer model file; carried only.
    double clock_offset = 0.0;     ///< Seconds to add to the start.
    float clock_offset_tolerance = 0.0F;

    /// `start` in whole seconds since 1970 on the recorder's own calendar, so that differences know no daylight saving.
    [[nodiscard]] std::int64_t start_seconds() const { return platform::utc_seconds(start); }
    /// `start` and `start_us` in seconds since 1970. A double resolves about 0.2 µs there.
    [[nodiscard]] double start_instant() const { return static_cast<double>(start_seconds()) + start_us * 1e-6; }
};

/// The time base of a record. Times are seconds from its start.
struct RecordTimes : RecordStart {
    bool time_uncertainty_valid = false;
    float time_uncertainty_aux = 0.0F;  ///< Of a viewer model file; carried only.
    float time_uncertainty = 0.0F;
    double first_sample_time = 0.0;
    double last_sample_time = 0.0;  ///< One sampling interval after the last sample.
    bool sample_times_valid = false;
    double sample_interval = 0.0;  ///< The reciprocal of the sampling rate.
    /// Hz, of a record that states no rate: what its evenly spaced time stamps give. 0 for every other record.
    double rate_from_time_stamps = 0.0;
    bool trigger_valid = false;  ///< The record names a trigger time other than its start.
    double trigger_time = 0.0;
    std::string viewer_note;  ///< Of a viewer model file; carried only.
};

}  // namespace qxeva
