// Records of binary files whose layout is stated once, for reading and for writing:
//
//     template <>
//     struct FileLayout<Point> {
//         static constexpr std::size_t kSize = 8;
//         static void fields(auto& io, auto& point) { io(point.x, point.y); }
//     };
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/bytes.hpp"
#include "platform/files.hpp"

namespace qxeva {

template <typename Record>
struct FileLayout;

class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : bytes_{bytes} {}

    /// Numbers, flags of one byte, and arrays of these.
    void operator()(auto&... fields) { (read(fields), ...); }

    /// A length byte and `capacity` characters. The length is not trusted.
    void string(std::string& text, std::size_t capacity) {
        std::size_t const length = bytes_.read<std::uint8_t>();
        text = platform::field_text(bytes_.bytes(capacity).substr(0, length));
    }

    /// A zero-filled field whose last byte counts as a terminator, whatever the file has there.
    void text(std::string& text, std::size_t width) { text = bytes_.text(width).substr(0, width - 1); }

    /// Bytes that are not read; `filler`, then zeros, when written.
    void skip(std::size_t width, std::string_view /*filler*/ = {}) { bytes_.skip(width); }

    /// A value that the file holds in another form, of which `fields(io, form)` states the layout.
    template <typename Value, typename Encode, typename Decode>
    void as(Value& value, Encode /*encode*/, Decode decode, auto fields) {
        std::invoke_result_t<Encode, Value const&> form{};
        fields(*this, form);
        value = decode(form);
    }

private:
    template <platform::BinaryField T>
    void read(T& field) {
        field = bytes_.read<T>();
    }
    void read(bool& flag) { flag = bytes_.read<std::uint8_t>() != 0; }
    template <typename T, std::size_t N>
    void read(std::array<T, N>& fields) {
        for (T& field : fields) read(field);
    }

    platform::ByteReader bytes_;
};

/// The counterpart of `FieldReader`.
class FieldWriter {
public:
    void operator()(auto const&... fields) { (write(fields), ...); }

    /// A text that is too long is written as an empty one.
    void string(std::string_view text, std::size_t capacity) {
        if (text.size() > capacity) text = {};
        bytes_.write(static_cast<std::uint8_t>(text.size()));
        skip(capacity, text);
    }

    void text(std::string_view text, std::size_t width) { bytes_.text(text, width); }

    void skip(std::size_t width, std::string_view filler = {}) {
        bytes_.append(filler);
        bytes_.zeros(width - filler.size());
    }

    void as(auto const& value, auto encode, auto /*decode*/, auto fields) {
        auto const form = encode(value);
        fields(*this, form);
    }

    [[nodiscard]] std::string const& bytes() const { return bytes_.bytes(); }

private:
    template <platform::BinaryField T>
    void write(T field) {
        bytes_.write(field);
    }
    void write(bool flag) { bytes_.write<std::uint8_t>(flag ? 1 : 0); }
    template <typename T, std::size_t N>
    void write(std::array<T, N> const& fields) {
        for (T const& field : fields) write(field);
    }

    platform::ByteWriter bytes_;
};

/// The layout of a form that is one plain field.
inline constexpr auto kPlainField = [](auto& io, auto& field) { io(field); };

/// False, with `record` as it was, when the file ends too early.
template <typename Record>
[[nodiscard]] bool read_record(platform::File& file, Record& record) {
    std::array<char, FileLayout<Record>::kSize> bytes{};
    if (file.read(bytes) != bytes.size()) return false;
    FieldReader reader{{bytes.data(), bytes.size()}};
    FileLayout<Record>::fields(reader, record);
    return true;
}

template <typename Record>
bool write_record(platform::File& file, Record const& record) {
    FieldWriter writer;
    FileLayout<Record>::fields(writer, record);
    return file.write(writer.bytes());
}

template <platform::BinaryField T>
[[nodiscard]] bool read_array(platform::File& file, std::span<T> values) {
    return file.read({reinterpret_cast<char*>(values.data()), values.size_bytes()}) == values.size_bytes();
}

template <platform::BinaryField T>
bool write_array(platform::File& file, std::span<T const> values) {
    return file.write({reinterpret_cast<char const*>(values.data()), values.size_bytes()});
}

}  // namespace qxeva
