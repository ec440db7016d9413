// The binary record format "JEV4.1": a header of 512 bytes, channel records of 256 bytes and blocks of samples, all
// little-endian. The engine analyses no such record, so the fields are carried by their types, in the order of the
// file.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "frame/status.hpp"
#include "platform/files.hpp"

namespace qxeva {

inline constexpr char const* kJevMagic = "JEV4.1  ";
inline constexpr char const* kJevModuleVersion = "IF4_C v.0.05";

/// The first day of the calendar. Of a date the file keeps year, month, day and weekday.
constexpr std::tm first_calendar_day() {
    std::tm day{};
    day.tm_mday = 1;
    return day;
}

/// A text that is too long for its field is written as an empty one.
struct JevHeader {
    std::string magic = kJevMagic;  ///< As read; the writer always writes `kJevMagic`.
    std::array<std::int16_t, 5> integers{0, 0, 0, -1, 1};
    std::array<double, 2> doubles{0.0, 1.0};
    std::array<std::string, 9> texts;
    std::array<std::tm, 3> dates{first_calendar_day(), first_calendar_day(), first_calendar_day()};
    std::array<std::uint8_t, 5> group_bytes{};
    std::array<float, 3> floats{};
    std::array<std::uint8_t, 2> last_bytes{};
};

struct JevChannel {
    std::array<std::int16_t, 3> integers{0, -1, 0};
    std::tm date = first_calendar_day();
    std::array<std::string, 3> texts;
    std::array<std::uint8_t, 3> bytes{};
    std::array<double, 4> doubles{1.0, 0.0, 0.0, 0.0};
    std::array<float, 5> floats{};
    std::int32_t long_integer = 0;
    std::array<std::uint8_t, 5> last_bytes{};
};

enum class JevType : std::uint16_t {
    kByte = 0,
    kCharacter = 1,
    kInt16 = 2,
    kUint16 = 3,
    kInt32 = 4,
    kFloat = 5,
    kReal48 = 6,  ///< A real of 6 bytes; it can only be read.
    kDouble = 7,
    kExtended = 8,  ///< An IEEE 754 extended real of 10 bytes.
    kBoolean = 9,   ///< Eight to a byte, lowest bit first, so a block holds a multiple of 8.
};

inline void jev_init_header(JevHeader& header) { header = {}; }
inline void jev_init_channel(JevChannel& channel) { channel = {}; }

// All of these work at the current position.
Status jev_read_header(platform::File& file, JevHeader& header);
Status jev_write_header(platform::File& file, JevHeader const& header);
Status jev_read_channel(platform::File& file, JevChannel& channel);
Status jev_write_channel(platform::File& file, JevChannel const& channel);

/// Samples of every type are doubles in memory. Writing holds an integer within its type, and sets a boolean above 0.
Status jev_read_samples(platform::File& file, std::vector<double>& samples, JevType type, std::uint16_t count);
Status jev_write_samples(platform::File& file, std::span<double const> samples, JevType type);

}  // namespace qxeva
