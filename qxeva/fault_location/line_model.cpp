/*
 * Answers the questions that a walk along the line asks of its model: the phasors it starts with,
 * the distance it has covered and the current in a coupled line. Nothing here changes the model,
 * so the results follow the current polarity assumption and `remote_angle`.
 */
#include "fault_location/line_model.hpp"

#include <algorithm>

#include "fault_location/status_codes.hpp"

namespace qxeva {
namespace {

// The variance of a difference of independent values is the sum of theirs: 4 and 9 give 13, not
// -5.
void add_variances(std::array<PhasorVariance, 3>& sum, std::array<PhasorVariance, 3> const& terms) {
    for (std::size_t k = 0; k < 3; ++k) {
        sum[k] = {sum[k].re + terms[k].re, sum[k].im + terms[k].im, sum[k].covariance + terms[k].covariance};
    }
}

FlengCouplingBlock const* block_fed_by(LineModel const& line, PsdFeeder const* sending) {
    auto const block = std::ranges::find(line.coupling_blocks, sending, &FlengCouplingBlock::sending);
    // A null feeder must match nothing, not even a block whose `sending` is null.
    return sending != nullptr && block != line.coupling_blocks.end() ? &*block : nullptr;
}

}  // namespace

EndMeasurement LineModel::superimposed(LineEnd end) const {
    EndMeasurement const& before = measurements[end][kPrefaultPeriod];
    EndMeasurement change = measurements[end][kFaultPeriod];
    // `available` stays that of the fault period and says nothing about the prefault one.
    change.phasors = change.phasors - before.phasors;
    add_variances(change.voltage_variances, before.voltage_variances);
    add_variances(change.current_variances, before.current_variances);
    return change;
}

LineState LineModel::entering(LineEnd end, LineState const& measured) const {
    return {measured.v, ct_orientation[end] == CtOrientation::kReverse ? -measured.i : measured.i};
}

double LineModel::distance_to(std::size_t section, double x) const {
    double distance = 0.0;
    for (std::size_t s = 0; s <= section && s < sections.size(); ++s) {
        // Only lines add length. With lines of 10 and 20 km around a capacitor, section 2 at x =
        // 0.25 lies at 10 + 5 = 15 km.
        if (sections[s].is_line()) distance += (s == section ? x : 1.0) * sections[s].length;
    }
    return distance;
}

Status check_sections(std::span<FlengSection const> sections) {
    // `all_of` holds for an empty range, hence the separate test.
    return !sections.empty() && std::ranges::all_of(sections, is_known_section) ? kOk : kUnknownSectionType;
}

std::size_t last_similar_section(std::span<FlengSection const> sections, std::size_t section) {
    while (sections[section].similar_next) section = sections[section].similar_next.value_or(section);
    return section;
}

Complex coupling_current(LineModel const& line, FlengCoupling const& coupling, LineEnd end, Period period) {
    auto const current_at = [&](FlengCouplingBlock const& block, std::size_t side) {
        return cplx_rotate(block.i0[side][period], block.recorded_remotely[side] ? line.remote_angle : 0.0);
    };
    if (auto const* block = block_fed_by(line, coupling.feeders[end])) return current_at(*block, end);
    // What enters a sound line at one end leaves it at the other.
    std::size_t const other_end = 1U - end;
    if (auto const* block = block_fed_by(line, coupling.feeders[other_end])) return -current_at(*block, other_end);
    return {};
}

}  // namespace qxeva
