// A described station and one record of it, made from phasors, for tests of the registration and the whole analysis.
#pragma once

#include <string>
#include <vector>

#include "elements/eva_results.hpp"
#include "monitoring/monitor_events.hpp"
#include "records/record_queue.hpp"
#include "support/element_bench.hpp"

namespace qxeva::test {

/// Elements are named by their name, which is also their label. Every system state lasts 0.1 s.
struct StationBench {
    static constexpr double kStateDuration = 0.1;

    explicit StationBench(int states = 1, float nominal_voltage = 20e3F,
                          GroundingMode grounding = GroundingMode::kSolid);
    StationBench(StationBench const&) = delete;
    StationBench& operator=(StationBench const&) = delete;

    void add_busbar(std::string const& name);
    /// With a nominal current of 400 A.
    PsdFeeder& add_feeder(std::string const& name, PsdFeederType type = PsdFeederType::kDistribution);
    /// Its normal position is not described. A node that does not exist yet becomes a plain one.
    PsdSwitch& add_switch(std::string const& name, std::string const& from, std::string const& to,
                          PsdSwitchType type = PsdSwitchType::kCircuitBreaker);
    /// With z1 = 0.03 + j0.3 and z0 = 0.3 + j1.0 Ohm/km, and without capacitance.
    PsdLineSection& add_section(std::string const& from, std::string const& to, float km);

    /// Records one quantity: an RMS phasor for each state, with an error of 0.5 %.
    AnalogChannel& measure(std::string const& element, PsdQuantity quantity, PsdPhase phase,
                           std::vector<Complex> const& rms);
    void measure_voltages(std::string const& element, std::vector<CVec3> const& rms);
    void measure_currents(std::string const& element, std::vector<CVec3> const& rms);
    void measure(std::string const& feeder, std::vector<Terminal> const& terminals);
    /// Records a contact with one value for each state.
    BinaryChannel& add_contact(std::string const& element, PsdBinarySignal signal, std::vector<int> const& values);

    Status register_elements();
    /// Registers, too.
    Status analyse();

    EvaFeeder& feeder(std::string const& name);
    EvaSubstation& substation() { return elements.substations.at(0); }

    Psd psd;
    Options options;
    Configuration configuration;
    Preprocessed preprocessed;
    AnalysisContext context{psd, options, configuration, preprocessed};
    RecordQueue queue{1};
    QueuedFile& record = queue.front();
    EvaElements elements;
    EvaResults results;
    MonitorEventList monitor_events;

private:
    PsdNode& node(std::string const& name);
    PsdBranch& add_branch(std::string const& name, PsdBranchKind kind, std::string const& from, std::string const& to);
    void attach(Channel& channel, std::string const& element) const;
    void measure_phases(std::string const& element, PsdQuantity quantity, std::vector<CVec3> const& rms);
};

}  // namespace qxeva::test
