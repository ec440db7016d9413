/*
 * Decides which algorithm runs on which feeder, busbar or switchgear. Each table row joins a trace
 * title, the conditions under which the row applies and the function to call; the conditions are
 * masks of feeder kind, earthing, role and required channels. The walkers fetch a table through
 * the accessors at the end, run the rows that fit the element and merge what they return. Where a
 * walker keeps the first of equally good results, the order of rows is a ranking, so moving a row
 * can change a verdict. All tables are constant and hold no state between runs.
 */
#include "eva_algorithms/algorithm_tables.hpp"

#include "eva_algorithms/basic_location.hpp"
#include "eva_algorithms/breaker_position.hpp"
#include "eva_algorithms/busbar_algorithms.hpp"
#include "eva_algorithms/derived_quantities.hpp"
#include "eva_algorithms/fault_detection.hpp"
#include "eva_algorithms/fault_monitor_detectors.hpp"
#include "eva_algorithms/loop_direction.hpp"
#include "eva_algorithms/measurement_checks.hpp"
#include "eva_algorithms/phase_selection.hpp"
#include "eva_algorithms/raw_direction.hpp"
#include "eva_algorithms/row_support.hpp"
#include "eva_algorithms/source_impedance.hpp"

namespace qxeva {
namespace {

using enum ChannelMask;

// The loop masks and the phase bits are what tell sibling rows apart: the L1, L2 and L3 rows of an
// algorithm usually share one function and differ in title and required channels. A wrong mask in
// a copied row therefore compiles without complaint.
constexpr ChannelMask kL1E = loop_mask(FaultLoop::kL1E);
constexpr ChannelMask kL2E = loop_mask(FaultLoop::kL2E);
constexpr ChannelMask kL3E = loop_mask(FaultLoop::kL3E);
constexpr ChannelMask kL1L2 = loop_mask(FaultLoop::kL1L2);
constexpr ChannelMask kL2L3 = loop_mask(FaultLoop::kL2L3);
constexpr ChannelMask kL3L1 = loop_mask(FaultLoop::kL3L1);
constexpr ChannelMask kNeutrals = kVN | kIN;

constexpr FeederKind kAnyKind = FeederKind::kAll;
// Wider than its short name: transformers are included wherever a row says `kSupply`.
constexpr FeederKind kSupply = FeederKind::kSupplyOrTransformer;
constexpr FeederKind kTransmission = FeederKind::kTransmission;
constexpr FeederKind kDistribution = FeederKind::kDistribution;
constexpr FeederKind kLines = FeederKind::kLine;

/// Every defined mode: no row serves a network whose earthing is not given.
constexpr GroundingMode kAnyEarthing = kNonSolidGrounding | GroundingMode::kSolid;
constexpr GroundingMode kSolid = GroundingMode::kSolid;
// Isolated, compensated and tuned networks are left out. There an earth fault drives only a small
// current, so rows that rely on a strong earth-fault current use this mask.
constexpr GroundingMode kEarthed =
    kSolid | GroundingMode::kResistance | GroundingMode::kReactance | GroundingMode::kImpedance;
constexpr GroundingMode kResonant = GroundingMode::kCompensated | GroundingMode::kTuned;

constexpr FeederRole kAnyRole = FeederRole::kAll;
constexpr FeederRole kFeeding = FeederRole::kFeeding;
// These names group several roles: a loop feeder counts as radial, a weakly meshed one as meshed.
// `FeederRole::kRadial` and `FeederRole::kMeshed` are narrower than the constants `kRadial` and
// `kMeshed`, so adding or removing the prefix in a row changes which feeders it serves.
constexpr FeederRole kRadial = FeederRole::kRadial | FeederRole::kLoop;
constexpr FeederRole kMeshed = FeederRole::kMeshed | FeederRole::kWeaklyMeshed;
constexpr FeederRole kNotFeeding = kRadial | kMeshed;

/// The `min_level` of rows that subtract the previous state.
constexpr int kSuperposition = 1;

// Without an argument the row requires no channel at all, which suits algorithms that work on
// binary signals or contacts. `min_level` is not given and takes its default.
constexpr FeederRowHead any_feeder(ChannelMask required = kNone) {
    return {kAnyKind, kAnyEarthing, kAnyRole, required};
}

// Busbar rows have neither kind nor role, only earthing and channels.
constexpr BusbarRowHead any_busbar(ChannelMask required) { return {kAnyEarthing, required}; }

// These rows return the channels they found wrong, and `check_measurements` unites them, so the
// order of rows does not affect the outcome. Phase-earth and phase-phase voltages have separate
// rows, so a feeder that has just one of the sets is still checked.
constexpr FeederFunction<ChannelMask> kFeederMeasurementCheck[] = {
    {"Voltage sum (phase-earth) plausibility checking:", any_feeder(kPhaseVoltages | kVN), feeder_voltage_sum_pe_check},
    {"Voltage sum (phase-phase) plausibility checking:", any_feeder(kLineVoltages), feeder_voltage_sum_pp_check},
    {"Current sum plausibility checking:", any_feeder(kPhaseCurrents | kIN), feeder_current_sum_check},
    {"Phase rotation checking based on phase-earth voltages:", any_feeder(kPhaseVoltages),
     feeder_voltage_phase_rotation},
    {"Current phase rotation checking:", any_feeder(kPhaseCurrents), feeder_current_phase_rotation},
    {"Fuse failure:", any_feeder(kThreePhaseSet), feeder_fuse_failure},
};

// These rows return nothing, so there is no ranking among them. The two `3I0th` rows serve
// networks without solid earthing and split by role: one for feeding feeders of any kind, one for
// radial and loop lines. A meshed line gets neither.
constexpr FeederFunction<void> kFeederPreProcessing[] = {
    {"Symmetrical voltages:", any_feeder(kPhaseVoltages), feeder_symmetrical_voltages},
    {"Symmetrical currents:", any_feeder(kPhaseCurrents), feeder_symmetrical_currents},
    {"3V0:", any_feeder(kVN), feeder_3v0},
    {"3I0:", any_feeder(kIN), feeder_3i0},
    {"3I0th feeding:", {kAnyKind, kNonSolidGrounding, kFeeding, kNeutrals}, feeder_3i0th_feeding},
    {"3I0th feeder:", {kLines, kNonSolidGrounding, kRadial, kNeutrals}, feeder_3i0th_feeder},
    {"Power:", any_feeder(kThreePhaseSet), feeder_power},
    {"Power change:", any_feeder(), feeder_power_change},
    {"Load admittance :", any_feeder(kThreePhaseSet), feeder_load_admittance},
    {"Impedance loop L1E:", any_feeder(kL1E), feeder_impedance_loop_le},
    {"Impedance loop L2E:", any_feeder(kL2E), feeder_impedance_loop_le},
    {"Impedance loop L3E:", any_feeder(kL3E), feeder_impedance_loop_le},
    {"Impedance loop L1L2:", any_feeder(kL1L2), feeder_impedance_loop_ll},
    {"Impedance loop L2L3:", any_feeder(kL2L3), feeder_impedance_loop_ll},
    {"Impedance loop L3L1:", any_feeder(kL3L1), feeder_impedance_loop_ll},
};

// All reports go to `BreakerPoles`, so rows for single phases and rows for the whole breaker
// complement each other. The current rows each need just their own phase: without `kIB`, L1 and L3
// are still judged. The contact row needs no measurement and remains when all channels are
// missing.
constexpr FeederFunction<BreakerPosition> kBreakerPosition[] = {
    {"Estimation of breaker position based on IL1:", any_feeder(kIA), feeder_breaker_position_by_current},
    {"Estimation of breaker position based on IL2:", any_feeder(kIB), feeder_breaker_position_by_current},
    {"Estimation of breaker position based on IL3:", any_feeder(kIC), feeder_breaker_position_by_current},
    {"Estimation of breaker position based on 3I0:",
     {kLines, kAnyEarthing, kRadial | kFeeding, kNeutrals},
     feeder_breaker_position_by_3i0},
    {"Three-pole dead line detection:", any_feeder(kPhaseVoltages), feeder_dead_line},
    {"Series CB position based on CB contacts:", any_feeder(), feeder_series_cb_contacts},
};

// Both kind and role must fit: a supply or transformer feeder that is not feeding gets none of
// these rows.
constexpr FeederRowHead supply_feeder(ChannelMask required) { return {kSupply, kAnyEarthing, kFeeding, required}; }

// One row per phase keeps a missing channel from disabling the others. Without `kVB`, the
// undervoltage and overvoltage rows of L1 and L3 still apply. The row on start signals requires no
// channel, so a feeder without usable measurements can still report a fault.
constexpr FeederFunction<FaultVerdict> kGenericFaultDetection[] = {
    {"Fault detection by phase L1 undervoltage:", any_feeder(kVA), feeder_fd_undervoltage},
    {"Fault detection by phase L2 undervoltage:", any_feeder(kVB), feeder_fd_undervoltage},
    {"Fault detection by phase L3 undervoltage:", any_feeder(kVC), feeder_fd_undervoltage},
    {"Fault detection by phase L1 overvoltage:", any_feeder(kVA), feeder_fd_overvoltage},
    {"Fault detection by phase L2 overvoltage:", any_feeder(kVB), feeder_fd_overvoltage},
    {"Fault detection by phase L3 overvoltage:", any_feeder(kVC), feeder_fd_overvoltage},
    {"Fault detection by neutral overvoltage:", any_feeder(kVN), feeder_fd_neutral_overvoltage},
    {"Waveform-based earth fault detection:", any_feeder(kIN), feeder_fd_waveform_earth_fault},
    {"Fault detection using start binary channels:", any_feeder(), feeder_fd_start_binaries},
    {"Fault detection using L1 current variation :", supply_feeder(kIA), feeder_fd_current_variation},
    {"Fault detection using L2 current variation :", supply_feeder(kIB), feeder_fd_current_variation},
    {"Fault detection using L3 current variation :", supply_feeder(kIC), feeder_fd_current_variation},
};

// Kept apart from the generic table so that a walker can run the two separately. The impedance row
// names no required channels, so its head does not hold it back when measurements are missing.
constexpr FeederFunction<FaultVerdict> kSpecificFaultDetection[] = {
    {"Fault detection by residual overcurrent:", any_feeder(kIN), feeder_fd_residual_overcurrent},
    {"Fault detection by instantaneous phase L1 overcurrent:", any_feeder(kIA), feeder_fd_phase_overcurrent},
    {"Fault detection by instantaneous phase L2 overcurrent:", any_feeder(kIB), feeder_fd_phase_overcurrent},
    {"Fault detection by instantaneous phase L3 overcurrent:", any_feeder(kIC), feeder_fd_phase_overcurrent},
    {"Fault detection by impedance:", any_feeder(), feeder_fd_impedance},
    {"Fault detection using trip binary channels:", any_feeder(), feeder_fd_trip_binaries},
};

// Uses the wide `kMeshed`, so weakly meshed feeders are included. Generators are not covered by
// this kind mask.
constexpr FeederRowHead meshed_feeder(ChannelMask required) {
    return {kSupply | kLines, kAnyEarthing, kMeshed, required};
}
constexpr FeederRowHead radial_line(ChannelMask required) { return {kLines, kAnyEarthing, kRadial, required}; }
// Unlike the meshed and radial heads, this one accepts any kind of feeder.
constexpr FeederRowHead feeding_feeder(ChannelMask required) { return {kAnyKind, kAnyEarthing, kFeeding, required}; }

// The earthing picks the residual power row. In an isolated network the earth-fault current is
// mainly capacitive, so reactive power shows the direction; a compensation coil cancels most of
// that part, which leaves active power as the usable sign. The maximum current rows split by role
// into meshed, radial or loop, and feeding. The positive-sequence row asks for
// `FeederRole::kMeshed` itself, so weakly meshed feeders do not get it.
constexpr FeederFunction<DirectionVerdict> kRawFaultDirection[] = {
    {"Fault direction using 3I0 for radial feeders:", radial_line(kNeutrals), feeder_dir_3i0},
    {"Fault direction using 3I0 for feeding feeders:",
     {kAnyKind, kNonSolidGrounding, kFeeding, kNeutrals},
     feeder_dir_3i0},
    {"Positive-sequence power directional:",
     {kSupply | kTransmission, kAnyEarthing, FeederRole::kMeshed},
     feeder_dir_positive_sequence_power},
    {"Residual reactive power directional:",
     {kLines, GroundingMode::kIsolated, kNotFeeding, kNeutrals},
     feeder_dir_residual_reactive_power},
    {"Residual active power directional:",
     {kLines, kResonant, kNotFeeding, kNeutrals},
     feeder_dir_residual_active_power},
    {"Fault direction using max IL1 in meshed system:", meshed_feeder(kIA), feeder_dir_max_current_meshed},
    {"Fault direction using max IL2 in meshed system:", meshed_feeder(kIB), feeder_dir_max_current_meshed},
    {"Fault direction using max IL3 in meshed system:", meshed_feeder(kIC), feeder_dir_max_current_meshed},
    {"Fault direction using max IL1 in radial/loop system:", radial_line(kIA), feeder_dir_max_current_radial},
    {"Fault direction using max IL2 in radial/loop system:", radial_line(kIB), feeder_dir_max_current_radial},
    {"Fault direction using max IL3 in radial/loop system:", radial_line(kIC), feeder_dir_max_current_radial},
    {"Fault direction using max IL1 for feeding feeder:", feeding_feeder(kIA), feeder_dir_max_current_feeding},
    {"Fault direction using max IL2 for feeding feeder:", feeding_feeder(kIB), feeder_dir_max_current_feeding},
    {"Fault direction using max IL3 for feeding feeder:", feeding_feeder(kIC), feeder_dir_max_current_feeding},
    {"Fault direction using binary channels:", any_feeder(), feeder_dir_binaries},
};

// The estimate relates the change of voltage to the change of current between two states, hence
// the `kSuperposition` level. Feeding feeders are excluded by role.
constexpr FeederFunction<void> kSourceImpedance[] = {
    {"Source impedance:",
     {kSupply | kLines, kAnyEarthing, kNotFeeding, kThreePhaseSet, kSuperposition},
     feeder_source_impedance},
};

// Among equally good rows the earlier one is preferred under the common walker rule, so currents
// stand before voltages. Line voltages serve generators, supplies and transformers only. The last
// row is limited to earthed networks, because elsewhere an earth fault may hardly raise 3I0. A
// feeder with phase voltages alone is left with the L-G voltage row.
constexpr FeederFunction<PhaseSelectionResult> kFeederPhaseSelection[] = {
    {"Phase selection by currents:", any_feeder(kPhaseCurrents | kIN), feeder_ps_currents},
    {"Phase selection by dynamic circle method:",
     {kLines, kAnyEarthing, kAnyRole, kThreePhaseSet},
     feeder_ps_dynamic_circle},
    {"Phase selection by superimposed currents:",
     {kLines, kAnyEarthing, kAnyRole, kPhaseCurrents, kSuperposition},
     feeder_ps_superimposed_currents},
    {"Phase selection using L-G voltages:", any_feeder(kPhaseVoltages), feeder_ps_lg_voltages},
    {"Phase selection using L-L voltages:",
     {FeederKind::kGenerator | kSupply, kAnyEarthing, kAnyRole, kLineVoltages},
     feeder_ps_ll_voltages},
    {"LG fault recognition using voltages and 3I0:",
     {kAnyKind, kEarthed, kAnyRole, kPhaseVoltages | kIN},
     feeder_lg_fault_recognition},
};

// An earth loop has a usable angle in a distribution network only when that is solidly earthed.
constexpr FeederRowHead earthed(FeederKind kinds, ChannelMask required) {
    // `kinds` is open to the caller, but distribution must not be passed here, or its networks
    // with resistance, reactance or impedance earthing would get earth loop rows too.
    return {kinds, kEarthed, kAnyRole, required};
}
constexpr FeederRowHead solid_distribution(ChannelMask required) { return {kDistribution, kSolid, kAnyRole, required}; }

// Earth loops appear twice with the same title and function because one head cannot tie an
// earthing to a kind: a joint mask of all kinds and all earthings would accept too much. A
// distribution feeder with resistance earthing fits neither row and is left with the phase loops,
// while a transmission feeder with the same earthing fits the first. The rows on sound voltages do
// not require the voltage of the faulted phase, which may collapse near the fault: L1E needs
// `kVB`, `kVC`, `kIA` and `kIN`. The phase loops add the third voltage instead.
constexpr FeederFunction<DirectionVerdict> kSpecificFaultDirection[] = {
    {"Fault direction for earth loop L1E using fault voltage:", earthed(kSupply | kTransmission, kL1E),
     feeder_dir_earth_loop},
    {"Fault direction for earth loop L1E using fault voltage:", solid_distribution(kL1E), feeder_dir_earth_loop},
    {"Fault direction for earth loop L2E using fault voltage:", earthed(kSupply | kTransmission, kL2E),
     feeder_dir_earth_loop},
    {"Fault direction for earth loop L2E using fault voltage:", solid_distribution(kL2E), feeder_dir_earth_loop},
    {"Fault direction for earth loop L3E using fault voltage:", earthed(kSupply | kTransmission, kL3E),
     feeder_dir_earth_loop},
    {"Fault direction for earth loop L3E using fault voltage:", solid_distribution(kL3E), feeder_dir_earth_loop},
    {"Fault direction for phase loop L1L2:", any_feeder(kL1L2), feeder_dir_phase_loop},
    {"Fault direction for phase loop L2L3:", any_feeder(kL2L3), feeder_dir_phase_loop},
    {"Fault direction for phase loop L3L1:", any_feeder(kL3L1), feeder_dir_phase_loop},
    {"Fault direction for earth loop L1E using sound voltages:", earthed(kTransmission, kVB | kVC | kIA | kIN),
     feeder_dir_earth_loop_sound_voltages},
    {"Fault direction for earth loop L1E using sound voltages:", solid_distribution(kVB | kVC | kIA | kIN),
     feeder_dir_earth_loop_sound_voltages},
    {"Fault direction for earth loop L2E using sound voltages:", earthed(kTransmission, kVA | kVC | kIB | kIN),
     feeder_dir_earth_loop_sound_voltages},
    {"Fault direction for earth loop L2E using sound voltages:", solid_distribution(kVA | kVC | kIB | kIN),
     feeder_dir_earth_loop_sound_voltages},
    {"Fault direction for earth loop L3E using sound voltages:", earthed(kTransmission, kVA | kVB | kIC | kIN),
     feeder_dir_earth_loop_sound_voltages},
    {"Fault direction for earth loop L3E using sound voltages:", solid_distribution(kVA | kVB | kIC | kIN),
     feeder_dir_earth_loop_sound_voltages},
    {"Fault direction for phase loop L1L2 using sound voltages:", any_feeder(kL1L2 | kVC),
     feeder_dir_phase_loop_sound_voltages},
    {"Fault direction for phase loop L2L3 using sound voltages:", any_feeder(kL2L3 | kVA),
     feeder_dir_phase_loop_sound_voltages},
    {"Fault direction for phase loop L3L1 using sound voltages:", any_feeder(kL3L1 | kVB),
     feeder_dir_phase_loop_sound_voltages},
};

// Feeding feeders are never located, and kinds other than lines have no row. Earth loops need an
// earthed network; phase loops do not depend on earthing, so in an isolated network only L1L2,
// L2L3 and L3L1 remain.
constexpr FeederFunction<BasicLocation> kBasicFaultLocation[] = {
    {"FL L-G loop L1E:", {kLines, kEarthed, kNotFeeding, kL1E}, eva_fault_location_LG_loop},
    {"FL L-G loop L2E:", {kLines, kEarthed, kNotFeeding, kL2E}, eva_fault_location_LG_loop},
    {"FL L-G loop L3E:", {kLines, kEarthed, kNotFeeding, kL3E}, eva_fault_location_LG_loop},
    {"FL L-L loop L1L2:", {kLines, kAnyEarthing, kNotFeeding, kL1L2}, eva_fault_location_LL_loop},
    {"FL L-L loop L2L3:", {kLines, kAnyEarthing, kNotFeeding, kL2L3}, eva_fault_location_LL_loop},
    {"FL L-L loop L3L1:", {kLines, kAnyEarthing, kNotFeeding, kL3L1}, eva_fault_location_LL_loop},
};

// The rows answer just yes or no, without a level, so a caller cannot rank them as it does fault
// verdicts. Each watches a single channel, and a missing one silences only its own row.
constexpr FeederFunction<bool> kFaultMonitor[] = {
    {"Voltage drop detection phase L1:", any_feeder(kVA), feeder_detect_voltage_drop},
    {"Voltage drop detection phase L2:", any_feeder(kVB), feeder_detect_voltage_drop},
    {"Voltage drop detection phase L3:", any_feeder(kVC), feeder_detect_voltage_drop},
    {"High current detection phase L1:", any_feeder(kIA), feeder_detect_high_current},
    {"High current detection phase L2:", any_feeder(kIB), feeder_detect_high_current},
    {"High current detection phase L3:", any_feeder(kIC), feeder_detect_high_current},
};

// No busbar row requires a current. Sum and rotation each exist for phase-earth and for
// phase-phase voltages, so a busbar with line voltages alone still gets both checks.
constexpr BusbarFunction<ChannelMask> kBusbarMeasurementCheck[] = {
    {"Voltage sum (phase-earth) plausibility checking:", any_busbar(kPhaseVoltages | kVN), bus_voltage_sum_pe_check},
    {"Voltage sum (phase-phase) plausibility checking:", any_busbar(kLineVoltages), bus_voltage_sum_pp_check},
    {"Phase rotation checking based on phase-earth voltages:", any_busbar(kPhaseVoltages), bus_phase_rotation_pe_check},
    {"Phase rotation checking based on phase-phase voltages:", any_busbar(kLineVoltages), bus_phase_rotation_pp_check},
};

constexpr BusbarFunction<void> kBusbarPreProcessing[] = {
    {"Get symmetrical voltages:", any_busbar(kPhaseVoltages), bus_symmetrical_voltages},
};

// Neutral overvoltage has two rows, one that requires the phase voltages and one that requires
// `kVN`, so either set is enough. If both apply and reach the same level, `detect_busbar_fault`
// keeps the first, the one with the phase voltages.
constexpr BusbarFunction<FaultVerdict> kBusbarFaultDetection[] = {
    {"Fault detection by phase &A undervoltage:", any_busbar(kVA), bus_fd_undervoltage},
    {"Fault detection by phase &B undervoltage:", any_busbar(kVB), bus_fd_undervoltage},
    {"Fault detection by phase &C undervoltage:", any_busbar(kVC), bus_fd_undervoltage},
    {"Fault detection by phase &A overvoltage:", any_busbar(kVA), bus_fd_overvoltage},
    {"Fault detection by phase &B overvoltage:", any_busbar(kVB), bus_fd_overvoltage},
    {"Fault detection by phase &C overvoltage:", any_busbar(kVC), bus_fd_overvoltage},
    {"Fault detection by neutral overvoltage:", any_busbar(kPhaseVoltages), bus_fd_neutral_overvoltage},
    {"Fault detection by neutral overvoltage:", any_busbar(kVN), bus_fd_neutral_overvoltage},
};

// Neither row applies in a solidly earthed network. The contact row requires no channels and so
// still works without voltages; at equal level the voltage row before it wins.
constexpr BusbarFunction<ShuntShot> kShuntShotDetection[] = {
    {"Shunt CB shot based on voltages:", {kNonSolidGrounding, kPhaseVoltages}, bus_shunt_cb_by_voltages},
    {"Shunt CB shot based on CB contacts:", {kNonSolidGrounding}, bus_shunt_cb_by_contacts},
};

// The only way to a fault type for a busbar: without all the phase voltages, a detected fault
// keeps the reset type and level.
constexpr BusbarFunction<PhaseSelectionResult> kBusbarPhaseSelection[] = {
    {"Phase selection by busbar voltages:", any_busbar(kPhaseVoltages), bus_phase_selection_by_voltages},
};

// Switchgear rows carry a channel in place of a full head, so kind, earthing and role play no
// part. There is one row per pole, which is why `eva_switchgear_position` collects phases from
// equally good rows.
constexpr SwitchgearFunction kSwitchgearPosition[] = {
    {"Estimation of Breaker position phase &A:", kIA, breaker_position_by_phase_current},
    {"Estimation of Breaker position phase &B:", kIB, breaker_position_by_phase_current},
    {"Estimation of Breaker position phase &C:", kIC, breaker_position_by_phase_current},
};

}  // namespace

namespace feeder_rows {
// The type in angle brackets is what a row returns, and the walker's merge function has to accept
// it. Tables of `void` are run without one.
FeederFunctionTable<ChannelMask> measurement_check() { return kFeederMeasurementCheck; }
FeederFunctionTable<void> pre_processing() { return kFeederPreProcessing; }
FeederFunctionTable<BreakerPosition> breaker_position() { return kBreakerPosition; }
FeederFunctionTable<FaultVerdict> generic_fault_detection() { return kGenericFaultDetection; }
FeederFunctionTable<FaultVerdict> specific_fault_detection() { return kSpecificFaultDetection; }
FeederFunctionTable<DirectionVerdict> raw_fault_direction() { return kRawFaultDirection; }
FeederFunctionTable<void> source_impedance() { return kSourceImpedance; }
FeederFunctionTable<PhaseSelectionResult> phase_selection() { return kFeederPhaseSelection; }
FeederFunctionTable<DirectionVerdict> specific_fault_direction() { return kSpecificFaultDirection; }
FeederFunctionTable<BasicLocation> basic_fault_location() { return kBasicFaultLocation; }
FeederFunctionTable<bool> fault_monitor() { return kFaultMonitor; }
}  // namespace feeder_rows

namespace busbar_rows {
BusbarFunctionTable<ChannelMask> measurement_check() { return kBusbarMeasurementCheck; }
BusbarFunctionTable<void> pre_processing() { return kBusbarPreProcessing; }
BusbarFunctionTable<FaultVerdict> fault_detection() { return kBusbarFaultDetection; }
BusbarFunctionTable<ShuntShot> shunt_shot_detection() { return kShuntShotDetection; }
BusbarFunctionTable<PhaseSelectionResult> phase_selection() { return kBusbarPhaseSelection; }
}  // namespace busbar_rows

// The span refers to a constant array with static lifetime, so callers may keep it and nothing is
// copied.
std::span<SwitchgearFunction const> switchgear_rows() { return kSwitchgearPosition; }

// Lets a trace tell a row that was passed over from one that ran.
void trace_row_skipped(char const* title) { trace_detail(title, "SKIPPED\n"); }

}  // namespace qxeva
