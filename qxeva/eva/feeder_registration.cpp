/*
 * Completes a feeder from its static description: thresholds, operating mode, the network it
 * reaches, its remote feeder, and the electrical values of its line or source. Each step feeds the
 * next, since the kind and the reached topology decide how the line is measured, and the measured
 * length turns constants per km into totals. Line sections are summed where all their lengths are
 * known; otherwise a described or default length and typical constants step in. A computed nominal
 * 3I0 is also written back to the shared description if that has none.
 */
#include "eva/feeder_registration.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "eva/description_path.hpp"
#include "eva/status_codes.hpp"
#include "frame/messages.hpp"
#include "psd/keywords.hpp"
#include "psd/lookup.hpp"
#include "psd/topology.hpp"

namespace qxeva {
namespace {

/// A described value up to this counts as not given.
constexpr float kNotGiven = 1e-6F;
/// What the delimited tables store for an empty cell.
constexpr float kEmptyCell = -1;

// Beyond this distance from nominal, the mean frequency of the records is not believed and the
// nominal one is used.
constexpr double kMaxFrequencyDeviation = 10;      // Hz
constexpr float kDefaultTransmissionLength = 300;  // km
constexpr float kDefaultDistributionLength = 50;
constexpr double kDefaultReachRatio = 1.2;
constexpr double kSourceTolerance = 0.05;

/// Of the travelling waves on an overhead line, km/s.
constexpr double kPositiveSequenceSpeed = 295000;
constexpr double kZeroSequenceSpeed = 200000;

/// Ohm, H and F of one sequence, per km or for a length.
struct Rlc {
    double r = 0, l = 0, c = 0;

