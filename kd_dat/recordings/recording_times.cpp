#include "kd_dat/recordings/recording_times.hpp"

#include <algorithm>
#include <cmath>

#include "kd_dat/frame/texts.hpp"
#include "kd_dat/frame/trace.hpp"

namespace kd_dat {
namespace {

constexpr int kMillisecondsPerSecond = 1000;

Moment split(double seconds, double rounding) {
    double const limit = kMaxLongId;
    double const time = std::isnan(seconds) ? 0 : std::clamp(seconds, -limit, limit);
    auto const whole = static_cast<std::int32_t>(time);
    auto const milliseconds = static_cast<std::int32_t>((time - whole) * kMillisecondsPerSecond + rounding);
    if (milliseconds < kMillisecondsPerSecond) return {whole, milliseconds};
    return {whole + 1, milliseconds - kMillisecondsPerSecond};
}

}  // namespace

Moment moment_of(std::span<char const> time_field) {
    std::string_view const text = field_text(time_field);
    return {seconds_of(text), milliseconds_of(text)};
}

Moment trigger_moment(RecordingRecord const& recording) {
    Moment moment = moment_of(recording.time);
    // The text is read as the first of its instants; the host's own seconds may be the other one.
    if (recording.time_sec >= 0 && time_text(recording.time_sec) == time_text(moment.seconds))
        moment.seconds = recording.time_sec;
    return moment;
}

Moment truncated_moment(double seconds) { return split(seconds, 0); }

Moment rounded_moment(double seconds) { return split(seconds, 0.5); }

void write_time_text(RecordingRecord& recording) {
    set_text(recording.time,
             platform::str_printf("%s,%03d", time_text(recording.time_sec).c_str(), recording.time_msec));
}

double trigger_time(RecordingRecord const& recording) {
    return recording.time_sec + static_cast<double>(recording.time_msec) / kMillisecondsPerSecond;
}

}  // namespace kd_dat
