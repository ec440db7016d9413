/*
 * Builds a radial medium-voltage feeder as description tables and computes what its head would
 * measure, so that fault location can be tried on known faults. The add functions fill the tables
 * and the feeder's totals, solve() turns the tables into nodal equations, measure() stores a
 * healthy and a faulted solution as two states, and locate_by_sections() runs the locator on the
 * faulted one. A node's id is its place in the table plus 1, and the network uses id - 1. The
 * source feeds network node 0, so ROOT has to be the first node.
 */
#include "support/radial_feeder.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "mvfl/mvfl.hpp"

namespace qxeva::test {
namespace {

constexpr double kOmega = angular_frequency(50);
constexpr float kVolts = 20e3F;
constexpr float kPowerFactor = 0.93F;

Complex inverse(Complex z) { return kComplexOne / z; }

/// Nodal equations with three rows for each node.
class Network {
public:
    // Each row has one column more than there are unknowns, for the injected current: two nodes
    // give 6 rows of 7. Without the tiny admittance, a node that nothing in service is joined to
    // would have a zero pivot, and the elimination would divide by zero.
    explicit Network(std::size_t nodes) : size_{3 * nodes}, rows_(size_, std::vector<Complex>(size_ + 1)) {
        for (std::size_t i = 0; i < size_; ++i) rows_[i][i] = {1e-12, 0};  // a dead node has a voltage too
    }

    void shunt(std::size_t node, Complex y0, Complex y1) { add(node, node, y0, y1); }

    // Adds the admittance to both ends and its negative between them. Neither impedance may be
    // zero, since both are inverted.
    void series(std::size_t a, std::size_t b, Complex z0, Complex z1) {
        for (auto const& [row, other] : {std::pair{a, b}, std::pair{b, a}}) {
            add(row, row, inverse(z0), inverse(z1));
            add(row, other, -inverse(z0), -inverse(z1));
        }
    }

    /// A nominal pi-section is exact enough for a few km.
    void line(std::size_t a, std::size_t b, PsdLineSection const& s, double km) {
        // With 0.2 Ohm and 0.4 Ohm of reactance per km, 2 km give 0.4 + j0.8 Ohm in the positive
        // sequence. Half of the capacitance goes to each end.
        series(a, b, km * Complex{s.r0, kOmega * s.l0}, km * Complex{s.r1, kOmega * s.l1});
        for (std::size_t const end : {a, b}) shunt(end, {0, kOmega * s.c0 * km / 2}, {0, kOmega * s.c1 * km / 2});
    }

    // Works on phases, not sequences. A fault to earth, or of all three phases, puts 1/R from each
    // faulted phase to earth, on the diagonal only. A fault between two phases is one resistor
    // across them: with 10 Ohm, 0.1 on both diagonal places and -0.1 on the two that couple them.
    // The resistance must not be zero.
    void fault(std::size_t node, FaultType type, double resistance) {
        bool const between_two = !involves_earth(type) && type != FaultType::kL1L2L3;
        auto const faulted = [type](std::size_t k) { return has_any(phases_of(type), current_bit(kPhases[k])); };
        for (std::size_t k = 0; k < 9; ++k) {
            std::size_t const row = k / 3;
            std::size_t const column = k % 3;
            if (!faulted(row) || !faulted(column) || (row != column && !between_two)) continue;
            rows_[3 * node + row][3 * node + column] += Complex{(row == column ? 1 : -1) / resistance, 0};
        }
    }

    /// The voltages of node 0 when these currents enter there; by Gaussian elimination from the last row up.
    CVec3 voltages_for(CVec3 const& injected) {
        // Current enters at node 0 alone; the last column of the other rows stays zero. The
        // elimination works in place, so a Network can be solved only once.
        for (std::size_t k = 0; k < 3; ++k) rows_[k][size_] = injected[k];
        for (std::size_t pivot = size_; pivot-- > 0;) {
            // The pivot's column is cleared in all other rows, above and below, so in the end only
            // the diagonal and the last column are left and each voltage takes one division.
            for (std::size_t row = 0; row < size_; ++row) {
                if (row == pivot) continue;
                Complex const factor = rows_[row][pivot] / rows_[pivot][pivot];
                for (std::size_t k = 0; k <= size_; ++k) rows_[row][k] -= factor * rows_[pivot][k];
            }
        }
        return {rows_[0][size_] / rows_[0][0], rows_[1][size_] / rows_[1][1], rows_[2][size_] / rows_[2][2]};
    }

private:
    // Turns sequence admittances into a phase block with (y0 + 2 y1) / 3 on the diagonal and (y0 -
    // y1) / 3 beside it. With y0 = 1 and y1 = 4 these are 3 and -1: equal voltages in all phases
    // then see 3 - 2 = 1, and balanced ones 3 + 1 = 4.
    void add(std::size_t a, std::size_t b, Complex y0, Complex y1) {
        for (std::size_t k = 0; k < 9; ++k) {
            rows_[3 * a + k / 3][3 * b + k % 3] += (y0 - y1) / 3.0 + (k / 3 == k % 3 ? y1 : Complex{});
        }
    }

