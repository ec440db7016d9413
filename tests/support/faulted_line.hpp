// A described line between two sources, with the phasors of a fault on it. They are solved in the sequence networks,
// with no code of the locators.
#pragma once

#include <optional>
#include <vector>

#include "fault_location/fleng.hpp"

namespace qxeva::test {

/// Ohm/km and S/km.
struct SectionData {
    double length = 100;
    Complex z1{0.03, 0.3};
    Complex z0{0.25, 1.0};
    double b1 = 3.6e-6;
    double b0 = 2.4e-6;
    PsdLineTechnology technology = PsdLineTechnology::kOverhead;
};

/// A line that is coupled with the first section, which must have no capacitance, and is measured at station A.
struct ParallelLine {
    Complex zm{0.2, 0.6};   ///< Ohm/km
    Complex i0{300, -500};  ///< During the fault, from A to B; peak.
    bool own_section_described_backwards = false;
    bool described_backwards = false;
};

/// 400 kV at 50 Hz, under load. The source at B is the one that the single-ended locator assumes.
struct LineScenario {
    std::vector<SectionData> sections{SectionData{}};
    std::optional<ParallelLine> parallel{};
    ZepFaultType fault = ZepFaultType::kAG;
    double distance = 30;    ///< From A, km.
    double resistance = 10;  ///< To earth in a fault of one phase, otherwise between the phases.
    bool remote_breaker_open = false;
    double remote_clock_angle = 0;  ///< B's phasors lag by this, rad.
    bool remote_is_recorded = true;
};

/// State 0 is the load and state 1 the fault. Feeder 0 is at station A, feeder 1 at B if that is recorded.
struct FaultedLine {
    explicit FaultedLine(LineScenario const& scenario);
    FaultedLine(FaultedLine const&) = delete;
    FaultedLine& operator=(FaultedLine const&) = delete;

    /// Nothing when the engine fails or has no valid result.
    std::optional<FlengResult> locate(std::size_t feeder = 0, bool with_prefault = true);

    Psd psd;
    Options options;
    Configuration configuration;
    Preprocessed preprocessed;
    std::vector<EvaFeeder> feeders;
};

}  // namespace qxeva::test
