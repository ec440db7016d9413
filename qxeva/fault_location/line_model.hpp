// All that the locators know of one line during one fault. Phasors are peak values, and the currents of both ends
// flow into the line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fault_location/line_section.hpp"
#include "frame/status.hpp"

namespace qxeva {

/// The local end, from which distances count, and the remote end.
enum LineEnd : std::uint8_t { kSendingEnd = 0, kReceivingEnd = 1 };
enum Period : std::uint8_t { kPrefaultPeriod = 0, kFaultPeriod = 1 };

inline constexpr std::array kLineEnds{kSendingEnd, kReceivingEnd};
inline constexpr std::array kPeriods{kPrefaultPeriod, kFaultPeriod};

template <class T>
using PerEnd = std::array<T, 2>;
template <class T>
using PerPeriod = std::array<T, 2>;

/// The polarity assumed for the current transformers of one end.
enum class CtOrientation : std::int32_t { kNormal = 0, kReverse = 1 };

constexpr char const* ct_orientation_name(CtOrientation ct) {
    return ct == CtOrientation::kNormal ? "Normal" : "Reverse";
}

/// The variances of a phasor's real and imaginary part.
struct PhasorVariance {
    double re = 0;
    double im = 0;
    double covariance = 0;
};

/// The variances of a channel's relative amplitude error and of its angle error.
struct ChannelErrorVariance {
    double amplitude = 0;
    double angle = 0;
};

/// The six phasors of one end. No variances are measured so far, so the error budgets cover the line data only.
struct EndMeasurement {
    bool available = false;
    LineState phasors;
    std::array<PhasorVariance, 3> voltage_variances{};
    std::array<PhasorVariance, 3> current_variances{};
};

/// The zero-sequence currents of one parallel line.
struct FlengCouplingBlock {
    PsdFeeder const* sending = nullptr;
    PsdFeeder const* receiving = nullptr;
    PerEnd<PerPeriod<Complex>> i0{};  ///< Into the parallel line; negated for a `reversed` coupling.
    PerEnd<PerPeriod<bool>> i0_available{};
    PerEnd<bool> recorded_remotely{};  ///< In the remote station, and so in its time frame.
};

struct LineModel {
    std::vector<FlengSection> sections;  ///< From the sending end to the receiving end.
    std::vector<FlengCouplingBlock> coupling_blocks;
    /// Turns the remote station's phasors into the local time frame, rad; 0 until the ends are synchronised.
    double remote_angle = 0;

    PerEnd<PerPeriod<EndMeasurement>> measurements{};
    PerEnd<CtOrientation> ct_orientation{};
    PerEnd<std::array<ChannelErrorVariance, 3>> voltage_channel_error_variances{};
    PerEnd<std::array<ChannelErrorVariance, 3>> current_channel_error_variances{};

    // Of the local feeder, RMS.
    double nominal_voltage = 0;  ///< Phase to phase, V.
    double nominal_current = 0;
    double max_load_current = 0;

    bool has(LineEnd end, Period period) const { return measurements[end][period].available; }
    bool has_both_ends(Period period) const { return has(kSendingEnd, period) && has(kReceivingEnd, period); }
    LineState const& phasors(LineEnd end, Period period) const { return measurements[end][period].phasors; }
    PerEnd<EndMeasurement> both_ends(Period period) const {
        return {measurements[kSendingEnd][period], measurements[kReceivingEnd][period]};
    }

    /// The change from the prefault to the fault period: what the fault alone drives. The variances add up.
    EndMeasurement superimposed(LineEnd end) const;

    /// Phasors of that end as a walk into the line starts with them.
    LineState entering(LineEnd end, LineState const& measured) const;

    double total_length() const { return distance_to(sections.size(), 0.0); }
    /// The distance from the sending end to the relative position `x` in a section, km.
    double distance_to(std::size_t section, double x) const;
};

/// `kOk`, or `kUnknownSectionType` when there is no section or one that cannot be computed.
Status check_sections(std::span<FlengSection const> sections);

/// The end of the chain of similar sections that passes through `section`.
std::size_t last_similar_section(std::span<FlengSection const> sections, std::size_t section);

/// The zero-sequence current of a coupled line, in the direction of a walk from `end` and in the local time frame;
/// 0 when it was not measured.
Complex coupling_current(LineModel const& line, FlengCoupling const& coupling, LineEnd end, Period period);

}  // namespace qxeva
