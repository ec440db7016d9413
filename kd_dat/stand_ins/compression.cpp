#include "kd_dat/stand_ins/compression.hpp"

#include <climits>

#include <zlib.h>

namespace kd_dat {
namespace {

constexpr std::size_t kLengthBytes = 4;
/// Deflate cannot do better, so a larger claim is damage and is refused before anything is allocated for it.
constexpr std::size_t kBestRatio = 1032;

Bytef* bytes(char* data) { return reinterpret_cast<Bytef*>(data); }
Bytef const* bytes(char const* data) { return reinterpret_cast<Bytef const*>(data); }

}  // namespace

std::optional<std::vector<char>> compress_block(std::span<char const> plain) {
    uLongf stream_size = compressBound(plain.size());
    std::vector<char> block(kLengthBytes + stream_size);
    for (std::size_t i = 0; i < kLengthBytes; ++i) block[i] = static_cast<char>(plain.size() >> (CHAR_BIT * i));
    if (compress(bytes(&block[kLengthBytes]), &stream_size, bytes(plain.data()), plain.size()) != Z_OK) return {};
    block.resize(kLengthBytes + stream_size);
    return block;
}

std::optional<std::vector<char>> decompress_block(std::span<char const> block, std::size_t limit) {
    if (block.size() <= kLengthBytes) return {};
    std::size_t length = 0;
    for (std::size_t i = 0; i < kLengthBytes; ++i) length |= std::size_t{bytes(block.data())[i]} << (CHAR_BIT * i);
    auto const stream = block.subspan(kLengthBytes);
    if (length > limit || length > stream.size() * kBestRatio) return {};

    std::vector<char> plain(length + 1);  // one to spare, so that a stream that is too long shows
    uLongf plain_size = plain.size();
    uLong stream_size = stream.size();
    int const result = uncompress2(bytes(plain.data()), &plain_size, bytes(stream.data()), &stream_size);
    if (result != Z_OK || plain_size != length || stream_size != stream.size()) return {};
    plain.pop_back();
    return plain;
}

}  // namespace kd_dat
