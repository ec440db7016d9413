#include "records/series.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "frame/strings.hpp"
#include "platform/bytes.hpp"
#include "platform/notices.hpp"

namespace qxeva::bx::bxetr {
namespace {

using platform::ByteReader;

/// From this many samples on, a change list counts in 32 bits.
constexpr std::size_t kLongChangeList = 65536;

template <typename T>
void append(Bytes& bytes, T const* values, std::size_t count) {
    auto const* const first = reinterpret_cast<std::uint8_t const*>(values);
    bytes.insert(bytes.end(), first, first + count * sizeof(T));
}

template <typename T>
void append(Bytes& bytes, T value) {
    bytes.resize(bytes.size() + sizeof value);
    std::memcpy(&bytes[bytes.size() - sizeof value], &value, sizeof value);
}

/// The samples that `payload` holds in the width of `Stored`; none when one of them does not fit a `Sample`.
template <typename Stored, typename Sample>
std::vector<Sample> samples_from(std::string_view payload) {
    std::vector<Sample> samples(payload.size() / sizeof(Stored));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        Stored stored;
        std::memcpy(&stored, payload.data() + i * sizeof stored, sizeof stored);
        if (!std::in_range<Sample>(stored)) return {};
        samples[i] = static_cast<Sample>(stored);
    }
    return samples;
}

void store(BxSeries& series, Bytes data) {
    series.setDataSize(static_cast<std::uint32_t>(data.size()));
    series.setData(std::move(data));
}

struct CoefficientLayout {
    std::size_t count;
    bool wide;
};

std::optional<CoefficientLayout> layout_of(std::uint8_t format) {
    if (format < kFloatFactor || format > kDoubleFactorAndOffset) return std::nullopt;
    bool const with_offset = format == kFloatFactorAndOffset || format == kDoubleFactorAndOffset;
    return CoefficientLayout{with_offset ? 2U : 1U, format >= kDoubleFactor};
}

/// The first byte says how many bits of the last one are used; 0 stands for all.
Bytes pack_bits(Bytes const& bits) {
    Bytes data(1 + (bits.size() + 7) / 8);
    data[0] = static_cast<std::uint8_t>(bits.size() % 8);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] != 0) data[1 + i / 8] |= 1U << (i % 8);
    }
    return data;
}

Bytes unpack_bits(std::string_view data) {
    auto const used = static_cast<std::uint8_t>(data.front());
    data.remove_prefix(1);
    if (data.empty() || used >= 8) return {};

    Bytes bits(8 * data.size() - (used == 0 ? 0 : 8 - used));
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = (static_cast<std::uint8_t>(data[i / 8]) >> (i % 8)) & 1U;
    return bits;
}

/// The sample count, the number of changes, their positions, and the first sample.
template <typename Position>
Bytes encodeChangeList(Bytes const& bits) {
    if (bits.empty()) return {};
    std::vector<Position> changes;
    for (std::size_t i = 1; i < bits.size(); ++i) {
        if ((bits[i] != 0) != (bits[i - 1] != 0)) changes.push_back(static_cast<Position>(i));
    }
    Bytes data;
    append(data, static_cast<std::uint32_t>(bits.size()));
    append(data, static_cast<Position>(changes.size()));
    append(data, changes.data(), changes.size());
    data.push_back(bits.front() != 0 ? 1 : 0);
    return data;
}

template <typename Position>
Bytes decodeChangeList(ByteReader& reader, std::size_t sample_count) {
    std::size_t const change_count = reader.read<Position>();
    ByteReader positions{reader.bytes(change_count * sizeof(Position))};
    std::uint8_t value = reader.read<std::uint8_t>() != 0 ? 1 : 0;
    if (!reader.ok()) return {};

    Bytes bits;
    for (std::size_t change = 0; change < change_count; ++change) {
        std::size_t const position = positions.read<Position>();
        if (position <= bits.size() || position >= sample_count) return {};
        bits.resize(position, value);
        value ^= 1U;
    }
    bits.resize(sample_count, value);
    return bits;
}

std::string tail(std::string_view text, std::size_t length) {
    return std::string{text.substr(text.size() - std::min(length, text.size()))};
}

}  // namespace

std::string_view BxSeries::encoded() const {
    return {reinterpret_cast<char const*>(data_.data()), std::min<std::size_t>(data_size_, data_.size())};
}

template <typename Sample, typename Coefficient>
BxValueSeries<Sample, Coefficient>::BxValueSeries(std::uint16_t kind, std::uint8_t format,
                                                  std::vector<Coefficient> coefficients, std::vector<Sample> samples)
    : BxSeries{kRawValues, sizeof(Sample) == sizeof(std::int32_t) ? kValues32 : kValues16, 0, kind, {}},
      coefficients_{std::move(coefficients)},
      samples_{std::move(samples)},
      format_{format} {
    encodeValueSeries();
}

