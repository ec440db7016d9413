/*
 * Collects reports about a breaker's poles and turns them into one position. The best report is
 * kept for each pole; the conclusion then fills the gaps from the best-known pole and forces all
 * three together where they cannot have moved separately.
 */
#include "eva/breaker_poles.hpp"

#include <algorithm>

#include "frame/messages.hpp"

namespace qxeva {
namespace {

/// The poles of a three-pole breaker differ for no longer than this, in seconds.
constexpr double kMaxPoleDiscrepancy = 0.04;

}  // namespace

void BreakerPoles::take(BreakerPosition const& report) {
    for (ComponentPhase const phase : kPhases) {
        PolePosition& pole = poles_[phase_index(phase)];
        // A pole named in neither mask is left alone, and one named in both counts as open.
        if (report.level > pole.level && has_any(report.open | report.closed, current_bit(phase))) {
            pole = {report.level, has_any(report.open, current_bit(phase))};
        }
    }
}

BreakerPosition BreakerPoles::conclude(PsdAutoReclosing auto_reclosing, double duration) const {
    // Of equal levels the first pole wins, so L1 goes before L2. Its level becomes that of the
    // whole result.
    auto const best = std::ranges::max_element(poles_, {}, &PolePosition::level);
    QualityLevel const level = best->level;
    auto const with_open = [level](ChannelMask open) {
        return BreakerPosition{level, open, ChannelMask::kAllPhases & ~open};
    };
    if (!has_result(level)) return with_open(ChannelMask::kAllPhases);

    // Poles without a report take part with their initial open position. In a state of 0.1 s
    // without single-pole reclosing, L1 open and L2 closed at average level give three closed
    // poles; with L2 below average, all three are open. Up to 0.04 s the difference is accepted.
    bool const mixed = std::ranges::any_of(poles_, [&](PolePosition pole) { return pole.open != best->open; });
    if (mixed && auto_reclosing != PsdAutoReclosing::kSinglePole && duration > kMaxPoleDiscrepancy) {
        bool const closed = std::ranges::any_of(
            poles_, [](PolePosition pole) { return !pole.open && pole.level >= QualityLevel::kAverage; });
        QX_TRACE(2, "No single-pole operation -> feeder is probably %s 3P\n", closed ? "closed" : "open");
        return with_open(closed ? ChannelMask::kNone : ChannelMask::kAllPhases);
    }

    ChannelMask open = ChannelMask::kNone;
    for (ComponentPhase const phase : kPhases) {
        PolePosition pole = poles_[phase_index(phase)];
        // Example with single-pole reclosing: L1 is best known and closed, L2 is open and L3 has
        // no report. L3 then follows L1, and only L2 is open.
        if (!has_result(pole.level)) {
            QX_TRACE(3, "  Phase L%td decides for phase L%u.\n", best - poles_.begin() + 1, to_underlying(phase));
            pole = *best;
        }
        if (pole.open) open |= current_bit(phase);
    }
    return with_open(open);
}

}  // namespace qxeva
