// A described 20 kV feeder whose measurements come from a nodal solution in phase values, which shares no formula with
// the locators.
#pragma once

#include <string>

#include "support/element_bench.hpp"

namespace qxeva::test {

struct FeederFault {
    FaultType type;
    std::string section;
    double km;          ///< From the section's first node.
    double resistance;  ///< Between the two phases of a fault without earth; else in each faulted phase.
};

/// The source has j2 Ohm in every sequence. The feeder's own node is "ROOT"; other nodes come into being when named.
struct RadialFeeder : ElementBench {
    RadialFeeder();

    PsdNode& node(std::string const& name);

    /// Overhead, with z1 = 0.2 + j0.4 and z0 = 0.5 + j1.2 Ohm/km, c1 = 10 and c0 = 5 nF/km.
    PsdLineSection& add_section(std::string const& name, std::string const& from, std::string const& to, float km);
    void add_switch(std::string const& name, std::string const& from, std::string const& to, bool open);
    /// A constant impedance without earth, of power factor 0.93.
    PsdLoad& add_load(std::string const& at, float kva);

    /// Appends the prefault and the fault state, with all phasors turned by `degrees`, and gives the latter.
    StateIndex measure(FeederFault const& fault, double degrees = 0);
    StateIndex add_fault_state(FaultType type, Terminal const& before, Terminal const& during);

    /// What the head of the feeder sees; without a fault for null.
    [[nodiscard]] Terminal solve(FeederFault const* fault) const;

    /// Builds the state's description, searches it, and writes the best solution. False when there is none.
    bool locate_by_sections(StateIndex state);

    int feeding_count = 1;
    int loop_count = 0;

private:
    PsdBranch& add_branch(std::string const& name, PsdBranchKind kind, std::string const& from, std::string const& to);

    PsdFeeder described_feeder_;
};

}  // namespace qxeva::test
