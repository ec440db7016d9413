// The model of one radial feeder in one system state, on which medium-voltage fault location works.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/flag_set.hpp"
#include "numerics/three_phase.hpp"
#include "psd/enums.hpp"

namespace qxeva {

struct DynamicNode {
    std::uint32_t id = 0;
    std::string name;
    std::string label;
    PsdNodeKind kind{};
    bool located = false;  ///< `x` and `y` hold a position
    float x = 0;
    float y = 0;
};

/// What the search has noted on a branch.
enum class SectionFlags : std::uint32_t {
    kNone = 0,
    kLoaded = 0x1,               ///< carries a load admittance
    kVisited = 0x4,              ///< entered by the search
    kPassed = 0x10,              ///< examined
    kFaulted = 0x20,             ///< a fault position was found inside
    kFaultBeyondEnd = 0x40,      ///< ends a path with the fault still ahead, `fault_distance` km beyond it
    kNoLoadCompensation = 0x80,  ///< load current is not compensated from here on
    kSelected = 0x100,           ///< should hold the fault, but no position was found
    kRequalified = 0x200,        ///< was selected, and the fault was found just after it
};
template <>
inline constexpr bool kIsFlagSet<SectionFlags> = true;

/// What the search computes for a branch. "Start" is the upstream end, which need not be `start_node`.
struct SectionWork {
    CVec3 start_voltages{};
    CVec3 start_currents{};        ///< into the branch
    Complex load_admittance{};     ///< of the branch's own load at the reference voltage
    Complex reference_voltage{};   ///< the prefault positive-sequence voltage at the feeder head
    double fault_distance = 0;     ///< km from the start
    double fault_resistance = 0;   ///< Ohm
    Complex fault_current{};       ///< A peak
    double root_distance = 0;      ///< km from the feeder head
    double overhead_distance = 0;  ///< the part of it that is overhead line
    double load_active_power = 0;  ///< the branch's share of the feeder's load
    double load_reactive_power = 0;
    double fault_residual = 0;         ///< of the fault-loop model at the position found
    double healthy_phase_current = 0;  ///< the largest current outside the fault loop there
    double weight = 0;                 ///< of this position among all solutions
    SectionFlags flags = SectionFlags::kNone;
};

/// A switch or a line section.
struct DynamicBranch : SectionWork {
    std::uint32_t id = 0;
    std::string name;
    std::string label;
    PsdBranchKind kind{};
    std::uint32_t start_node = 0;
    std::uint32_t end_node = 0;

    // Of a switch.
    PsdSwitchType switch_type{};
    bool open = false;
    bool telecontrol = false;

    // Of a line section: km, and Ohm, H, S, F per km.
    PsdLineTechnology technology{};
    float length = 0;
    float r1 = 0, l1 = 0, g1 = 0, c1 = 0;
    float r0 = 0, l0 = 0, g0 = 0, c0 = 0;
    float max_load_current = 0;  ///< A
    float backup_overload_factor = 0;
    float permanent_fault_rate = 0;
    float transient_fault_rate = 0;
};

struct DynamicLoad {
    std::uint32_t id = 0;  ///< of the load's branch
    std::string name;
    std::string label;
    std::uint32_t node1 = 0;
    std::uint32_t node2 = 0;
    PsdBranchKind kind{};
    int load_type = 0;  ///< the status of the description's load
    float load_quantity = 0;
    float active_power = 0;
    float reactive_power = 0;
    int load_number = 0;
    std::string load_text;
};

struct DynamicFeederDescription {
    std::vector<DynamicNode> nodes;  ///< the feeder's own node first, the others in the order of a depth-first walk
    std::vector<DynamicBranch> branches;
    std::vector<DynamicLoad> loads;
    std::vector<DynamicBranch> solutions;  ///< the sections with a fault position, the best first
};

}  // namespace qxeva