    // Adds a stretch of line as a series connection, with values growing with length: 10 km at 0.1
    // Ohm/km and 30 km at 0.2 Ohm/km make 7 Ohm.
    void add(double length, Rlc const& per_km) {
        r += length * per_km.r;
        l += length * per_km.l;
        c += length * per_km.c;
    }
    // The length must not be zero. The 7 Ohm of that 40 km line come out as 0.175 Ohm/km, a mean
    // weighted by length.
    [[nodiscard]] Rlc per_km(double length) const { return {r / length, l / length, c / length}; }
};

struct LineConstants {
    Rlc positive{};
    Rlc zero{};
};

// A fresh total is complete but has length 0, which is also what an empty branch list returns.
// Users must therefore test the length as well as `complete`.
struct SectionTotals : LineConstants {
    double length = 0;
    bool complete = true;  ///< every section has a length
    bool assumed = false;  ///< a default stands in for the length of a section
};

// Derives the capacitance from the wave speed v = 1 / sqrt(l * c). With 0.0008912677 H/km and
// 295000 km/s this gives about 1.29e-8 F/km; the units fit because both values are per km.
Rlc overhead_line(double r, double l, double wave_speed) { return {r, l, 1 / (l * squared(wave_speed))}; }

bool is_transmission(EvaFeeder const& feeder) { return feeder.kind == FeederKind::kTransmission; }

/// Per km, of a typical overhead line of the feeder's kind and voltage.
LineConstants typical_constants(EvaFeeder const& feeder) {
    // The floor of 20 kV keeps an unknown voltage of 0 away from the negative power and the
    // division below. Only the transmission formulas use the voltage: at 220 kV they give about
    // 0.047 Ohm/km and 0.00114 H/km. Distribution lines get fixed values.
    double const kv = std::max(20.0, feeder.nominal_voltage * 0.001);
    LineConstants const line =
        is_transmission(feeder)
            ? LineConstants{overhead_line(23 * std::pow(kv, -1.15), 0.00125 - 5e-7 * kv, kPositiveSequenceSpeed),
                            overhead_line(0.43 - 0.00025 * kv, 0.02 / std::sqrt(kv) + 0.0022, kZeroSequenceSpeed)}
            : LineConstants{overhead_line(0.1, 0.0008912677, kPositiveSequenceSpeed),
                            overhead_line(0.08, 0.002546479, kZeroSequenceSpeed)};
    QX_TRACE(3, "  Using default r,l,c parameters for a %s feeder: r1=%g l1=%g c1=%g r0=%g l0=%g c0=%g\n",
             is_transmission(feeder) ? "transmission" : "distribution", line.positive.r, line.positive.l,
             line.positive.c, line.zero.r, line.zero.l, line.zero.c);
    return line;
}

Rlc positive_sequence_of(PsdLineSection const& section) {
    using enum PsdModalTransformation;
    // With a Clarke transformation the first two modes are both taken as positive-sequence values
    // and averaged: 0.10 and 0.12 Ohm/km give 0.11. The range test relies on the Clarke values
    // standing next to each other in the enumeration.
    if (section.modal_transformation < kClarkeA || section.modal_transformation > kClarkeC)
        return {section.r1, section.l1, section.c1};
    return {(section.r1 + section.r2) / 2, (section.l1 + section.l2) / 2, (section.c1 + section.c2) / 2};
}

// Null means that the branch adds nothing to the totals, either because it is another kind of
// equipment or because no section carries its id.
PsdLineSection const* section_of(Psd const& psd, PsdBranch const& branch) {
    if (branch.line) QX_TRACE(4, "  The branch belongs to line: %s\n", branch.line->label.c_str());
    if (branch.branch_kind != PsdBranchKind::kLineSection) {
        QX_TRACE(4, "    This branch is not a line section (type=%d <> %d, label=%s)\n",
                 to_underlying(branch.branch_kind), to_underlying(PsdBranchKind::kLineSection), branch.label.c_str());
        return nullptr;
    }
    PsdLineSection const* const section = PsdFindLineSectionById(psd, branch.id);
    if (!section) QX_TRACE(4, "    Cannot find the line section!!!\n");
    return section;
}

// The list holds positions in psd.branches, whereas the section behind a branch is found by its
// id. Branches without a section are passed over and do not make the total incomplete.
SectionTotals total_of_sections(Psd const& psd, std::vector<std::uint32_t> const& branches, char const* whose) {
    SectionTotals totals;
    if (branches.empty()) {
        QX_TRACE(3, "  No %s branches, cannot compute the total impedance\n", whose);
        return totals;
    }
    QX_TRACE(3, "  Scanning %zu %s branches for the computation of the total impedance\n", branches.size(), whose);
    for (std::size_t i = 0; i < branches.size(); ++i) {
        PsdBranch const& branch = psd.branches[branches[i]];
        QX_TRACE(4, "  Branch %zu (%s)\n", i + 1, branch.label.c_str());
        PsdLineSection const* const section = section_of(psd, branch);
        if (!section) continue;
        // One missing length spoils the total as a measure of the line. The loop still goes on, so
        // `length` then holds the sum of the known sections only.
        if (!has_length(*section)) {
            QX_TRACE(3, "  Line section %s has no length (%g km)\n", branch.name.c_str(), section->length);
            totals.complete = false;
            continue;
        }
        totals.length += section->length;
        totals.assumed = totals.assumed || section->length_assumed;
        totals.positive.add(section->length, positive_sequence_of(*section));
        totals.zero.add(section->length, {section->r0, section->l0, section->c0});
    }
    return totals;
}

/// Where the feeder is one end of a transmission line with one route to the other end, the line between the ends is
/// that route: a spur off it leads to neither end. A route that takes every reached branch has no spur.
bool has_spur_off_the_line(EvaFeeder const& feeder) {
    // Comparing the counts is enough, given that the route consists of reached branches: 3 of 5
    // means that two lie off the route.
    return is_transmission(feeder) && feeder.remote_feeder != nullptr && !feeder.path_branches.empty() &&
           feeder.path_branches.size() < feeder.topo_branches.size();
}

/// The residual current that a zero-sequence admittance draws in a bolted earth fault, where 3 V0 is sqrt(3) Un.
double earth_fault_current(EvaFeeder const& feeder, double admittance) {
    return admittance * kSqrt3 * feeder.nominal_voltage;
}

/// Sets the length and the reach, and returns the constants per km.
LineConstants measure_line(Psd& psd, EvaFeeder& feeder, double omega) {
    // Two totals are needed. `reached` covers everything the feeder energises and gives the
    // capacitance; `line` is the stretch between the ends and gives length, resistance and
    // inductance. Without a spur they are the same.
    SectionTotals const reached = total_of_sections(psd, feeder.topo_branches, "feeder");
    SectionTotals const line =
        has_spur_off_the_line(feeder) ? total_of_sections(psd, feeder.path_branches, "route") : reached;
    PsdFeeder& described = psd.feeders.edit(*feeder.psd_feeder);
    // A provisional value: it is replaced if the sections yield a length, and stays as the
    // fallback if they do not.
    feeder.length = described.fault_location_range;
    // A described range takes precedence. Otherwise the reach goes 20 % past the summed length, so
    // a line of 40 km gets 48 km.
    feeder.fault_location_range = described.fault_location_range > kNotGiven
                                      ? described.fault_location_range
                                      : static_cast<float>(kDefaultReachRatio * line.length);

    // Without the length of every section the sum would be a shorter line, not this one.
    if (line.length > 0 && line.complete) {
        // Only fills a gap; a described 3I0 is left alone. The zero-sequence capacitance of all
        // reached branches is used, as spurs feed the earth fault too.
        if (described.nominal_3i0 <= 0) {
            described.nominal_3i0 = static_cast<float>(earth_fault_current(feeder, omega * reached.zero.c));
            QX_TRACE(is_transmission(feeder) ? 4 : 3, "  Computed nominal 3i0=%4.2f A\n", described.nominal_3i0);
        }
        feeder.length = static_cast<float>(line.length);
        feeder.length_assumed = line.assumed;
        QX_TRACE(3, "  Feeder length computed on the basis of the line sections: %3.1f km\n", feeder.length);
        // Dividing the whole capacitance by the route length alone lets the later multiplication
        // restore it. With a route of 40 km, a spur of 10 km and 10 nF/km, 500 nF / 40 km gives
        // 12.5 nF/km, and 40 km of that is 500 nF again.
        LineConstants per_km{line.positive.per_km(line.length), line.zero.per_km(line.length)};
        // Every km that the feeder energises, a spur's too, draws its charging current through the feeder's end.
        per_km.positive.c = reached.positive.c / line.length;
        per_km.zero.c = reached.zero.c / line.length;
        return per_km;
    }
    // Reached only if neither the sections nor the description give a length. The value is marked
    // as assumed, so that users of the feeder can tell it from a measured one.
    if (feeder.length <= 0) {
        feeder.length = is_transmission(feeder) ? kDefaultTransmissionLength : kDefaultDistributionLength;
        feeder.length_assumed = true;
        msg_number_printf(
            kFeederLengthUnknown, MsgLevel::kError,
            "Cannot determine the length of feeder %s based on the sections - default value assumed (%3.1f km)",
            feeder.name.c_str(), feeder.length);
    }
    // Also used when the description did supply a length: the sums of an incomplete set of
    // sections are discarded in favour of typical values.
    return typical_constants(feeder);
}

void feeder_line_parameters(Psd& psd, EvaFeeder& feeder, double frequency) {
    double const omega = angular_frequency(frequency);
    auto const [positive, zero] = measure_line(psd, feeder, omega);
    // Reads feeder.length when it is called, so measure_line has to run first. The results are Ohm
    // for r and x and siemens for y, all for the whole line at the given frequency.
    auto const whole = [&](double per_km) { return static_cast<float>(per_km * feeder.length); };
    feeder.r1 = whole(positive.r);
    feeder.x1 = whole(omega * positive.l);
    feeder.y1 = whole(omega * positive.c);
    feeder.r0 = whole(zero.r);
    feeder.x0 = whole(omega * zero.l);
    feeder.y0 = whole(omega * zero.c);
    QX_TRACE(3, "  Parameters of feeder %s: length=%.3f R1=%g X1=%g Y1=%g  R0=%g X0=%g Y0=%g\n", feeder.name.c_str(),
             feeder.length, feeder.r1, feeder.x1, feeder.y1, feeder.r0, feeder.x0, feeder.y0);

    // A 3I0 in the description overrides the Y0 from the constants. It is divided by sqrt(3) Un,
    // the reverse of earth_fault_current: 34.6 A at 20 kV gives 0.001 S. The voltage test prevents
    // a division by zero, and a result too small to count leaves the computed Y0 in place.
    if (feeder.psd_feeder->nominal_3i0 > kNotGiven && feeder.nominal_voltage > 0) {
        auto const measured = static_cast<float>(feeder.psd_feeder->nominal_3i0 / (feeder.nominal_voltage * kSqrt3));
        QX_TRACE(3, "  Measured Y0: %g\n", measured);
        if (measured > kNotGiven) {
            feeder.y0 = measured;
            QX_TRACE(3, "  Measured Y0 replaces computed Y0\n");
        }
    }
    QX_TRACE(3, "  The Y0 value corresponds to 3I0=%3.1f A at maximum 3U0 voltage\n",
             earth_fault_current(feeder, std::abs(feeder.y0)));
}

void feeder_source_admittance(EvaFeeder& feeder) {
    float const r = feeder.psd_feeder->grounding_r;
    float const x = feeder.psd_feeder->grounding_x;
    // The empty cell needs a test of its own, because its -1 would pass as a given value. With
    // either part missing, source_y0 is left as it was.
    if (r == kEmptyCell || std::abs(r) < kNotGiven || std::abs(x) < kNotGiven) return;

    // The neutral carries 3 I0, so its impedance counts three times in the zero sequence.
    Complex const y0 = cplx_inv(3.0 * Complex{r, x});
    // For a grounding impedance of 3 + j4 Ohm, 3 Z has a magnitude of 15 Ohm, so y0 is 0.0667 S
    // with a tolerance of 0.0033 S. At 20 kV the trace below then gives about 2309 A.
    auto const tolerance = static_cast<float>(kSourceTolerance * y0.abs());
    feeder.source_y0 = UncertainPhasor{y0, tolerance};
    QX_TRACE(3, "  Zero-sequence admittance of feeder %s: Ys0=%g +/-%g %3.1f\260\n", feeder.name.c_str(), y0.abs(),
             tolerance, to_degrees(cplx_arg(y0)));
    QX_TRACE(
        3,
        "  This value corresponds to 3I0=%3.1f A for a metallic L-G fault and negligible positive-sequence impedance\n",
        earth_fault_current(feeder, y0.abs()));
}

/// The mean over the records, unless it is too far from nominal to be true.
double operating_frequency(AnalysisContext const& context, double nominal) {
    double cycles = 0;
    double duration = 0;
    for (SystemState const& state : context.preprocessed.system_states) {
        // Weights each state's frequency by its duration, so that short disturbed states hardly
        // shift the mean: 0.1 s at 50 Hz and 0.3 s at 49.6 Hz give 49.7 Hz.
        cycles += state.mean_frequency() * state.duration();
        duration += state.duration();
    }
    // No states, or only states of no duration, lead to the nominal frequency; the duration is
    // tested first so that nothing is divided by zero. For 50 Hz, means from 40 to 60 Hz are
    // accepted.
    return duration > 0 && std::abs(cycles / duration - nominal) <= kMaxFrequencyDeviation ? cycles / duration
                                                                                           : nominal;
}

void take_ratings(EvaOptions const& options, EvaFeeder& feeder) {
    PsdFeeder const& described = *feeder.psd_feeder;
    feeder.nominal_current = described.nominal_current;
    QX_TRACE(3, "  Un=%g kV, In=%g A, fn=%g Hz (network: %s)\n", feeder.nominal_voltage * 0.001, feeder.nominal_current,
             feeder.nominal_frequency, described.node->network->label.c_str());
    // Missing limits fall back on the nominal current, which must therefore be set before them.
    feeder.max_load_current = described.maximum_load_current;
    if (feeder.max_load_current <= 0) {
        feeder.max_load_current = feeder.nominal_current;
        QX_TRACE(3, "  Maximum load current is set to the nominal current (%g A)\n", feeder.nominal_current);
    }
    // Always derived from the ratio in the options, unlike the strong threshold, for which a
    // described value comes first.
    feeder.weak_overcurrent = options.WeakOvercurrentRatio * feeder.nominal_current;
    feeder.strong_overcurrent = described.strong_overcurrent_threshold;
    if (feeder.strong_overcurrent <= 0) {
        feeder.strong_overcurrent = options.StrongOvercurrentRatio * feeder.nominal_current;
        QX_TRACE(3, "  Strong overcurrent threshold is set to the default value of %g * IN\n",
                 options.StrongOvercurrentRatio);
    }
}

void take_operating_mode(Psd const& psd, EvaFeeder& feeder) {
    PsdNode const& node = *feeder.psd_feeder->node;
    feeder.auto_reclosing = feeder.psd_feeder->auto_reclosing;
    // Looks at all feeders of the same network, this one included, so single-pole reclosing on a
    // neighbour sets the mark too.
    feeder.network_single_pole_ar = std::any_of(psd.feeders.begin(), psd.feeders.end(), [&](PsdFeeder const& other) {
        return other.auto_reclosing == PsdAutoReclosing::kSinglePole && other.node->network == node.network;
    });
    feeder.grounding_mode = node.network->grounding_mode;
    QX_TRACE(3, "  Grounding mode: %s\n", PsdGroundingModeKeyword(feeder.grounding_mode));
    // The kind must be known before the line is measured, since it selects the default length and
    // the typical constants.
    FeederClass const feeder_class = classify_feeder(node.feeder_type());
    feeder.role = feeder_class.role;
    feeder.kind = feeder_class.kind;
    trace_text(tracing(3), feeder_class.trace_line);
}

Status scan_topology(Psd const& psd, EvaFeeder& feeder) {
    QX_TRACE(3, "Load static description of feeder %s \n", feeder.psd_feeder->node->name.c_str());
    PsdFeederTopology topology;
    Status const status = PsdScanFeederTopology(psd, *feeder.psd_feeder, topology);
    // A failed scan is reported but not passed on. The topology lists are not filled, so no remote
    // feeder is found from them, and the length comes from the description or the default. Any
    // other status goes back to the caller.
    if (status == kPsdTopologyScanFailed) {
        // Half a topology would give a wrong length, so the feeder goes on without any.
        msg_number_printf(kFeederTopologyUnknown, MsgLevel::kError,
                          "Impossible to extract the static description of feeder %s", feeder.name.c_str());
        return kOk;
    }
    feeder.topo_nodes = std::move(topology.nodes);
    feeder.topo_branches = std::move(topology.branches);
    feeder.topo_loads = std::move(topology.loads);
    return status;
}

void find_remote_feeder(Psd const& psd, EvaFeeder& feeder) {
    QX_TRACE(3, "  Look for remote feeder...\n");
    std::vector<std::uint32_t> const ends = far_end_feeder_ids(psd, feeder);
    // Only a single far end can serve as the remote feeder. With several, the choice would be
    // arbitrary, so none is set.
    if (ends.size() == 1) feeder.remote_feeder = PsdFindFeederById(psd, ends.front());
    if (ends.size() > 1) QX_TRACE(3, "  There is more than one remote feeder.\n");
    if (feeder.remote_feeder) {
        QX_TRACE(3, "  Remote feeder name: \"%s\"\n", feeder.remote_feeder->node->name.c_str());
    } else {
        QX_TRACE(3, "  No remote feeder found.\n");
    }
}

}  // namespace

std::vector<std::uint32_t> far_end_feeder_ids(Psd const& psd, EvaFeeder const& feeder) {
    std::vector<std::uint32_t> ids;
    // Starts at the second reached node, so the first never counts as a far end, and an empty list
    // simply gives no ids. The topology holds positions in psd.nodes, but the result holds node
    // ids, which find_remote_feeder uses to look up the feeder.
    for (std::size_t i = 1; i < feeder.topo_nodes.size(); ++i) {
        PsdNode const& node = psd.nodes[feeder.topo_nodes[i]];
        if (node.node_kind == PsdNodeKind::kFeeder) ids.push_back(node.id);
    }
    return ids;
}

// The order is fixed by what each step reads: the remote feeder comes from the reached nodes, the
// route needs both, and the line parameters need the kind, the route and the nominal voltage. A
// failing scan stops here, with the ratings and the mode already stored.
Status register_feeder(AnalysisContext const& context, EvaFeeder& feeder) {
    take_ratings(context.options.eva, feeder);
    take_operating_mode(context.psd, feeder);
    if (Status const status = scan_topology(context.psd, feeder); status != kOk) return status;
    find_remote_feeder(context.psd, feeder);
    find_description_path(context.psd, feeder);
    if (feeder.is_line())
        feeder_line_parameters(context.psd, feeder, operating_frequency(context, feeder.nominal_frequency));
    if (feeder.is_feeding()) feeder_source_admittance(feeder);
    return kOk;
}

}  // namespace qxeva