template <typename Sample, typename Coefficient>
BxValueSeries<Sample, Coefficient>::BxValueSeries(std::uint16_t series_type, std::uint32_t data_size,
                                                  std::uint16_t kind, Bytes data)
    : BxSeries{kRawValues, series_type == kValues32 ? kValues32 : kValues16, data_size, kind, std::move(data)} {
    decodeValueSeries();
}

template <typename Sample, typename Coefficient>
bool BxValueSeries<Sample, Coefficient>::encodeValueSeries() {
    auto const layout = layout_of(format_);
    if (!layout || coefficients_.size() < layout->count) return true;

    Bytes data;
    data.reserve(1 + layout->count * sizeof(double) + samples_.size() * sizeof(Sample));
    data.push_back(format_);
    for (std::size_t i = 0; i < layout->count; ++i) {
        if (layout->wide) {
            append<double>(data, coefficients_[i]);
        } else {
            append(data, static_cast<float>(coefficients_[i]));
        }
    }
    append(data, samples_.data(), samples_.size());
    store(*this, std::move(data));
    return true;
}

template <typename Sample, typename Coefficient>
bool BxValueSeries<Sample, Coefficient>::decodeValueSeries() {
    ByteReader reader{encoded()};
    format_ = reader.read<std::uint8_t>();
    auto const layout = layout_of(format_);
    if (!layout) return true;

    std::vector<Coefficient> coefficients(layout->count);
    for (Coefficient& coefficient : coefficients) {
        coefficient = static_cast<Coefficient>(layout->wide ? reader.read<double>() : reader.read<float>());
    }
    if (!reader.ok()) return true;

    coefficients_ = std::move(coefficients);
    std::string_view const payload = reader.bytes(reader.remaining());
    samples_ = getSeriesType() == kValues32 ? samples_from<std::int32_t, Sample>(payload)
                                            : samples_from<std::int16_t, Sample>(payload);
    return true;
}

template class BxValueSeries<std::int16_t, float>;
template class BxValueSeries<std::int16_t, double>;
template class BxValueSeries<std::int32_t, float>;
template class BxValueSeries<std::int32_t, double>;

BxBoolSeries::BxBoolSeries(std::uint16_t encoding, Bytes bits)
    : BxSeries{encoding == kChangeList ? kChangeList : kBitPacking, kBooleans, 0, kBinaryKind, {}},
      bits_{std::move(bits)} {
    encodeBoolSeries();
}

BxBoolSeries::BxBoolSeries(std::uint32_t data_size, std::uint16_t encoding, Bytes data)
    : BxSeries{encoding, kBooleans, data_size, kBinaryKind, std::move(data)} {
    decodeBoolSeries();
}

bool BxBoolSeries::encodeBoolSeries() {
    if (getEncoding() == kBitPacking) {
        store(*this, pack_bits(bits_));
    } else if (getEncoding() == kChangeList) {
        store(*this, bits_.size() < kLongChangeList ? encodeChangeList<std::uint16_t>(bits_)
                                                    : encodeChangeList<std::uint32_t>(bits_));
    }
    return true;
}

bool BxBoolSeries::decodeBoolSeries() {
    bits_.clear();
    if (encoded().empty()) return true;

    if (getEncoding() == kBitPacking) {
        bits_ = unpack_bits(encoded());
    } else if (getEncoding() == kChangeList) {
        ByteReader reader{encoded()};
        std::size_t const sample_count = reader.read<std::uint32_t>();
        bits_ = sample_count < kLongChangeList ? decodeChangeList<std::uint16_t>(reader, sample_count)
                                               : decodeChangeList<std::uint32_t>(reader, sample_count);
    }
    return true;
}

BxetrException::BxetrException(int code, std::string_view message, std::string_view file, int line,
                               std::string_view function)
    : text_{std::make_shared<std::string>(str_printf("Err:%d : file: %s:%d : function: %s\n%s\n", code,
                                                     tail(file, 30).c_str(), line, std::string{function}.c_str(),
                                                     std::string{message}.c_str()))} {}

void printBxetrError(std::string_view message, std::string_view file, std::string_view function, int line) {
    constexpr std::size_t kShownLength = 40;
    platform::notify(str_printf("Error : %s%s: line: %d: %s\n%s\n",
                                file.size() < kShownLength ? "file :" : "file : ...", tail(file, kShownLength).c_str(),
                                line, std::string{function}.c_str(), std::string{message}.c_str()));
}

}  // namespace qxeva::bx::bxetr
