// The fields of binary files: little-endian integers and IEEE floats, and zero-padded texts of a fixed width.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/strings.hpp"

namespace platform {

static_assert(std::endian::native == std::endian::little, "a big-endian machine has to swap each field");

/// bool is none: a byte from a file may be neither 0 nor 1.
template <class T>
concept BinaryField = (std::is_arithmetic_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, bool>;

/// Takes fields from the front of some bytes. Beyond their end it gives zeros and remembers that it did, so a reader
/// can test ok() once for each record.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : rest_{bytes} {}

    template <BinaryField T>
    T read() {
        T value{};
        if (auto const field = bytes(sizeof value); !field.empty()) std::memcpy(&value, field.data(), sizeof value);
        return value;
    }

    /// The text in a field of `width` bytes.
    std::string text(std::size_t width) { return std::string{field_text(bytes(width))}; }

    /// The next `count` bytes, or none when fewer are left.
    std::string_view bytes(std::size_t count) {
        if (count > rest_.size()) {
            ok_ = false;
            rest_ = {};
            return {};
        }
        auto const taken = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return taken;
    }

    void skip(std::size_t count) { bytes(count); }

    [[nodiscard]] std::size_t remaining() const { return rest_.size(); }
    [[nodiscard]] bool ok() const { return ok_; }

private:
    std::string_view rest_;
    bool ok_ = true;
};

/// Appends fields to bytes in memory.
class ByteWriter {
public:
    template <BinaryField T>
    void write(T value) {
        bytes_.append(reinterpret_cast<char const*>(&value), sizeof value);
    }

    /// A field of `width` bytes with as much of the text as fits before a terminator.
    void text(std::string_view value, std::size_t width) {
        zeros(width);
        copy_to_field(std::span{bytes_}.last(width), value);
    }

    void append(std::string_view more) { bytes_ += more; }
    void zeros(std::size_t count) { bytes_.append(count, '\0'); }
    void reserve(std::size_t count) { bytes_.reserve(count); }

    [[nodiscard]] std::string const& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace platform
