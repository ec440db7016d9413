#pragma once

#include <cstdint>

namespace qxeva {

/// How often each detector reported one transition: forward (f) and backward (b) whitening and
/// window comparison (w), on voltage channels (U) and on current channels (I).
struct TransitionCounts {
    std::uint16_t Uf = 0;
    std::uint16_t Ub = 0;
    std::uint16_t Uw = 0;
    std::uint16_t If = 0;
    std::uint16_t Ib = 0;
    std::uint16_t Iw = 0;

    TransitionCounts& operator+=(TransitionCounts const& other) {
        Uf += other.Uf;
        Ub += other.Ub;
        Uw += other.Uw;
        If += other.If;
        Ib += other.Ib;
        Iw += other.Iw;
        return *this;
    }

    [[nodiscard]] int total() const { return Uf + Ub + Uw + If + Ib + Iw; }

    bool operator==(TransitionCounts const&) const = default;
};

/// A stretch of one record between two transients.
struct RecordState {
    double t1 = 0.0;  ///< Start, seconds from the record's first sample.
    double t2 = 0.0;  ///< End, one sampling interval after the state's last sample.
    float f1 = 0.0F;  ///< Frequency at the start, Hz.
    float f2 = 0.0F;  ///< Frequency at the end, Hz.
    TransitionCounts start_counts{};
    TransitionCounts end_counts{};
    std::uint16_t start_ch_d = 0;  ///< Channels that detected the starting transition.
    std::uint16_t end_ch_d = 0;    ///< Channels that detected the ending transition.

    [[nodiscard]] double duration() const { return t2 - t1; }
    [[nodiscard]] float mean_frequency() const { return (f1 + f2) * 0.5F; }
};

}  // namespace qxeva
