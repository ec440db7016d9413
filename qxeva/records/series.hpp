#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// The record-series library: one sampled signal of a record (time stamps, an analog or a binary channel) in the
/// encoded form in which a BIN series file holds it. All encoded numbers are little-endian.
namespace qxeva::bx::bxetr {

using Bytes = std::vector<std::uint8_t>;

// Encodings.
inline constexpr std::uint16_t kBitPacking = 0;  ///< Booleans, eight to a byte.
inline constexpr std::uint16_t kRawValues = 1;   ///< Format byte, coefficients, raw samples.
inline constexpr std::uint16_t kChangeList = 4;  ///< Booleans, as the positions at which they change.

// Series types.
inline constexpr std::uint16_t kValues16 = 1;
inline constexpr std::uint16_t kValues32 = 2;
inline constexpr std::uint16_t kBooleans = 5;

// Kinds: the role of a series in its record.
inline constexpr std::uint16_t kAnalogKind = 1;
inline constexpr std::uint16_t kBinaryKind = 2;
inline constexpr std::uint16_t kTimeStampKind = 4;

// Formats of a value series: which coefficients it has, and how wide they are stored.
inline constexpr std::uint8_t kFloatFactor = 1;
inline constexpr std::uint8_t kFloatFactorAndOffset = 2;
inline constexpr std::uint8_t kDoubleFactor = 3;
inline constexpr std::uint8_t kDoubleFactorAndOffset = 4;

/// The header and the encoded bytes of a series.
class BxSeries {
public:
    BxSeries() = default;
    BxSeries(std::uint16_t encoding, std::uint16_t series_type, std::uint32_t data_size, std::uint16_t kind, Bytes data)
        : encoding_{encoding}, series_type_{series_type}, data_size_{data_size}, kind_{kind}, data_{std::move(data)} {}
    BxSeries(BxSeries const&) = default;
    BxSeries(BxSeries&&) = default;
    BxSeries& operator=(BxSeries const&) = default;
    BxSeries& operator=(BxSeries&&) = default;
    virtual ~BxSeries() = default;

    /// A value series clones itself whole; any other series gives its header and bytes.
    [[nodiscard]] virtual std::unique_ptr<BxSeries> clone() const { return std::make_unique<BxSeries>(*this); }

    [[nodiscard]] std::uint16_t getEncoding() const { return encoding_; }
    [[nodiscard]] std::uint16_t getSeriesType() const { return series_type_; }
    [[nodiscard]] std::uint32_t getDataSize() const { return data_size_; }
    [[nodiscard]] std::uint16_t getKind() const { return kind_; }
    [[nodiscard]] Bytes const& getData() const { return data_; }
    [[nodiscard]] Bytes& getData() { return data_; }
    /// The bytes that the data size counts, as far as they are there.
    [[nodiscard]] std::string_view encoded() const;

    void setEncoding(std::uint16_t encoding) { encoding_ = encoding; }
    void setSeriesType(std::uint16_t series_type) { series_type_ = series_type; }
    void setDataSize(std::uint32_t data_size) { data_size_ = data_size; }
    void setKind(std::uint16_t kind) { kind_ = kind; }
    void setData(Bytes data) { data_ = std::move(data); }

private:
    std::uint16_t encoding_ = 0;
    std::uint16_t series_type_ = 0;
    std::uint32_t data_size_ = 0;
    std::uint16_t kind_ = 0;
    Bytes data_;
};

/// Raw integer samples with their coefficients: value = raw * coefficient 0 + coefficient 1.
/// `Sample` is `std::int16_t` or `std::int32_t`, `Coefficient` is `float` or `double`.
///
/// Bytes that cannot be decoded leave the series without samples.
template <typename Sample, typename Coefficient>
class BxValueSeries : public BxSeries {
public:
    /// Encodes the samples.
    BxValueSeries(std::uint16_t kind, std::uint8_t format, std::vector<Coefficient> coefficients,
                  std::vector<Sample> samples);
    /// Decodes `data`. An unknown series type is taken as `kValues16`. Samples of 32 bits are decoded into 16-bit ones
    /// only when every one fits.
    BxValueSeries(std::uint16_t series_type, std::uint32_t data_size, std::uint16_t kind, Bytes data);

    [[nodiscard]] std::unique_ptr<BxSeries> clone() const override { return std::make_unique<BxValueSeries>(*this); }

    [[nodiscard]] std::vector<Coefficient> const& getCoefficients() const { return coefficients_; }
    [[nodiscard]] std::vector<Sample> const& getSamples() const { return samples_; }

    bool encodeValueSeries();
    bool decodeValueSeries();

private:
    std::vector<Coefficient> coefficients_;
    std::vector<Sample> samples_;
    std::uint8_t format_ = 0;
};

extern template class BxValueSeries<std::int16_t, float>;
extern template class BxValueSeries<std::int16_t, double>;
extern template class BxValueSeries<std::int32_t, float>;
extern template class BxValueSeries<std::int32_t, double>;

/// The samples of a binary channel, held as one byte each: 0 is clear, anything else is set.
///
/// Bytes that cannot be decoded leave the series without samples.
class BxBoolSeries : public BxSeries {
public:
    /// Encodes `bits`. Any encoding but `kChangeList` is taken as `kBitPacking`.
    BxBoolSeries(std::uint16_t encoding, Bytes bits);
    /// Decodes `data` into samples 0 and 1.
    BxBoolSeries(std::uint32_t data_size, std::uint16_t encoding, Bytes data);

    [[nodiscard]] Bytes const& getBits() const { return bits_; }

    bool encodeBoolSeries();
    bool decodeBoolSeries();

private:
    Bytes bits_;
};

/// What the readers of a BIN series file throw.
class BxetrException : public std::exception {
public:
    BxetrException(int code, std::string_view message, std::string_view file, int line, std::string_view function);

    [[nodiscard]] char const* what() const noexcept override { return text_->c_str(); }

private:
    std::shared_ptr<std::string const> text_;  // shared, so that copying the exception cannot throw
};

/// Writes an error with its source position to standard error.
void printBxetrError(std::string_view message, std::string_view file, std::string_view function, int line);

}  // namespace qxeva::bx::bxetr
