/*
 * Converts headers, channel records and sample blocks between their file form and memory. Each
 * record has one `FileLayout` whose `fields` runs with a `FieldReader` or a `FieldWriter`, so the
 * order of its statements is the file format in both directions. Samples go through `kCodecs`, a
 * table of read and write functions indexed by type, except booleans, which are packed and
 * unpacked in the block functions. `check_block` must pass before the table is indexed.
 */
#include "records/jev_file.hpp"

#include <cmath>
#include <limits>
#include <type_traits>

#include "frame/flag_set.hpp"
#include "records/field_codec.hpp"
#include "records/status_codes.hpp"

namespace qxeva {
namespace {

using platform::ByteReader;
using platform::ByteWriter;

constexpr int kTmBaseYear = 1900;

/// Year, month from 1, day, weekday.
using DateWords = std::array<std::uint16_t, 4>;

// `std::tm` counts years from 1900 and months from 0, so tm_year 0, tm_mon 0, tm_mday 1 becomes
// 1900, 1, 1.
DateWords words_of(std::tm const& date) {
    auto const word = [](int value) { return static_cast<std::uint16_t>(value); };
    return {word(date.tm_year + kTmBaseYear), word(date.tm_mon + 1), word(date.tm_mday), word(date.tm_wday)};
}

// The words are not checked or normalised. A month word of 0 gives tm_mon -1, which `words_of`
// turns back into 0, so odd dates survive reading and writing unchanged.
std::tm date_of(DateWords const& words) {
    std::tm date{};
    date.tm_year = words[0] - kTmBaseYear;
    date.tm_mon = words[1] - 1;
    date.tm_mday = words[2];
    date.tm_wday = words[3];
    return date;
}

void date_field(auto& io, auto& date) { io.as(date, words_of, date_of, kPlainField); }

template <typename T>
double read_plain(ByteReader& reader) {
    return reader.read<T>();
}

template <typename T>
void write_plain(ByteWriter& writer, double value) {
    if constexpr (std::is_integral_v<T>) {
        // Converting a double outside the range of an integer type is undefined, so the value is
        // clamped first: 40000 becomes 32767 as a 16-bit integer. `fmax` returns its other
        // argument for a NaN, which therefore becomes the smallest value of the type. The cast
        // below drops the fraction.
        value = std::fmin(std::fmax(value, std::numeric_limits<T>::min()), std::numeric_limits<T>::max());
    }
    writer.write(static_cast<T>(value));
}

/// An exponent biased by 129 (0 for the value 0), 39 bits of mantissa behind an implied one, and the sign.
double read_real48(ByteReader& reader) {
    constexpr int kBias = 129;
    constexpr int kMantissaBits = 39;

    int const exponent = reader.read<std::uint8_t>();
    std::uint64_t const low = reader.read<std::uint32_t>();
    std::uint64_t const high = reader.read<std::uint8_t>();
    // Tested only after all six bytes are read, so that the next sample starts at the right place.
    if (exponent == 0) return 0.0;
    // The top bit of `high` holds the sign in the file and is overwritten by the implied one.
    // Exponent 130 with `high` 0xA0 and `low` 0 gives 1.25 * 2^39, scaled by 2^(130 - 129 - 39)
    // and negated: -2.5.
    auto const significand = static_cast<double>((high | 0x80U) << 32U | low);
    return std::ldexp((high & 0x80U) != 0 ? -significand : significand, exponent - kBias - kMantissaBits);
}

// An extended real has 64 bits of significand with an explicit leading one, then 15 of exponent and the sign.
constexpr int kExtendedBias = 16383;
constexpr unsigned kExtendedSign = 0x8000;
constexpr unsigned kExtendedNotFinite = 0x7FFF;
constexpr std::uint64_t kExtendedOne = std::uint64_t{1} << 63U;

double read_extended(ByteReader& reader) {
    auto const significand = reader.read<std::uint64_t>();
    unsigned const top = reader.read<std::uint16_t>();
    unsigned const exponent = top & ~kExtendedSign;
    // With all exponent bits set, a significand of just the leading one means infinity and any
    // other a NaN. Infinity needs no case of its own, since `ldexp` overflows to it below, as it
    // does for finite values too large for a double.
    if (exponent == kExtendedNotFinite && significand != kExtendedOne) return std::numeric_limits<double>::quiet_NaN();
    double const magnitude =
        std::ldexp(static_cast<double>(significand), static_cast<int>(exponent) - kExtendedBias - 63);
    return (top & kExtendedSign) != 0 ? -magnitude : magnitude;
}

void write_extended(ByteWriter& writer, double value) {
    // These two values stand for a value that is not finite: the leading one alone for infinity,
    // with the next bit also set for a quiet NaN.
    std::uint64_t significand = std::isnan(value) ? kExtendedOne | kExtendedOne >> 1U : kExtendedOne;
    unsigned exponent = kExtendedNotFinite;
    if (std::isfinite(value)) {
        int power = 0;
        // `frexp` gives a fraction from 0.5 to below 1, so times 2^64 it fits 64 bits with the
        // leading one set. For 1.0 it gives 0.5 and power 1, hence significand 2^63 and exponent
        // 16383. Zero has no leading one and needs exponent 0.
        significand = static_cast<std::uint64_t>(std::ldexp(std::frexp(std::abs(value), &power), 64));
        exponent = value == 0.0 ? 0 : power - 1 + kExtendedBias;
    }
    writer.write(significand);
    // `signbit` rather than a comparison with 0, so that negative zero keeps its sign.
    writer.write(static_cast<std::uint16_t>(exponent | (std::signbit(value) ? kExtendedSign : 0U)));
}

// `file_size` is the width in the file, not in memory. `write` is null for a type that can only be
// read.
struct SampleCodec {
    std::size_t file_size;
    double (*read)(ByteReader&);
    void (*write)(ByteWriter&, double);
};

template <typename T>
constexpr SampleCodec kPlain{sizeof(T), read_plain<T>, write_plain<T>};

/// Indexed by `JevType`, up to the booleans.
constexpr SampleCodec kCodecs[] = {
    kPlain<std::uint8_t>,      kPlain<std::uint8_t>, kPlain<std::int16_t>,
    kPlain<std::uint16_t>,     kPlain<std::int32_t>, kPlain<float>,
    {6, read_real48, nullptr}, kPlain<double>,       {10, read_extended, write_extended},
};

// Keeps the index into `kCodecs` in range. Booleans pass although the table has no entry for them,
// so callers must branch on them before indexing.
Status check_block(JevType type, std::size_t count) {
    if (type > JevType::kBoolean) return kJevUnknownType;
    return type == JevType::kBoolean && count % 8 != 0 ? kJevBooleanCount : kOk;
}

}  // namespace

template <>
struct FileLayout<JevHeader> {
    // `read_record` reads exactly this many bytes, but `write_record` writes whatever `fields`
    // produces, so the two must be kept equal by hand. Each text takes its capacity plus a length
    // byte, each date 8 bytes.
    static constexpr std::size_t kSize = 512;
    static void fields(auto& io, auto& header) {
        constexpr std::array<std::size_t, 9> kCapacities{15, 30, 30, 15, 15, 80, 80, 80, 80};
        constexpr std::size_t kTextsBeforeDates = 3;

        auto& integers = header.integers;
        io.string(header.magic, 8);
        io(integers[0], integers[1], header.doubles, integers[2], integers[3]);
        for (std::size_t i = 0; i < kTextsBeforeDates; ++i) io.string(header.texts[i], kCapacities[i]);
        for (auto& date : header.dates) date_field(io, date);
        for (std::size_t i = kTextsBeforeDates; i < kCapacities.size(); ++i) io.string(header.texts[i], kCapacities[i]);
        io(integers[4], header.group_bytes, header.floats, header.last_bytes);
    }
};

template <>
struct FileLayout<JevChannel> {
    // The fields add up to this: 4 + 8 + 81 + 3 + 32 + 81 + 16 + 2 + 20 + 4 + 5.
    static constexpr std::size_t kSize = 256;
    static void fields(auto& io, auto& channel) {
        io(channel.integers[0], channel.integers[1]);
        date_field(io, channel.date);
        io.string(channel.texts[0], 80);
        io(channel.bytes, channel.doubles);
        io.string(channel.texts[1], 80);
        io.string(channel.texts[2], 15);
        io(channel.integers[2], channel.floats, channel.long_integer, channel.last_bytes);
    }
};

Status jev_read_header(platform::File& file, JevHeader& header) {
    return read_record(file, header) ? kOk : kJevHeaderNotRead;
}

Status jev_write_header(platform::File& file, JevHeader const& header) {
    // The magic is set in a copy, so the caller's header keeps the one it was read with.
    JevHeader marked = header;
    marked.magic = kJevMagic;
    return write_record(file, marked) ? kOk : kJevHeaderNotWritten;
}

Status jev_read_channel(platform::File& file, JevChannel& channel) {
    return read_record(file, channel) ? kOk : kJevChannelNotRead;
}

Status jev_write_channel(platform::File& file, JevChannel const& channel) {
    return write_record(file, channel) ? kOk : kJevChannelNotWritten;
}

Status jev_read_samples(platform::File& file, std::vector<double>& samples, JevType type, std::uint16_t count) {
    if (Status const status = check_block(type, count); status != kOk) return status;
    bool const packed = type == JevType::kBoolean;
    std::string bytes(packed ? count / 8 : count * kCodecs[to_underlying(type)].file_size, '\0');
    // `samples` is resized only after the whole block was read, so a failure leaves it as it was.
    if (file.read(bytes) != bytes.size()) return kJevSamplesNotRead;

    ByteReader reader{bytes};
    samples.resize(count);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Sample 10 is bit 2 of byte 1. The reader stays unused for packed blocks.
        samples[i] = packed ? (static_cast<std::uint8_t>(bytes[i / 8]) >> (i % 8)) & 1U
                            : kCodecs[to_underlying(type)].read(reader);
    }
    return kOk;
}

Status jev_write_samples(platform::File& file, std::span<double const> samples, JevType type) {
    if (Status const status = check_block(type, samples.size()); status != kOk) return status;
    // Must come before the table is used, because the entry of this type has no write function.
    if (type == JevType::kReal48) return kJevTypeNotWritable;

    ByteWriter writer;
    if (type == JevType::kBoolean) {
        // Taking 8 samples at a time stays within the span because `check_block` admits only
        // multiples of 8.
        for (; !samples.empty(); samples = samples.subspan(8)) {
            std::uint8_t byte = 0;
            // Samples 1, 0, 1 and five zeros give the byte 5. Negative values and NaN fail the
            // comparison and clear their bit.
            for (unsigned bit = 0; bit < 8; ++bit) byte |= samples[bit] > 0.0 ? 1U << bit : 0U;
            writer.write(byte);
        }
    } else {
        for (double const sample : samples) kCodecs[to_underlying(type)].write(writer, sample);
    }
    return file.write(writer.bytes()) ? kOk : kJevSamplesNotWritten;
}

}  // namespace qxeva
