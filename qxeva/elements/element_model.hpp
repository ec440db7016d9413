// The monitored part of the power system as the analysis sees it: the measured feeders, busbars and switchgear,
// grouped into substations, each with one state record per system state. Pointers into the description and the
// records are borrowed. Voltages are phase to phase, in V; currents in A; both RMS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "elements/components.hpp"
#include "elements/dynamic_feeder.hpp"
#include "elements/event_vocabulary.hpp"
#include "elements/state_results.hpp"
#include "preproc/system_state.hpp"
#include "psd/records.hpp"
#include "records/channels.hpp"

namespace qxeva {

/// Names an element: a feeder or busbar by the id of its node, a switch by the id of its branch.
struct ElementHead {
    PsdObjectType object_type{};
    std::uint32_t object_id = 0;

    friend bool operator==(ElementHead const&, ElementHead const&) = default;
};

using GroundingMode = PsdGroundingMode;
template <>
inline constexpr bool kIsFlagSet<PsdGroundingMode> = true;

inline constexpr GroundingMode kNonSolidGrounding = GroundingMode::kResistance | GroundingMode::kReactance |
                                                    GroundingMode::kImpedance | GroundingMode::kIsolated |
                                                    GroundingMode::kCompensated | GroundingMode::kTuned;

/// How a feeder is connected. No feeder type gives kLoop or kWeaklyMeshed; the algorithm tables allow for them.
enum class FeederRole : std::uint16_t {
    kNone = 0,
    kMeshed = 1,
    kRadial = 2,
    kLoop = 4,
    kFeeding = 8,
    kWeaklyMeshed = 16,
    kAll = 31,
};
template <>
inline constexpr bool kIsFlagSet<FeederRole> = true;

/// What a feeder leads to. No algorithm serves a feeder of kind kNone.
enum class FeederKind : std::uint32_t {
    kNone = 0,
    kGenerator = 1,
    kSupplyOrTransformer = 2,
    kCapacitor = 4,
    kInductor = 8,
    kLoad = 16,
    kTransmission = 32,
    kDistribution = 64,

    kLine = kTransmission | kDistribution,
    kLineOrTransformer = kLine | kSupplyOrTransformer,
    kAll = 127,
};
template <>
inline constexpr bool kIsFlagSet<FeederKind> = true;

struct FeederClass {
    FeederRole role = FeederRole::kMeshed;
    FeederKind kind = FeederKind::kNone;
    char const* trace_line = "";  ///< "  Supply feeder.\n"; empty for an unknown type
};

/// Role and kind of a feeder of that type.
FeederClass classify_feeder(PsdFeederType type);

/// The binary global channels of one element.
using ChannelList = std::vector<BinaryChannel const*>;

struct FeederState {
    ComponentList components;
    FeederStateResult result;
    FeederStateCode state_code = FeederStateCode::kInvalid;
    StateFlags state_flags = StateFlags::kNone;
    float quality_figure = 0;
    float importance = 0;
    int busbar_association = 0;  ///< how the feeder was associated to a busbar; 0: not at all
    int associated_busbar = 0;   ///< index in the substation's `busbars`, or -1
    DynamicFeederDescription dynamic_feeder;
};

struct BusbarState {
    ComponentList components;
    BusbarStateResult result;
    BusbarStateCode state_code = BusbarStateCode::kInvalid;
    StateFlags state_flags = StateFlags::kNone;
    float quality_figure = 0;
    float importance = 0;
};

struct SwitchgearState {
    ComponentList components;
    QualityLevel position_quality = QualityLevel::kNone;
    ChannelMask open_phases = ChannelMask::kNone;
};

/// What feeders, busbars and switchgear have in common.
struct EvaElement {
    ElementHead head;
    std::string name;  ///< the label of the node or branch
    float nominal_frequency = 0;
    float nominal_voltage = 0;
    std::vector<RnaSequence> rna;  ///< the recognised sequences
    ChannelList binary_channels;

    /// The nominal phase-to-earth voltage, V RMS.
    double phase_voltage() const { return nominal_voltage * kLineToPhase; }
};

/// The residual voltage that a feeder's voltage transformers show while the network is sound.
struct StandingOffset {
    UncertainPhasor voltage;  ///< +3 V0, RMS
    StateIndex state = 0;     ///< where it was found
};

/// Why a feeder has no route for the line locators.
enum class PathGap : std::uint8_t {
    kNone,
    kNoTopology,            ///< what the feeder reaches is unknown
    kSeveralRemoteFeeders,  ///< the line has three or more ends
    kSeveralRoutes,         ///< the branches meet again between the feeder and its remote feeder
    kNoChain,               ///< no remote feeder, and the branches fork
    kSelfLoop,              ///< no remote feeder, and a branch leads from a node back to itself
};

struct EvaFeeder : EvaElement {
    PsdFeeder const* psd_feeder = nullptr;
    float nominal_current = 0;
    float max_load_current = 0;  ///< the nominal current when the description gives none
    float weak_overcurrent = 0;
    float strong_overcurrent = 0;
    PsdAutoReclosing auto_reclosing{};
    bool network_single_pole_ar = false;  ///< some feeder of the same network recloses single poles
    GroundingMode grounding_mode{};
    FeederRole role = FeederRole::kNone;
    FeederKind kind = FeederKind::kNone;

    // The line of a transmission or distribution feeder; 0 for the other kinds. Where a transmission feeder has one
    // route to its remote feeder, the line is that route, in length and series impedance; elsewhere it is all that
    // the feeder reaches. The susceptances are always of all that it reaches, which draws its charging current.
    float length = 0;                ///< km
    bool length_assumed = false;     ///< neither sections nor the feeder give it
    std::vector<int> dead_currents;  ///< the phases, 1 to 3, whose current recorded nothing and was left out
    float r1 = 0, x1 = 0, y1 = 0;    ///< positive sequence: Ohm, Ohm, and the shunt susceptance in S
    float r0 = 0, x0 = 0, y0 = 0;    ///< zero sequence
    float fault_location_range = 0;  ///< km; a location beyond it is dropped

