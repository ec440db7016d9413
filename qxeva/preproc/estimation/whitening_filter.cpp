/*
 * Stores whitening filters as consecutive binary records, picks the one nearest to a request, and
 * computes two filters from nothing but the samples per cycle. Scan and find load the whole file
 * and walk it through one visitor loop, which relies on the record reader to tell the end of the
 * file from a damaged record. The computed filters start from the same one-period difference.
 * Reader, writer and makers share one rule: a filter has n + d + 1 coefficients, indexed by lag,
 * with the unused lags stored as zeros.
 */
#include "preproc/estimation/whitening_filter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "numerics/angles.hpp"
#include "platform/bytes.hpp"
#include "platform/files.hpp"
#include "preproc/status_codes.hpp"

namespace qxeva {
namespace {

/// Calls `visit` with each filter in the file's contents.
template <typename Visitor>
Status for_each_filter(std::string_view bytes, Visitor visit) {
    // An empty filter with kOk ends the loop normally. A damaged record ends it with an error,
    // after the records before it have been visited.
    platform::ByteReader file{bytes};
    for (;;) {
        std::optional<WhiteningFilter> filter;
        if (Status const status = WhiteningFilterRead(file, filter); status != kOk || !filter) return status;
        visit(std::move(*filter));
    }
}

std::string date_text(WhiteningFilter const& filter, char separator) {
    auto const& date = filter.date;
    // A `std::tm` counts months from 0 and years from 1900, so 11 and 99 print as 12 and 1999.
    return str_printf("%02d/%02d/%04d%c%02d:%02d:%02d", date[3], date[4] + 1, date[5] + 1900, separator, date[2],
                      date[1], date[0]);
}

/// One point for each percent of the sampling interval, each thousandth of the cycles per sample, each fifth of the
/// order and each sample of delay by which the filter is off.
float mismatch(WhiteningFilter const& filter, WhiteningRequest const& wanted) {
    constexpr double kWrongDirection = 100.0;
    double const cycles_per_sample = double{wanted.dt} * wanted.frequency;
    // A wrong interval usually counts twice, since it also shifts the cycles per sample: 1% too
    // long at the same frequency costs 1 + 10 = 11 points. An order of 9 where 10 is wanted costs
    // only 0.5.
    double const score = std::abs(filter.dt - wanted.dt) / (wanted.dt * 0.01) +
                         std::abs(filter.dt * filter.frequency - cycles_per_sample) / (cycles_per_sample * 0.001) +
                         std::abs(filter.n - wanted.n) / (wanted.n * 0.2) + std::abs(filter.d - wanted.d) +
                         (filter.direction == wanted.direction ? 0.0 : kWrongDirection);
    // The comparison is false for NaN too, so a score that cannot be computed becomes the worst
    // one.
    return score < kWrongDirection ? static_cast<float>(score) : static_cast<float>(kWrongDirection);
}

/// x[k] - x[k - N], with N the whole number of samples nearest to a period.
WhiteningFilter period_difference(float samples_per_cycle) {
    // At least 2 keeps lag period - 1 apart from lag 0; the upper bound lets the order and delay
    // fit the 16-bit fields of a record.
    int const period =
        std::clamp<int>(round_nearest_int(samples_per_cycle), 2, std::numeric_limits<std::int16_t>::max());
    WhiteningFilter filter{.n = 1, .d = period - 1, .coefficients = std::vector<double>(period + 1)};
    filter.coefficients.front() = 1.0;
    filter.coefficients.back() = -1.0;
    return filter;
}

}  // namespace

double WhiteningFilter::largest_coefficient() const {
    double largest = 0.0;
    for (double const coefficient : coefficients) largest = std::max(largest, std::abs(coefficient));
    return largest;
}

Status WhiteningFilterRead(platform::ByteReader& file, std::optional<WhiteningFilter>& filter) {
    filter.reset();
    WhiteningFilter read;
    for (auto& field : read.date) field = file.read<std::int16_t>();
    // Running out of bytes within the date counts as the end of the file, not as an error.
    if (!file.ok()) return kOk;

    read.direction = file.read<FilterDirection>();
    read.dt = file.read<double>();
    read.frequency = file.read<double>();
    read.n = file.read<std::int16_t>();
    read.d = file.read<std::int16_t>();
    // The signs and the remaining bytes are checked before the resize, so that a damaged header
    // cannot ask for a huge vector. With n = 2 and d = 30, 33 coefficients or 264 bytes must
    // follow.
    if (!file.ok() || read.n < 0 || read.d < 0 || file.remaining() < (read.span() + 1) * sizeof(double)) {
        return kWhiteningFileTruncated;
    }
    read.coefficients.resize(read.span() + 1);
    for (double& coefficient : read.coefficients) coefficient = file.read<double>();
    filter = std::move(read);
    return kOk;
}

// The field order must match WhiteningFilterRead. No coefficient count is stored, so the vector
// must hold exactly span() + 1 values, or the records after it are misread.
Status WhiteningFilterWrite(platform::File& file, WhiteningFilter const& filter) {
    platform::ByteWriter record;
    for (auto const field : filter.date) record.write(field);
    record.write(filter.direction);
    record.write(filter.dt);
    record.write(filter.frequency);
    record.write(static_cast<std::int16_t>(filter.n));
    record.write(static_cast<std::int16_t>(filter.d));
    for (double const coefficient : filter.coefficients) record.write(coefficient);
    return file.write(record.bytes()) && file.flush() ? kOk : kWhiteningFileNotWritten;
}

Status WhiteningFilterScan(std::string const& path) {
    QX_TRACE(3, "Scanning whitening filter in file %s..\n", path.c_str());
    auto const bytes = platform::read_file(path);
    if (!bytes) {
        QX_TRACE(3, "File not found!\n");
        return kInputUnreadable;
    }
    int number = 0;
    return for_each_filter(*bytes, [&](WhiteningFilter const& filter) {
        auto const& c = filter.coefficients;
        ++number;
        QX_TRACE(3, "Filter #%d: %s dt=%lg, f=%lg, n=%d, d=%d, date=%s\n   MaxCoeff=%.4lg  SumSq=%.4lg\n", number,
                 filter.direction == FilterDirection::kForward ? "Fwd" : "Bwd", filter.dt, filter.frequency, filter.n,
                 filter.d, date_text(filter, ',').c_str(), filter.largest_coefficient(),
                 std::inner_product(c.begin(), c.end(), c.begin(), 0.0));
    });
}

Status WhiteningFilterFind(std::string const& path, WhiteningRequest const& request,
                           std::optional<WhiteningFilter>& filter) {
    constexpr float kLargestMismatch = 5.0F;
    filter.reset();
    QX_TRACE(4, "Searching whitening filter in %s..", path.c_str());
    auto const bytes = platform::read_file(path);
    if (!bytes) {
        QX_TRACE(4, "File not found!\n");
        return kOk;
    }
    QX_TRACE(4, "\nRequirements: ts=%g, fn=%g, n=%d, d=%d\n", request.dt, request.frequency, request.n, request.d);
    Status const status = for_each_filter(*bytes, [&](WhiteningFilter&& candidate) {
        float const score = mismatch(candidate, request);
        // A filter of the wrong direction scores 100 and never passes. On a tie the earlier record
        // stays.
        if (score <= kLargestMismatch && candidate.span() > 0 && (!filter || score < mismatch(*filter, request))) {
            filter = std::move(candidate);
        }
    });
    if (status != kOk) return status;
    if (filter) {
        QX_TRACE(4, "Matching filter found: n=%d, d=%d\n", filter->n, filter->d);
        QX_TRACE(4, "Filter date stamp is %s\n", date_text(*filter, ' ').c_str());
    } else {
        QX_TRACE(4, "No matching filter was found.\n");
    }
    return kOk;
}

WhiteningFilter WhiteningFilterMakeDefault(float samples_per_cycle) {
    constexpr double kWholeWithin = 0.0005;
    WhiteningFilter filter = period_difference(samples_per_cycle);
    int const period = filter.span();
    // At 32 samples per cycle the tolerance is 0.016 samples, so 32.01 still gets the plain
    // difference.
    bool const whole = std::abs(static_cast<float>(period) - samples_per_cycle) < kWholeWithin * samples_per_cycle;
    // Two samples a cycle or fewer do not determine a sinusoid.
    if (whole || !(samples_per_cycle > 2.0F && std::isfinite(samples_per_cycle))) return filter;

    double const step = kTwoPi / samples_per_cycle;
    double const angle = period * step;
    // The two weights solve e^(i angle) + a e^(i step) + b = 0, the imaginary part giving a and
    // the real part b. For 32.6 samples per cycle, lags 32 and 33 get about -0.40 and -0.60.
    filter.coefficients[period - 1] = -std::sin(angle) / std::sin(step);
    filter.coefficients[period] = -std::cos(angle) - std::cos(step) * filter.coefficients[period - 1];
    filter.n = 2;
    filter.d = period - 2;
    return filter;
}

WhiteningFilter WhiteningFilterMakeComb(float samples_per_cycle) {
    WhiteningFilter filter = period_difference(samples_per_cycle);
    int const period = filter.span();
    // Only the declared order and delay change; the coefficients and the span stay. For 32 samples
    // per cycle the first tap is 30, so n = 3 and d = 29, and lags 30 and 31 hold zeros.
    int const first_tap = std::clamp(round_nearest_int(0.95 * samples_per_cycle), 1, period - 1);
    filter.n = period - first_tap + 1;
    filter.d = first_tap - 1;
    return filter;
}

}  // namespace qxeva
