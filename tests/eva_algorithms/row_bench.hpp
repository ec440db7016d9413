#pragma once

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "eva_algorithms/algorithm_tables.hpp"
#include "support/message_log.hpp"
#include "support/short_line.hpp"

namespace qxeva::test {

inline constexpr FaultType kAllFaultTypes[] = {
    FaultType::kL1G,  FaultType::kL2G,   FaultType::kL3G,   FaultType::kL1L2,  FaultType::kL2L3,
    FaultType::kL3L1, FaultType::kL1L2G, FaultType::kL2L3G, FaultType::kL3L1G, FaultType::kL1L2L3,
};

/// Runs rows of the tables on the last state of the bench.
struct RowBench : ElementBench {
    using ElementBench::ElementBench;

    StateIndex last() const { return context.state_count() - 1; }
    FeederStateResult& result() { return feeder.states.back().result; }

    /// Appends a state with its derived quantities and specific fault detection.
    void add_analysed(Terminal const& terminal) {
        add_state(terminal);
        analyse();
    }

    void analyse() {
        run_rows(feeder_rows::pre_processing(), context, feeder, last(), feeder_profile(feeder, last()));
        results(feeder_rows::specific_fault_detection());
        run_rows(feeder_rows::source_impedance(), context, feeder, last(), profile());
    }

    /// The results of the rows that apply and whose title contains `part`; with a type, of its loops alone.
    template <typename Result>
    std::vector<Result> results(FeederFunctionTable<Result> table, std::string_view part = "",
                                FaultType type = FaultType::kNone) {
        FeederProfile narrowed = profile();
        if (type != FaultType::kNone) narrowed.key &= ChannelMask::kVoltages | conductors_of(type);
        return collect<Result>(table, feeder, narrowed, part);
    }

    template <typename Result>
    std::vector<Result> results(BusbarFunctionTable<Result> table, std::string_view part = "") {
        return collect<Result>(table, busbar, busbar_profile(busbar, last()), part);
    }

    /// The result of the one row that applies and whose title contains `part`.
    template <typename Table>
    auto run(Table table, std::string_view part) {
        auto const found = results(table, part);
        if (found.size() != 1) throw std::logic_error{std::to_string(found.size()) + " rows for " + std::string{part}};
        return typename decltype(found)::value_type{found.front()};
    }

private:
    FeederProfile profile() const {
        FeederProfile full = feeder_profile(feeder, last());
        full.level = last() > 0 ? 1 : 0;
        return full;
    }

    template <typename Result, typename Table, typename Element, typename Profile>
    std::vector<Result> collect(Table table, Element& element, Profile const& state_profile, std::string_view part) {
        std::vector<Result> found;
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (std::string_view{table[i].title}.find(part) == std::string_view::npos) continue;
            run_rows(table.subspan(i, 1), context, element, last(), state_profile,
                     [&](Result const& row_result) { found.push_back(row_result); });
        }
        return found;
    }
};

/// The first result of the highest level.
template <typename Result>
Result best_of(std::vector<Result> const& results) {
    return results.empty() ? Result{} : std::ranges::max(results, {}, &Result::level);
}

/// Nominal voltages of a 220 kV network and a balanced load.
inline Terminal load_of(double current) { return {balanced(220e3 / kSqrt3), balanced(current, -20)}; }

/// The voltages of a 20 kV network without solid earthing, with a nearly bolted earth fault on L2.
inline CVec3 displaced_voltages(double faulted_phase_angle = -30) {
    CVec3 const sound = balanced(20e3 / kSqrt3);
    Complex const shift = phasor(100, faulted_phase_angle) - sound[1];
    return sound + CVec3{shift, shift, shift};
}

}  // namespace qxeva::test
