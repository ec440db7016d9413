// The three forms of a recording's times: text, seconds with milliseconds, and seconds with a fraction.
#pragma once

#include <cstdint>
#include <span>

#include "kd_dat.h"

namespace kd_dat {

struct Moment {
    std::int32_t seconds = 0;
    std::int32_t milliseconds = 0;
};

/// Of DD.MM.YYYY hh:mm:ss,mmm, whose digits behind the comma are a fraction of the second.
Moment moment_of(std::span<char const> time_field);

/// Of the recording's time text. In the hour that autumn repeats a text names two instants: time_sec chooses between
/// them, and otherwise the first is meant.
Moment trigger_moment(RecordingRecord const& recording);

// Both give the nearest time that fits into 32 bits of seconds.
Moment truncated_moment(double seconds);
Moment rounded_moment(double seconds);

/// Writes `time` from time_sec and time_msec.
void write_time_text(RecordingRecord& recording);

/// In seconds since 1970.
double trigger_time(RecordingRecord const& recording);

}  // namespace kd_dat
