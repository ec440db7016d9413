#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "elements/channel_mask.hpp"
#include "numerics/three_phase.hpp"

namespace qxeva {

/// Marks a distance, time, current or resistance of a result as not available.
inline constexpr float kNotAvailable = -1;
/// Marks a residual cost (dB) as not computed.
inline constexpr float kNoCost = 1000;
/// Marks a synchronisation angle (rad) as not computed.
inline constexpr float kNoSyncAngle = -100;

inline constexpr std::size_t kCostPlotPoints = 101;
using CostPlot = std::array<float, kCostPlotPoints>;

constexpr CostPlot flat_cost_plot(float value) {
    CostPlot plot{};
    plot.fill(value);
    return plot;
}

/// An end of a line, from the measuring point, or none: where a location lies, or where one was held.
enum class HeldAt : std::uint8_t { kNowhere, kLocalEnd, kRemoteEnd };

/// The result of one fault location. Distances are km from the measuring point, currents A RMS, resistances Ohm.
struct FlResult {
    static constexpr std::size_t kMaxNameLength = 127;
    static constexpr std::size_t kMaxNodeFromLength = 14;
    static constexpr std::size_t kMaxNodeToLength = 15;

    std::string method;  ///< short name of the locator, translated; see `fl_result_set_locator`
    std::string title;   ///< long name of the locator, translated
    float quality = 0;
    float distance = kNotAvailable;
    float line_length = kNotAvailable;
    float percent = kNotAvailable;  ///< of the line length
    float tolerance = kNotAvailable;
    FaultType fault_type = FaultType::kNone;
    FaultLoop loop_phase = FaultLoop::kL1E;  ///< the loop that gave the distance
    float fault_resistance = kNotAvailable;
    bool estimated = false;  ///< resistance and current are apparent values, seen from one end: Rf' and If'
    float fault_current = kNotAvailable;

    bool costs_valid = false;           ///< a line locator gave the result; a single-ended one fills only `fl_cost`
    HeldAt held_at = HeldAt::kNowhere;  ///< where a line locator held a fault that fitted no point of the line
    /// The end of the line that a line locator's distance lies at, held there or fitted there, as for a fault at the
    /// station.
    HeldAt line_end = HeldAt::kNowhere;
    /// km from the measuring point that the faulted loop's reactance gives, where a line locator reached an end.
    std::optional<float> end_reactance_km{};
    float sync_cost = kNoCost;
    float sync_result_1 = kNoSyncAngle;   ///< the angle between the clocks of the two ends, rad
    float sync_result_2 = kNotAvailable;  ///< its deviation
    float fl_cost = kNoCost;
    CostPlot cost_plot_x = flat_cost_plot(kNotAvailable);
    CostPlot cost_plot_db = flat_cost_plot(kNoCost);
    std::array<float, 3> phase_currents{kNotAvailable, kNotAvailable, kNotAvailable};  ///< through the fault
    std::array<float, 3> phase_voltages{kNotAvailable, kNotAvailable, kNotAvailable};  ///< at the fault, V RMS

    bool phasors_valid = false;
    CVec3 local_phasors{{{-1, -1}, {-1, -1}, {-1, -1}}};   ///< currents at this end, RMS
    CVec3 remote_phasors{{{-1, -1}, {-1, -1}, {-1, -1}}};  ///< currents at the far end, RMS
    float remote_current = kNotAvailable;
    LoopKind remote_loop = LoopKind::kLineGround;

    bool nodes_valid = false;  ///< a medium-voltage locator gave the result
    std::string node_from;     ///< first node of the faulted section, `kMaxNodeFromLength` characters at most
    std::string node_to;       ///< its second node, `kMaxNodeToLength` characters at most
};

/// Makes every value "not available".
inline void fl_result_init(FlResult& result) { result = {}; }

/// Translates the two names of a locator, such as "{|MV FL|}", into `method` and `title`.
void fl_result_set_locator(FlResult& result, std::string const& method, std::string const& title);

/// Writes the result to the trace, whatever the debug level.
void fl_result_print(FlResult const& result);

}  // namespace qxeva
