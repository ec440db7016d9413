/*
 * Computes what both ends of a line measure before and during a fault, and describes that line for
 * the locator. `solve_sequence` finds the voltages and currents of one sequence network for a
 * given fault current; `fault_currents` uses it first to probe the network, and `measure` then
 * uses it with the resulting currents to fill the feeders' states. Values are peak and in sequence
 * components until `add_state` converts them. The description must be built first, because
 * `measure` addresses the feeders by position.
 */
#include "support/faulted_line.hpp"

#include <algorithm>
#include <complex>

#include "support/element_bench.hpp"

namespace qxeva::test {
namespace {

constexpr float kNominalVoltage = 400e3F;
constexpr double kOmega = kTwoPi * 50.0;

struct Port {
    Complex v, i;
};

/// One sequence network at A, at the fault and at B. Currents flow from A to B.
struct Profile {
    // The port at the fault holds the current arriving from A, before the fault current is taken
    // off.
    Port a, fault, b;
};

/// Passes the part of the line between two distances from A.
Port pass(LineScenario const& scenario, bool zero_sequence, Complex induced, double from, double to, Port port) {
    double start = 0;
    for (SectionData const& section : scenario.sections) {
        // The overlap of this section with the wanted range. For sections of 40 and 60 km, going
        // from 30 km to 1e9 covers 10 km and 60 km; a section outside the range gets length 0 and
        // leaves the port unchanged.
        double const length = std::max(0.0, std::min(to, start + section.length) - std::max(from, start));
        Complex const z = (zero_sequence ? section.z0 : section.z1) * length;
        Complex const y{0.0, (zero_sequence ? section.b0 : section.b1) * length};
        std::complex const theta = std::sqrt(std::complex{(z * y).re, (z * y).im});
        std::complex const c = std::cosh(theta);
        // Using sinh(theta) / theta avoids the characteristic impedance, which is infinite without
        // capacitance. The limit at theta = 0 is 1, and the step is then a plain series impedance.
        std::complex const s = theta == 0.0 ? 1.0 : std::sinh(theta) / theta;
        Complex const cosh{c.real(), c.imag()};
        Complex const sinhc{s.real(), s.imag()};
        port = {cosh * port.v - z * sinhc * port.i - induced * length, cosh * port.i - y * sinhc * port.v};
        // Only the first section is coupled. Subtracting the induced voltage as one lump is exact
        // there because without capacitance the current is the same all along the section.
        induced = {};
        start += section.length;
    }
    return port;
}

Profile solve_sequence(LineScenario const& scenario, std::size_t sequence, Complex fault_current, Complex parallel_i0) {
    bool const zero = sequence == kZeroSequence;
    // Peak value from phase to earth, 326.6 kV; only the positive sequence has sources.
    double const emf = sequence == kPositiveSequence ? kNominalVoltage * kSqrt2 / kSqrt3 : 0.0;
    Complex const source_a = zero ? Complex{2, 18} : Complex{1.5, 20};
    Complex const source_b = zero ? Complex{0.03, 36.58} : phasor(31.75, 85);
    Complex const induced = zero && scenario.parallel ? scenario.parallel->zm * parallel_i0 : Complex{};

    // Starts from an assumed current at A and follows the line to B, taking the fault current off
    // on the way. The far limit of 1e9 km is cut to the line's end.
    auto const shoot = [&](Complex current) {
        Port const a{phasor(emf, 0) - source_a * current, current};
        Port const fault = pass(scenario, zero, induced, 0, scenario.distance, a);
        return Profile{a, fault,
                       pass(scenario, zero, induced, scenario.distance, 1e9, {fault.v, fault.i - fault_current})};
    };
    // How far the result is from the condition at B: no current with an open breaker, otherwise
    // the voltage behind the source impedance, which lags A by 10 degrees.
    auto const miss = [&](Complex current) {
        Port const b = shoot(current).b;
        return scenario.remote_breaker_open ? b.i : b.v - source_b * b.i - phasor(emf, -10);
    };
    // The miss is linear in the current, so two trials give the root exactly. With misses of 6 at
    // 0 and 4 at 1, the current is 6 / (6 - 4) = 3.
    return shoot(miss({}) / (miss({}) - miss(kComplexOne)));
}

CMat3 fault_admittance(LineScenario const& scenario) {
    PhaseMask const mask = fault_type_mask(scenario.fault);
    int const phases = conductor_count(mask & PhaseMask::kAllPhases);
    bool const earthed = has_any(mask, PhaseMask::kEarth) && phases < 3;
    // Two legs in series make up the resistance between phases, so each has half of it. The
    // resistance must not be zero.
    double const g = (phases == 1 ? 1.0 : 2.0) / scenario.resistance;  // from each phase to their common point
    CMat3 y{};
    for (std::size_t p = 0; p < 3; ++p) {
        for (std::size_t q = 0; q < 3; ++q) {
            // Without earth the common point floats at the mean of the phase voltages, hence the
            // share g / phases. Two phases with 10 Ohm give g = 0.2 and entries of 0.1 and -0.1,
            // which is 10 Ohm between them. Healthy phases keep zero rows.
            if (has_all(mask, phase_bit(p) | phase_bit(q)))
                y[p][q].re = (p == q ? g : 0.0) - (earthed ? 0.0 : g / phases);
        }
    }
    return y;
}

/// The sequence currents into the fault, from the Thevenin equivalent at its place.
CVec3 fault_currents(LineScenario const& scenario, Complex parallel_i0) {
    CVec3 open_voltage;
    CVec3 impedance;
    for (std::size_t s = 0; s < 3; ++s) {
        open_voltage[s] = solve_sequence(scenario, s, {}, parallel_i0).fault.v;
        // The voltage drop caused by a unit current. Induced voltage and sources are in both
        // solutions and cancel out.
        impedance[s] = open_voltage[s] - solve_sequence(scenario, s, kComplexOne, parallel_i0).fault.v;
    }
    CMat3 const y = kPhaseToSequence * fault_admittance(scenario) * kSequenceToPhase;
    CMat3 inverse;
    // From I = y (E - Z I) follows (1 + y Z) I = y E. This form needs no inverse of y, which is
    // singular as soon as a phase is healthy.
    CMat3Invert(CMat3Balanced(kComplexOne, {}) + y * CMat3Diagonal(impedance), inverse);
    return inverse * (y * open_voltage);
}

void add_state(EvaFeeder& feeder, CVec3 const& voltages, CVec3 const& currents) {
    ComponentList& list = feeder.states.emplace_back().components;
    add_three_phase(list, ComponentKind::kVoltage, kPeakToRms * to_phases(voltages));
    add_three_phase(list, ComponentKind::kCurrent, kPeakToRms * to_phases(currents));
}

void measure(LineScenario const& scenario, bool during_fault, std::vector<EvaFeeder>& feeders) {
    Complex const parallel_i0 = during_fault && scenario.parallel ? scenario.parallel->i0 : Complex{};
    CVec3 const into_fault = during_fault ? fault_currents(scenario, parallel_i0) : CVec3{};
    Complex const lag = Complex::polar(1.0, -scenario.remote_clock_angle);
    // Both terminals hold sequence values here, indexed by sequence and not by phase.
    Terminal a;
    Terminal b;
    for (std::size_t s = 0; s < 3; ++s) {
        Profile const profile = solve_sequence(scenario, s, into_fault[s], parallel_i0);
        a.voltages[s] = profile.a.v;
        a.currents[s] = profile.a.i;
        b.voltages[s] = lag * profile.b.v;
        // The sign turns the current from A-to-B into one flowing from B's busbar into the line.
        // The clock angle rotates voltage and current alike, so B's own impedances are unaffected.
        b.currents[s] = -lag * profile.b.i;
    }
    add_state(feeders[0], a.voltages, a.currents);
    add_state(feeders[1], b.voltages, b.currents);
    // Shares station A's voltages; its current is pure zero sequence, and zero before the fault.
    if (scenario.parallel) add_state(feeders[2], a.voltages, {parallel_i0, {}, {}});
}

void add_section(Psd& psd, SectionData const& data, PsdNode const& from, PsdNode const& to) {
    PsdBranch& branch = psd.branches.append({});
    // Ids count from 1, whereas the feeders' paths store indexes from 0.
    branch.id = static_cast<std::uint32_t>(psd.branches.size());
    branch.branch_kind = PsdBranchKind::kLineSection;
    branch.branch_subtype = to_underlying(data.technology);
    branch.node1 = &from;
    branch.node2 = &to;
    branch.line = from.line;

    PsdLineSection section;
    section.branch_id = branch.id;
    section.branch = &branch;
    section.length = static_cast<float>(data.length);
    section.r0 = static_cast<float>(data.z0.re);
    section.l0 = static_cast<float>(data.z0.im / kOmega);
    section.c0 = static_cast<float>(data.b0 / kOmega);
    section.r1 = section.r2 = static_cast<float>(data.z1.re);
    section.l1 = section.l2 = static_cast<float>(data.z1.im / kOmega);
    section.c1 = section.c2 = static_cast<float>(data.b1 / kOmega);
    psd.line_sections.append(section);
}

/// Describes a line and appends the feeders at its two ends.
void add_line(Psd& psd, std::vector<SectionData> const& sections, bool backwards, std::vector<EvaFeeder>& feeders) {
    PsdLine const& line = psd.lines.append({});
    EvaFeeder a;
    a.nominal_voltage = kNominalVoltage;
    a.nominal_current = a.max_load_current = 1000;
    for (std::size_t n = 0; n <= sections.size(); ++n) {
        a.path_nodes.push_back(static_cast<std::uint32_t>(psd.nodes.size()));
        PsdNode& node = psd.nodes.append({});
        node.id = static_cast<std::uint32_t>(psd.nodes.size());
        node.line = &line;
        if (n == 0) continue;
        PsdNode const& previous = psd.nodes[a.path_nodes[n - 1]];
        a.path_branches.push_back(static_cast<std::uint32_t>(psd.branches.size()));
        a.length += static_cast<float>(sections[n - 1].length);
        // Only the order of the branch's two nodes is swapped; the route from A stays the same.
        add_section(psd, sections[n - 1], backwards ? node : previous, backwards ? previous : node);
    }
    EvaFeeder b = a;
    std::ranges::reverse(b.path_nodes);
    std::ranges::reverse(b.path_branches);
    for (EvaFeeder* end : {&a, &b}) {
        end->topo_nodes = end->path_nodes;  // a line without a spur is its own route
        end->topo_branches = end->path_branches;
        PsdFeeder& described = psd.feeders.append({});
        described.node = &psd.nodes[end->path_nodes.front()];
        end->psd_feeder = &described;
    }
    // These links point into the description, not to the local feeders, so they survive the copy
    // below.
    a.remote_feeder = b.psd_feeder;
    b.remote_feeder = a.psd_feeder;
    feeders.insert(feeders.end(), {a, b});
}

void add_parallel_line(Psd& psd, ParallelLine const& parallel, std::vector<EvaFeeder>& feeders) {
    add_line(psd, {SectionData{}}, parallel.described_backwards, feeders);
    // The parallel line is measured at A only, so its feeder at B is dropped.
    feeders.pop_back();
    PsdSectionCoupling& coupling = psd.section_couplings.append({});
    // The first section of the main line, which must therefore be added before the parallel one.
    coupling.branch1 = &psd.branches[0];
    coupling.branch2 = &psd.branches.back();
    // Two lines described backwards still run the same way; only a difference between them
    // reverses the coupling.
    coupling.reverse = parallel.described_backwards != parallel.own_section_described_backwards;
    coupling.r0m = static_cast<float>(parallel.zm.re);
    coupling.l0m = static_cast<float>(parallel.zm.im / kOmega);
}

}  // namespace

FaultedLine::FaultedLine(LineScenario const& scenario) {
    preprocessed.system_states = {{0.0, 0.2, 50.0F, 50.0F}, {0.2, 0.3, 50.0F, 50.0F}};
    add_line(psd, scenario.sections, scenario.parallel && scenario.parallel->own_section_described_backwards, feeders);
    if (scenario.parallel) add_parallel_line(psd, *scenario.parallel, feeders);
    for (bool const during_fault : {false, true}) measure(scenario, during_fault, feeders);
    // Removed only after both states are measured, since `measure` needs B at index 1. A parallel
    // feeder then moves from index 2 to 1, and A's link to the described remote feeder remains.
    if (!scenario.remote_is_recorded) feeders.erase(feeders.begin() + 1);
}

std::optional<FlengResult> FaultedLine::locate(std::size_t feeder, bool with_prefault) {
    int status = kFlengNoLocatorRan;
    FlengResult result;
    // State 1 is the fault; the prefault state is 0, or -1 for none.
    Status const code = fleng_activate({psd, options, configuration, preprocessed}, feeders, feeder,
                                       with_prefault ? 0 : -1, 1, nullptr, status, result);
    return code == kOk && status == kFlengResultValid ? std::optional{result} : std::nullopt;
}

}  // namespace qxeva::test
