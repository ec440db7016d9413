// The ways in which an array of a record is packed into one column.
#pragma once

#include <cstring>

#include "kd_dat/frame/columns.hpp"

namespace kd_dat {

/// The signals of a binary channel.
inline constexpr std::size_t kSignalCount = 8;

std::string join_slices(std::span<char const> texts, std::size_t width);
void split_slices(std::string_view stored, std::span<char> texts, std::size_t width);

/// Eight texts, each cut or blank-padded to `Width` characters, side by side.
template <std::size_t Width>
inline constexpr Codec kSlices{
    HostType::kText,
    [](std::span<char const> field) { return join_slices(field, Width); },
    [](std::string_view stored, std::span<char> field) { split_slices(stored, field, Width); },
};

/// Each integer of a field as one signed character: its value plus `Bias`.
template <class Integer, int Bias, HostType Type>
inline constexpr Codec kCharacters{
    Type,
    [](std::span<char const> field) {
        std::string stored;
        for (std::size_t i = 0; i < field.size(); i += sizeof(Integer)) stored += static_cast<char>(field[i] + Bias);
        return stored;
    },
    [](std::string_view stored, std::span<char> field) {
        for (std::size_t i = 0; i < field.size() / sizeof(Integer); ++i) {
            auto const value = static_cast<Integer>(static_cast<signed char>(stored[i]) - Bias);
            std::memcpy(&field[i * sizeof value], &value, sizeof value);
        }
    },
};

// Colours, as digits.
inline constexpr Codec const& kByteDigits = kCharacters<std::int8_t, '0', HostType::kText>;
inline constexpr Codec const& kShortDigits = kCharacters<std::int16_t, '0', HostType::kText>;
/// 16-bit values as one byte each, raised by 1.
inline constexpr Codec const& kRaisedCodes = kCharacters<std::int16_t, 1, HostType::kBytes>;

}  // namespace kd_dat