    std::optional<UncertainPhasor> source_y1;  ///< positive-sequence source admittance, S; no description gives it
    std::optional<UncertainPhasor> source_y0;  ///< of a feeding feeder with a known grounding impedance, S

    // What the feeder reaches, depth first, as positions in the description's tables. Its own node comes first.
    std::vector<std::uint32_t> topo_nodes;
    std::vector<std::uint32_t> topo_branches;
    std::vector<std::uint32_t> topo_loads;
    PsdFeeder const* remote_feeder = nullptr;  ///< at the far end of the line, if there is exactly one

    // The route of the line from the feeder's own node, for the line locators: branch k joins nodes k and k + 1
    // (a last branch to no node has no node k + 1). Positions as above. A spur off the route is not on it. Empty when
    // there is no single route; `path_gap` says why.
    std::vector<std::uint32_t> path_nodes;
    std::vector<std::uint32_t> path_branches;
    PathGap path_gap = PathGap::kNone;

    std::vector<FeederState> states;

    // Kept by `feeder_3v0`, which needs all states to find it.
    std::optional<StandingOffset> standing_offset;
    std::size_t components_at_offset_search = 0;

    Complex z1() const { return {r1, x1}; }
    Complex z0() const { return {r0, x0}; }
    bool is_line() const { return has_any(kind, FeederKind::kLine); }
    bool is_feeding() const { return role == FeederRole::kFeeding; }
};

/// True when a measurement of the feeder in any state comes from the record: a record that ends early measures the
/// feeder in the states before its end alone.
bool draws_on(EvaFeeder const& feeder, QueuedFile const& record);

struct EvaBusbar : EvaElement {
    PsdBusbar const* psd_busbar = nullptr;
    GroundingMode grounding_mode{};
    PsdSwitch const* shunt_breaker = nullptr;
    std::vector<BusbarState> states;
};

/// A circuit breaker or a shunt breaker.
struct EvaSwitchgear : EvaElement {
    PsdSwitch const* psd_switch = nullptr;
    float nominal_current = 0;
    PsdSwitchType switch_type{};
    bool normally_open = false;
    bool normally_closed = false;
    std::vector<SwitchgearState> states;
};

/// A connected set of switches of a substation: a bay, in practice. A feeder that no switch touches is a group alone.
struct ConnectionGroup {
    std::vector<PsdBusbar const*> busbars;  ///< at the border of the group
    std::vector<PsdFeeder const*> feeders;
    std::vector<PsdSwitch const*> switches;
    std::vector<std::uint32_t> junctions;  ///< the plain nodes that join the switches
};

enum class ConnectionStatus : std::int32_t { kClosed = 0, kOpen = 1, kUnknown = 2 };

/// The connection of two elements in one system state.
struct ConnectionCell {
    ChannelMask similar_voltages = ChannelMask::kNone;  ///< on the diagonal: the busbar's own voltages
    ChannelMask different_voltages = ChannelMask::kNone;
    ConnectionStatus status = ConnectionStatus::kClosed;
    bool connected = false;  ///< taken as closed
};
using ConnectionMatrix = std::vector<std::vector<ConnectionCell>>;

struct SubstationState {
    ConnectionMatrix busbar_links;  ///< [busbar][busbar], symmetric
    ConnectionMatrix feeder_links;  ///< [busbar][feeder]
    bool faulty = false;            ///< a fault was seen on at least one element
    StatementCode statement = StatementCode::kExon;
    ElementType element_type = ElementType::kNone;  ///< the element of the statement, in the substation's lists
    int element_index = 0;
    ElementType second_element_type = ElementType::kNone;
    int second_element_index = 0;
    float likelihood = 0;
    float importance = 0;
};

/// One voltage level of one station that holds at least one measured element.
struct EvaSubstation {
    PsdStation const* station = nullptr;
    PsdNetwork const* network = nullptr;
    std::string network_name;
    std::string name;  ///< the label of the station
    float nominal_voltage = 0;
    float nominal_frequency = 0;

    // All that the description has here, measured or not.
    std::vector<PsdBusbar const*> psd_busbars;
    std::vector<PsdFeeder const*> psd_feeders;
    std::vector<PsdSwitch const*> psd_switches;
    std::vector<ConnectionGroup> groups;

    // The elements of the model that lie here, in the model's order.
    std::vector<EvaFeeder*> feeders;
    std::vector<EvaBusbar*> busbars;
    std::vector<EvaSwitchgear*> switchgear;

    std::vector<SubstationState> states;
    std::vector<RnaSequence> rna;
    ElementType elected_element_type = ElementType::kNone;  ///< whose list holds the elected sequence
    RnaSequence* elected_sequence = nullptr;                ///< the focus of the substation, if any
};

inline constexpr std::size_t kMaxGlobalChannels = 5000;

/// The element model of one analysis. Each list is sorted by name, ignoring letter case. The substations point into
/// the element lists, so the model can be moved but not copied, and no list changes size after registration.
struct EvaElements {
    std::vector<EvaFeeder> feeders;
    std::vector<EvaBusbar> busbars;
    std::vector<EvaSwitchgear> switchgear;
    std::vector<EvaSubstation> substations;
    /// One copy of a recorded channel for each element that it concerns, in creation order.
    std::vector<std::unique_ptr<Channel>> global_channels;
};

}  // namespace qxeva
