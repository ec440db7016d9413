// Feeders, busbars and their states made from phasors, without records or pre-processing.
#pragma once

#include <deque>
#include <vector>

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"

namespace qxeva::test {

Complex phasor(double modulus, double degrees);

/// A positive sequence with this phasor in L1.
CVec3 balanced(double modulus, double degrees = 0);

/// RMS phasors of L1, L2, L3 at a measuring point. The currents flow from the busbar into the feeder.
struct Terminal {
    CVec3 voltages{};
    CVec3 currents{};
};

/// Adds one main phasor, given in RMS, as the element's own and with an error of 0.5 %; updates the mask.
void add_phasor(ComponentList& list, ComponentKind kind, ComponentPhase phase, Complex rms);

/// Adds the three phases, the neutral (minus their sum) and, for voltages, the three between phases.
void add_three_phase(ComponentList& list, ComponentKind kind, CVec3 const& rms);

/// One feeder on one busbar, with all that an algorithm is given. Tests may change any member.
struct ElementBench {
    /// A line of 100 km and 1000 A with z1 = 0.03 + j0.3 and z0 = 0.3 + j1.0 Ohm/km, at 50 Hz, with default options.
    explicit ElementBench(PsdFeederType type = PsdFeederType::kTransmission, float nominal_voltage = 220e3F,
                          GroundingMode grounding = GroundingMode::kSolid);
    ElementBench(ElementBench const&) = delete;
    ElementBench& operator=(ElementBench const&) = delete;

    /// Appends a system state, and a state of the feeder and of the busbar with these measurements.
    StateIndex add_state(Terminal const& terminal = {}, double duration = 0.1);

    /// Gives feeder and busbar a contact that changes at `edges` (s) and lasts until the end of the last state.
    BinaryChannel& add_contact(PsdBinarySignal signal, PsdPhase phase, bool initial, std::vector<double> edges = {});

    Psd psd;
    Options options;
    Configuration configuration;
    Preprocessed preprocessed;
    AnalysisContext context{psd, options, configuration, preprocessed};
    EvaFeeder feeder;
    EvaBusbar busbar;
    std::deque<BinaryChannel> contacts;
};

}  // namespace qxeva::test
