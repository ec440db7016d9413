// The module's trace, its error report and its test of keys.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "kd_dat/frame/guard.hpp"

namespace kd_dat {

/// The export `trace` with a checked format. A record's text need not be terminated, so print it with a precision.
/// What the arguments bring is written on one line, so that no name can forge a line.
[[gnu::format(printf, 1, 2)]] void trace_line(char const* format, ...);

/// Writes a text of the module's own, or the SQL server's message, as it stands: its line ends and tabs stay.
void trace_note(std::string_view text);

/// Traces the code and its meaning. KD_SQL_ERROR also shows the SQL client's last message to the user.
void reportError(int code);

[[noreturn]] inline void report_and_fail(int code) {
    reportError(code);
    fail(code);
}

inline constexpr std::int32_t kMaxShortId = std::numeric_limits<std::int16_t>::max();
inline constexpr std::int32_t kMaxLongId = std::numeric_limits<std::int32_t>::max();

/// Fails with KD_WRONG_KEY, reported, unless minimum <= value <= maximum.
void checkRange(std::int32_t value, std::int32_t minimum, std::int32_t maximum, char const* name);

/// The range of a 16-bit id.
inline void check_id(std::int32_t value, char const* name) { checkRange(value, 1, kMaxShortId, name); }

}  // namespace kd_dat
