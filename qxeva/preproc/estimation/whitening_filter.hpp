#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/status.hpp"

namespace platform {
class ByteReader;
class File;
}  // namespace platform

/// A whitening filter cancels the steady periodic signal, so that only noise and transients remain. The optional file
/// "DiaFilt.bin" holds autoregressive filters made for given sampling conditions, one record after the other.
namespace qxeva {

enum class FilterDirection : std::int16_t { kForward = 0, kBackward = 1 };

/// e[k] = c[0] x[k] + sum over j from d + 1 to n + d of c[j] x[k - j].
struct WhiteningFilter {
    std::array<std::int16_t, 9> date{};  ///< When it was made: the fields of a `std::tm`.
    FilterDirection direction = FilterDirection::kForward;
    double dt = 0.0;         ///< The sampling interval for which it was made, seconds.
    double frequency = 0.0;  ///< Hz.
    int n = 0;               ///< Order of the autoregressive part.
    int d = 0;               ///< Delay, samples.
    std::vector<double> coefficients{};

    /// How many samples the filter looks back.
    [[nodiscard]] int span() const { return n + d; }
    [[nodiscard]] double largest_coefficient() const;

    bool operator==(WhiteningFilter const&) const = default;
};

struct WhiteningRequest {
    float dt = 0.0F;
    float frequency = 0.0F;
    int n = 0;
    int d = 0;
    FilterDirection direction = FilterDirection::kForward;
};

/// Reads the next record; at the end of the file `filter` is empty.
Status WhiteningFilterRead(platform::ByteReader& file, std::optional<WhiteningFilter>& filter);

Status WhiteningFilterWrite(platform::File& file, WhiteningFilter const& filter);

/// Lists the file's filters in the trace.
Status WhiteningFilterScan(std::string const& path);

/// Finds the filter that is nearest to the request. `filter` is empty when none is near enough or there is no file.
Status WhiteningFilterFind(std::string const& path, WhiteningRequest const& request,
                           std::optional<WhiteningFilter>& filter);

/// The Fourier filter: the difference from the signal one period earlier, which is interpolated from two samples so
/// that a sinusoid cancels exactly.
WhiteningFilter WhiteningFilterMakeDefault(float samples_per_cycle);

/// The comb filter: the difference from the sample nearest to one period earlier.
WhiteningFilter WhiteningFilterMakeComb(float samples_per_cycle);

}  // namespace qxeva