    std::size_t size_;
    std::vector<std::vector<Complex>> rows_;
};

}  // namespace

RadialFeeder::RadialFeeder() : ElementBench{PsdFeederType::kDistribution, kVolts} {
    PsdNode& root = node("ROOT");
    root.node_kind = PsdNodeKind::kFeeder;
    described_feeder_.node_id = root.id;
    // This pointer and those from sections, switches and loads to their branches rely on the
    // tables keeping their entries in place as they grow.
    described_feeder_.node = &root;
    feeder.psd_feeder = &described_feeder_;
    feeder.nominal_current = 300;
    // add_section() adds to these totals, so they start from zero.
    feeder.length = feeder.r1 = feeder.x1 = feeder.r0 = feeder.x0 = 0;
}

// Finds the node by name or makes it, so branches are joined by naming the same node. The id and
// the index in topo_nodes are both taken before the append: the third node has id 3 and index 2.
PsdNode& RadialFeeder::node(std::string const& name) {
    auto const known = std::ranges::find(psd.nodes, name, &PsdNode::name);
    if (known != psd.nodes.end()) return *known;
    PsdNode added;
    added.id = static_cast<std::uint32_t>(psd.nodes.size() + 1);
    added.name = name;
    added.node_kind = PsdNodeKind::kNode;
    feeder.topo_nodes.push_back(psd.nodes.size());
    return psd.nodes.append(added);
}

PsdBranch& RadialFeeder::add_branch(std::string const& name, PsdBranchKind kind, std::string const& from,
                                    std::string const& to) {
    PsdBranch branch;
    branch.id = static_cast<std::uint32_t>(psd.branches.size() + 1);
    branch.name = name;
    branch.branch_kind = kind;
    branch.node1_id = node(from).id;
    // A load hangs on one node, so `to` is ignored, and the load is listed in topo_loads instead.
    if (kind != PsdBranchKind::kLoad) {
        branch.node2_id = node(to).id;
        feeder.topo_branches.push_back(psd.branches.size());
    }
    return psd.branches.append(branch);
}

PsdLineSection& RadialFeeder::add_section(std::string const& name, std::string const& from, std::string const& to,
                                          float km) {
    auto const omega = static_cast<float>(kOmega);
    PsdLineSection section;
    section.branch = &add_branch(name, PsdBranchKind::kLineSection, from, to);
    section.branch_id = section.branch->id;
    section.length = km;
    // The inductances are reactances divided by omega, so the totals below get 0.4 and 1.2 Ohm per
    // km back. A section of 3 km adds 0.6 to r1 and 1.2 to x1.
    std::tie(section.r1, section.l1, section.c1) = std::tuple{0.2F, 0.4F / omega, 10e-9F};
    std::tie(section.r0, section.l0, section.c0) = std::tuple{0.5F, 1.2F / omega, 5e-9F};

    feeder.length += km;
    feeder.r1 += km * section.r1;
    feeder.x1 += km * section.l1 * omega;
    feeder.y1 += km * section.c1 * omega;
    feeder.r0 += km * section.r0;
    feeder.x0 += km * section.l0 * omega;
    feeder.y0 += km * section.c0 * omega;
    return psd.line_sections.append(section);
}

void RadialFeeder::add_switch(std::string const& name, std::string const& from, std::string const& to, bool open) {
    PsdSwitch added;
    added.branch = &add_branch(name, PsdBranchKind::kSwitch, from, to);
    added.branch_id = added.branch->id;
    added.normally_open = open;
    psd.switches.append(added);
}

PsdLoad& RadialFeeder::add_load(std::string const& at, float kva) {
    PsdLoad load;
    load.branch = &add_branch("load at " + at, PsdBranchKind::kLoad, at, "");
    load.branch_id = load.branch->id;
    // 100 kVA at a power factor of 0.93 gives 93 kW and about 36.8 kvar.
    load.active_power = 1e3F * kva * kPowerFactor;
    load.reactive_power = 1e3F * kva * std::sqrt(1 - kPowerFactor * kPowerFactor);
    feeder.topo_loads.push_back(psd.loads.size());
    return psd.loads.append(load);
}

// Null solves the healthy feeder, and so does a fault whose section name matches none. The
// distance must lie strictly between 0 and the section's length, since each part of the split line
// needs an impedance other than zero.
Terminal RadialFeeder::solve(FeederFault const* fault) const {
    constexpr Complex kSource{0, 2};
    constexpr Complex kContact{1e-5, 0};

    // One node beyond those of the table, for the point of the fault. In the healthy case nothing
    // is joined to it.
    std::size_t const fault_node = psd.nodes.size();
    Network network{fault_node + 1};
    network.shunt(0, inverse(kSource), inverse(kSource));
    for (PsdLineSection const& section : psd.line_sections) {
        PsdBranch const& branch = *section.branch;
        if (fault && branch.name == fault->section) {
            // The section is split at the fault: 2 km into one of 5 km leaves parts of 2 and 3 km,
            // with the resistance at the node between them.
            network.line(branch.node1_id - 1, fault_node, section, fault->km);
            network.line(fault_node, branch.node2_id - 1, section, section.length - fault->km);
            network.fault(fault_node, fault->type, fault->resistance);
        } else {
            network.line(branch.node1_id - 1, branch.node2_id - 1, section, section.length);
        }
    }
    for (PsdSwitch const& s : psd.switches) {
        // A closed switch is a very small resistance, as series() cannot take zero; an open one is
        // left out.
        if (!s.normally_open) network.series(s.branch->node1_id - 1, s.branch->node2_id - 1, kContact, kContact);
    }
    for (PsdLoad const& load : psd.loads) {
        // The conjugate power over the squared line voltage: 93 kW at 20 kV is 2.325e-4 S. The
        // zero-sequence part is zero, so a load carries no earth current.
        network.shunt(load.branch->node1_id - 1, {},
                      Complex{load.active_power, -load.reactive_power} / squared(kVolts));
    }

    CVec3 const emf = balanced(kVolts / kSqrt3);
    // The source is put in as a current, emf / Z, beside its impedance as a shunt. The current at
    // the head is then (emf - V) / Z, counted positive into the feeder.
    CVec3 const voltages = network.voltages_for(inverse(kSource) * emf);
    return {voltages, inverse(kSource) * (emf - voltages)};
}

StateIndex RadialFeeder::measure(FeederFault const& fault, double degrees) {
    // Turning voltages and currents of both states by the same angle shifts the time reference but
    // leaves each impedance as it was.
    auto const turned = [turn = phasor(1, degrees)](Terminal const& t) {
        return Terminal{turn * t.voltages, turn * t.currents};
    };
    return add_fault_state(fault.type, turned(solve(nullptr)), turned(solve(&fault)));
}

StateIndex RadialFeeder::add_fault_state(FaultType type, Terminal const& before, Terminal const& during) {
    StateIndex const prefault = add_state(before);
    feeder.states[prefault].state_code = FeederStateCode::kNoFault;
    StateIndex const state = add_state(during);
    // Taken after the last add_state(), so that no later growth of the states can leave the
    // reference dangling.
    FeederState& faulted = feeder.states[state];
    faulted.state_code = FeederStateCode::kFault;
    faulted.state_flags = StateFlags::kFaulted;
    faulted.result.ps_fault_type = type;
    faulted.result.prefault_valid = true;
    faulted.result.prefault_state = prefault;
    return state;
}

// The dynamic feeder is built first because the search works on it, and the selection comes before
// the first solution is read. Without a solution nothing is written to the state's results, and
// the answer is false.
bool RadialFeeder::locate_by_sections(StateIndex state) {
    if (eva_build_dynamic_feeder(context, feeder, state, feeding_count, loop_count) != kOk) return false;
    if (!mvfl_run_fault_location_section_by_section(feeder, state, described_feeder_.node_id)) return false;
    mvfl_select_solutions(feeder, state, feeder.nominal_voltage, kNotAvailable);
    auto const& solutions = feeder.states[state].dynamic_feeder.solutions;
    if (!solutions.empty()) mvfl_write_results_to_feeder_condition(solutions.front(), feeder, state);
    return !solutions.empty();
}

}  // namespace qxeva::test
