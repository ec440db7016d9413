#pragma once

#include <optional>
#include <span>
#include <vector>

/// The compression of channel values. A block is its plain length (32 bits, little-endian) and one zlib stream.
namespace kd_dat {

/// Empty when the bytes cannot be compressed.
std::optional<std::vector<char>> compress_block(std::span<char const> plain);

/// Empty when the block is damaged or would give more than `limit` bytes.
std::optional<std::vector<char>> decompress_block(std::span<char const> block, std::size_t limit);

}  // namespace kd_dat
