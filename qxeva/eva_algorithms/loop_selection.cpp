/*
 * Narrows the loops that have been activated for a state down to those that are really faulted.
 * Test A marks loops whose voltage has not collapsed as removable; if there are any, test B runs
 * the others in a fixed order: currents, phase impedances, earth loops and finally phase loops.
 * The tests talk to each other only through the caller's `LoopFlags`, which they change in place,
 * so a later test sees what the earlier ones left. Impedances come from the state's result and
 * have to be there before the run.
 */
#include "eva_algorithms/loop_selection.hpp"

#include <algorithm>
#include <cmath>

#include "elements/loop_quantities.hpp"
#include "eva_algorithms/row_support.hpp"

namespace qxeva {
namespace {

using enum LoopFlag;

// Two impedances whose angles differ by up to 30 degrees count as alike.
constexpr double kCos30 = 0.866025404;
constexpr float kCos45 = 0.707106781F;

/// A loop whose impedance exceeds another's by these factors is not the faulted one.
constexpr double kSameKindFactor = 1.5;
// Used between a phase loop and an earth loop, where a larger difference is tolerated than between
// loops of the same kind.
constexpr double kPhaseToEarthFactor = 1.8;

/// Loops count from 1 in the trace.
int number_of(FaultLoop loop) { return static_cast<int>(loop_index(loop)) + 1; }

// The cosine makes wrapping needless: 179 and -179 degrees differ by 358, whose cosine is that of
// 2.
double cosine_between(Complex a, Complex b) { return std::cos(cplx_arg(a) - cplx_arg(b)); }

/// Positive in the first and third quadrant, where the impedances of faults lie.
double quadrant_sign(Complex impedance) { return impedance.re * impedance.im; }

bool traces() { return tracing(kDetailTrace); }

/// One run of the tests.
class LoopSelection {
public:
    // Keeps references, so feeder, state and flags must outlive the object. `state` must be a
    // valid index into the feeder's states.
    LoopSelection(EvaFeeder const& feeder, StateIndex state, LoopFlags& flags)
        : feeder_{feeder}, state_{feeder.states[state]}, flags_{flags} {}

    /// Test A: a collapsed voltage marks a loop as faulted for good.
    void phasesel_select_loops() {
        constexpr double kCollapsedRatio = 0.1;
        phasesel_trace_loops("A01: Activated loops:");
        // With a single loop there is nothing to choose, and it stays whatever its voltage.
        if (flags_.active(kFaultLoops).size() < 2) return;
        // `active` returns a copy, so flags may be changed while the loop runs. The other tests
        // rely on this as well.
        for (FaultLoop const loop : flags_.active(kFaultLoops)) {
            Complex loop_voltage = voltage(first_phase(loop));
            // An earth loop is measured by its phase's voltage, a phase loop by the difference
            // between its two phases.
            if (!is_earth_loop(loop)) loop_voltage -= voltage(next_phase(first_phase(loop)));
            // Phasors are peak values, hence the factor: at a phase voltage of 10 kV the limit is
            // about 1414 V. A loop at or below it keeps the flag it came with. A voltage that is
            // not recorded reads as zero, so its earth loop counts as collapsed.
            if (loop_voltage.abs() > kCollapsedRatio * feeder_.phase_voltage() * kRmsToPeak) flags_[loop] = kRemovable;
        }
        phasesel_trace_loops("A02: Activated and removable loops:");
        // When every active loop has collapsed, all of them stay and no further test is made.
        if (!flags_.with(kRemovable, kFaultLoops).empty()) phasesel_reduce_loops();
    }

private:
    /// Test B.
    void phasesel_reduce_loops() {
        phasesel_inter_system_test();
        phasesel_trace_loops("B01: After inter-system fault test:");
        phasesel_single_phase_ground_test();
        phasesel_trace_loops("B02: After single phase to ground fault test:");
        // The current test may have left one loop or none.
        if (flags_.active(kFaultLoops).size() < 2) return;

        bool earth_loops_untested = true;
        if (!flags_.active(kEarthLoops).empty()) {
            // Has to come before the earth loops are treated, since that step goes by how many of
            // them are still active.
            compare_phase_impedances();
            phasesel_trace_loops("B04: After LE loop elimination with Zv:");
            // The result only decides about the trace line at the end; the phase loops are treated
            // in either case.
            earth_loops_untested = !phasesel_treat_earth_loops();
            phasesel_trace_loops("B05: After treatment of LE loops:");
        }
        phasesel_treat_phase_loops();
        trace_text(earth_loops_untested && traces(), " we are supposed to check here (block G)\n");
    }

    /// Test C: the two phases of a faulted phase loop carry similar currents.
    void phasesel_inter_system_test() {
        constexpr double kLargestCurrentRatio = 3;
        // Goes over all active phase loops, whatever their flag.
        for (FaultLoop const loop : flags_.active(kPhaseLoops)) {
            auto const [first, second] = loop_phasors(ComponentKind::kCurrent, loop);
            // With 100 A in one phase, 300 A in the other keeps the loop and 301 A drops it. Two
            // currents of zero keep it.
            if (kLargestCurrentRatio * std::min(first.abs(), second.abs()) >= std::max(first.abs(), second.abs())) {
                continue;
            }
            flags_[loop] = kInactive;
            QX_TRACE(kDetailTrace, "C01: LL loop %d eliminated by phase current comparison (%.3f) (%.3f)\n",
                     number_of(loop), first.abs(), second.abs());
        }
    }

    /// Test D only reports what the angle between I0 and I2 suggests.
    void phasesel_single_phase_ground_test() const {
        if (flags_.active(kEarthLoops).empty()) return;
        // The currents are read before the trace level is checked, so one that is not recorded is
        // reported even when nothing is traced.
        CVec3 const sequence = symmetrical_components(
            {current(ComponentPhase::kL1), current(ComponentPhase::kL2), current(ComponentPhase::kL3)});
        if (!traces()) return;
        Complex const i0 = sequence[kZeroSequence];
        Complex const i2 = sequence[kNegativeSequence];
        // Multiplying by the conjugate subtracts the angles: I0 at 100 degrees and I2 at 90 give
        // 10.
        double const angle = cplx_degrees(i0 * i2.conj());
        trace_printf(true, "D00: I0: %.3f A %.3f\260\n", i0.abs(), cplx_degrees(i0));
        trace_printf(true, "D00: I2: %.3f A %.3f\260\n", i2.abs(), cplx_degrees(i2));
        trace_printf(true, "D01: angle between I0 and I2:  %.3f\260\n", angle);
        // Less than 45 degrees away, also across the 180 degree border. The three sectors leave
        // gaps between them: 60 degrees, for example, fits neither 0 nor 120 and ends as
        // unsuccessful.
        auto const near = [angle](double degrees) { return std::cos(to_radians(angle - degrees)) > kCos45; };
        trace_text(true, near(0)      ? "D02: Most likely loops: L1-E or L2-L3-E\n"
                         : near(-120) ? "D02: Most likely loops: L3-E or L1-L2-E\n"
                         : near(120)  ? "D02: Most likely loops: L2-E or L3-L1-E\n"
                                      : "D02: I0-I2 test unsuccessful\n");
    }

    /// Zv = V / I lacks the residual current that makes the earth loop of a sound phase look small.
    void compare_phase_impedances() {
        CVec3 zv{};
        double smallest = kInfiniteImpedance.re;
        for (ComponentPhase const phase : kPhases) {
            Complex const phase_voltage = voltage(phase);
            zv[phase_index(phase)] = complex_ratio_guarded(phase_voltage, current(phase));
            // The minimum covers all three phases, also those whose earth loop is inactive.
            smallest = std::min(smallest, zv[phase_index(phase)].abs());
        }
        for (FaultLoop const loop : flags_.with(kRemovable, kEarthLoops)) {
            // Relies on the earth loops having the same indices as their phases.
            Complex const own = zv[loop_index(loop)];
            // With 2, 2.5 and 5 Ohm the limit is 3 Ohm, so only the loop of the third phase can
            // go.
            if (own.abs() <= kSameKindFactor * smallest) continue;
            flags_[loop] = kInactive;
            QX_TRACE(kDetailTrace, "B03: loop %d z: %.3f %.3f\260  Zv: %.3f %.3f\260\n", number_of(loop), z(loop).abs(),
                     cplx_degrees(z(loop)), own.abs(), cplx_degrees(own));
            QX_TRACE(kDetailTrace, "B03: LE loop %d eliminated thanks to Zv\n", number_of(loop));
        }
    }

    /// False when all three earth loops are active, for which there is no test.
    bool phasesel_treat_earth_loops() {
        // Taken once, before either test changes flags: both the choice of the test and the
        // returned value refer to this count.
        auto const loops = flags_.active(kEarthLoops);
        if (loops.size() == 1) phasesel_one_earth_loop(loops[0]);
        if (loops.size() == 2) phasesel_two_earth_loops(loops[0], loops[1]);
        return loops.size() < kEarthLoops.size();
    }

    /// Test H.
    void phasesel_one_earth_loop(FaultLoop earth) {
        // The angle of such a small impedance means nothing, so all loops stay as they are.
        if (z(earth).abs() <= smallest_impedance()) {
            trace_text(traces(), "H02: Test on angles is not necessary\n");
            return;
        }
        for (FaultLoop const loop : flags_.active(kPhaseLoops)) {
            // Beside an earth loop of 2 Ohm, a phase loop of 3.5 Ohm stays and one of 4 Ohm goes.
            if (z(loop).abs() <= kPhaseToEarthFactor * z(earth).abs()) continue;
            flags_[loop] = kInactive;
            QX_TRACE(kDetailTrace, "H01: LL loop %d eliminated by comparison with LE loops \n", number_of(loop));
        }
        phasesel_phase_loops_vs_earth_loop(earth);
        phasesel_trace_loops("H01: After LE loop test with LL loops:");

        auto const extended = flags_.with(kExtendedToEarth, kPhaseLoops);
        if (extended.empty()) return;
        QX_TRACE(kDetailTrace, "H03: LLE fault has been recognized for loop %d, elimination of other LL loops\n",
                 number_of(extended.front()));
        // The first extended loop wins if there are several. It becomes fixed, all other phase
        // loops go, and the earth loop is left alone.
        for (FaultLoop const loop : kPhaseLoops) flags_[loop] = loop == extended.front() ? kFixed : kInactive;
    }

    /// Test J.
    void phasesel_phase_loops_vs_earth_loop(FaultLoop earth) {
        constexpr double kSinglePhaseShare = 0.3;
        for (FaultLoop const loop : flags_.active(kPhaseLoops)) {
            if (z(loop).abs() <= smallest_impedance()) continue;
            // Phase and earth loop pointing the same way are taken as one fault between two phases
            // and earth. The flag is temporary: the caller turns it into fixed or inactive.
            if (similar_angles(loop, earth)) {
                flags_[loop] = kExtendedToEarth;
                QX_TRACE(kDetailTrace, "J02: LL loop %d extended to earth\n", number_of(loop));
            } else if (rivals_earth_loop(loop, earth)) {
                auto const [first, second] = single_phase_impedances(loop);
                // The larger modulus belongs to the smaller current. For a loop of 2 Ohm, 8 Ohm
                // gives 2.4 and drops the phase loop, because one phase hardly takes part; 6 Ohm
                // gives 1.8 and drops the earth loop instead.
                if (kSinglePhaseShare * std::max(first, second) > z(loop).abs()) {
                    eliminate("J03", loop, loop, earth);
                } else {
                    // The remaining phase loops are still compared with this earth loop, since `z`
                    // reads its impedance without regard to the flag.
                    eliminate("J04", earth, loop, earth);
                }
            } else if (flags_[loop] == kRemovable) {
                // A loop with any other flag, such as one with a collapsed voltage, is kept.
                eliminate("J05", loop, loop, earth);
            }
        }
    }

    /// Test I.
    void phasesel_two_earth_loops(FaultLoop first, FaultLoop second) {
        // If either impedance is too small for a usable angle, both loops stay.
        if (std::min(z(first).abs(), z(second).abs()) < smallest_impedance()) return;
        if (similar_angles(first, second)) {
            trace_text(traces(), "I02: Two phase to earth fault recognized\n");
        } else if (!flags_.with(kFixed, kPhaseLoops).empty()) {
            phasesel_earth_loops_vs_phase_loops(first, second);
        } else if (auto const kept = phasesel_zero_sequence_test(first, second)) {
            phasesel_phase_loops_vs_remaining_earth_loop(*kept);
        }
    }

    /// Test K: drops the earth loop whose angle is farther from the zero-sequence impedance's, and returns the other.
    /// Both stay when one of them is near it. Both go when the currents sum to zero: nothing flows to earth.
    std::optional<FaultLoop> phasesel_zero_sequence_test(FaultLoop first, FaultLoop second) {
        Complex const residual_voltage = phase_sum(ComponentKind::kVoltage);
        Complex const earth_current = -phase_sum(ComponentKind::kCurrent);
        // Equality is included, so a sum of exactly zero is caught even without known errors and
        // cannot become the divisor below.
        if (earth_current.abs() <= phase_current_errors()) {
            for (FaultLoop const loop : {first, second}) drop_by_zero_sequence(loop);
            return std::nullopt;
        }
        // Both sums are three times the zero-sequence quantity, and the factor cancels out.
        Complex const z0 = residual_voltage / earth_current;
        auto const phi1 = static_cast<float>(std::abs(cplx_arg(z0) - cplx_arg(z(first))));
        auto const phi2 = static_cast<float>(std::abs(cplx_arg(z0) - cplx_arg(z(second))));
        QX_TRACE(kDetailTrace, "K01: phi1:%.3f\260 phi2:%.3f\260 \n", to_degrees(phi1), to_degrees(phi2));
        // With differences of 30 and 80 degrees both loops stay. With 60 and 80 neither is near,
        // and the second is dropped.
        if (std::cos(std::min(phi1, phi2)) > kCos45) return std::nullopt;

        FaultLoop const dropped = phi2 >= phi1 ? second : first;
        drop_by_zero_sequence(dropped);
        return dropped == second ? first : second;
    }

    void drop_by_zero_sequence(FaultLoop loop) {
        flags_[loop] = kInactive;
        QX_TRACE(kDetailTrace, "K02: LE loop %d eliminated \n", number_of(loop));
    }

    double phase_current_errors() const {
        double sum = 0;
        for (ComponentPhase const phase : kPhases) {
            // A phase without a known variance adds nothing to the tolerance.
            sum += component_get_variance(state_.components, ComponentKind::kCurrent, phase).value_or(0);
        }
        return sum;
    }

    /// Test L.
    void phasesel_phase_loops_vs_remaining_earth_loop(FaultLoop earth) {
        // Fixed phase loops are not questioned here, only removable ones.
        for (FaultLoop const loop : flags_.with(kRemovable, kPhaseLoops)) {
            if (z(loop).abs() <= smallest_impedance()) continue;
            if (similar_angles(loop, earth)) {
                // The earth loop stays active beside the fixed phase loop.
                flags_[loop] = kFixed;
                QX_TRACE(kDetailTrace, "L02: LLE fault recognized for loop %d\n", number_of(loop));
            } else if (rivals_earth_loop(loop, earth) &&
                       std::ranges::min(single_phase_impedances(loop)) < z(loop).abs()) {
                eliminate("L04", earth, loop, earth);
            } else {
                eliminate("L03", loop, loop, earth);
            }
        }
    }

    /// Test M.
    void phasesel_earth_loops_vs_phase_loops(FaultLoop first, FaultLoop second) {
        for (FaultLoop const loop : flags_.with(kRemovable, kPhaseLoops)) {
            if (z(loop).abs() <= smallest_impedance()) continue;
            for (FaultLoop const earth : {first, second}) {
                // An earth loop that is much nearer is left alone: against a phase loop of 3.6 Ohm
                // one of 2 Ohm is skipped, one of 3 Ohm has its angle tested.
                if (kPhaseToEarthFactor * z(earth).abs() <= z(loop).abs()) continue;
                char const* const step = earth == first ? "M01" : "M02";
                QX_TRACE(kDetailTrace, "%s: Angle between LL %d and LE %d loop:", step, number_of(loop),
                         number_of(earth));
                trace_impedances(loop, earth);
                // One phase loop with a different angle is enough to drop the earth loop. The
                // phase loops themselves are not changed by this test.
                if (similar_angles(loop, earth)) continue;
                flags_[earth] = kInactive;
                QX_TRACE(kDetailTrace, "%s: LE loop %d eliminated \n", step, number_of(earth));
            }
        }
    }

    /// Test F: two phase loops mean a three-phase fault only when their impedances agree.
    void phasesel_treat_phase_loops() {
        auto const loops = flags_.active(kPhaseLoops);
        // One loop leaves no choice, and three are kept as they are.
        if (loops.size() != 2) return;
        if (auto const sound = sound_phase_loop(loops[0], loops[1])) {
            flags_[*sound] = kInactive;
            phasesel_trace_loops("F05: After treatment of LL loops:");
        }
    }

    std::optional<FaultLoop> sound_phase_loop(FaultLoop p, FaultLoop q) const {
        // The braces matter: the list form of `minmax` returns values, whereas the form with two
        // arguments would return references to temporaries.
        auto const [smaller, larger] = std::minmax({z(p).abs(), z(q).abs()});
        // 2 and 3.2 Ohm drop the larger one; 2 and 3 Ohm go on to the angles.
        if (larger > kSameKindFactor * smaller) {
            FaultLoop const sound = z(p).abs() > z(q).abs() ? p : q;
            QX_TRACE(kDetailTrace, "F01: phase-phase loop %d eliminated\n", number_of(sound));
            return sound;
        }
        // Both loops stay if their angles agree or if the smaller impedance has no usable angle.
        if (smaller < smallest_impedance() || similar_angles(p, q)) return std::nullopt;
        QX_TRACE(kDetailTrace, "F02: angle difference between both LL loops: %.3f\n",
                 cplx_degrees(z(p)) - cplx_degrees(z(q)));
        // A negative product means that exactly one of the two lies in the second or fourth
        // quadrant, and that one goes.
        if (quadrant_sign(z(p)) * quadrant_sign(z(q)) < 0) {
            FaultLoop const sound = quadrant_sign(z(p)) < 0 ? p : q;
            QX_TRACE(kDetailTrace, "F03: LL loop %d eliminated (not 1 or 3 quarter)\n", number_of(sound));
            return sound;
        }
        // The loop whose angle is farther from the line's positive-sequence impedance goes; `p` if
        // they are equally far.
        FaultLoop const sound = cosine_between(z(q), feeder_.z1()) >= cosine_between(z(p), feeder_.z1()) ? p : q;
        QX_TRACE(kDetailTrace, "F04: LL loop %d eliminated (farest from line)\n", number_of(sound));
        return sound;
    }

    // ---- What the tests share ----

    Complex z(FaultLoop loop) const { return state_.result.loop_impedances[loop_index(loop)].value_or(Complex{}); }

    /// A smaller impedance has no usable angle.
    double smallest_impedance() const {
        constexpr double kShareOfNominal = 0.005;
        // With 10 kV and 500 A the nominal impedance is 20 Ohm and the limit 0.1 Ohm. A loop
        // without a stored impedance reads as zero and so falls below it.
        return kShareOfNominal * feeder_.phase_voltage() / feeder_.nominal_current;
    }

    bool similar_angles(FaultLoop a, FaultLoop b) const { return cosine_between(z(a), z(b)) >= kCos30; }

    /// True when a phase loop is nearer than the earth loop and lies where faults lie.
    bool rivals_earth_loop(FaultLoop loop, FaultLoop earth) const {
        // The product of real and imaginary part has to be positive, so an impedance exactly on an
        // axis does not count.
        return z(earth).abs() > z(loop).abs() && quadrant_sign(z(loop)) > 0;
    }

    /// The moduli of a phase loop's voltage over each of its two currents.
    std::array<double, 2> single_phase_impedances(FaultLoop loop) const {
        auto const [va, vb] = loop_phasors(ComponentKind::kVoltage, loop);
        auto const [ia, ib] = loop_phasors(ComponentKind::kCurrent, loop);
        auto const [first, second] = loop_impedances_mono_bi(va, vb, ia, ib);
        return {first.abs(), second.abs()};
    }

    // `sound` is the loop to switch off, one of the two others, which are passed so that the trace
    // can show both impedances.
    void eliminate(char const* step, FaultLoop sound, FaultLoop loop, FaultLoop earth) {
        flags_[sound] = kInactive;
        QX_TRACE(kDetailTrace, "%s: %s loop %d eliminated", step, is_earth_loop(sound) ? "LE" : "LL", number_of(sound));
        trace_impedances(loop, earth);
    }

    void trace_impedances(FaultLoop loop, FaultLoop earth) const {
        QX_TRACE(kDetailTrace, " z_bi: %.3f %.3f\260 | z_mono: %.3f %.3f\260 \n", z(loop).abs(), cplx_degrees(z(loop)),
                 z(earth).abs(), cplx_degrees(z(earth)));
    }

    void phasesel_trace_loops(char const* heading) const {
        if (!traces()) return;
        std::string line = heading;
        // One flag value per loop, in the order of `kFaultLoops`, without separators.
        for (FaultLoop const loop : kFaultLoops) line += std::to_string(to_underlying(flags_[loop]));
        trace_text(true, line + '\n');
    }

    /// A missing phasor is reported and reads as zero. The report of one that `continues` a set has a capital.
    Complex phasor(ComponentKind kind, ComponentPhase phase, bool continues = false) const {
        // Nothing is remembered between calls, so a phasor that is missing is reported each time a
        // test reads it.
        if (auto const found = component_get_phasor(state_.components, kind, phase)) return *found;
        std::string text = continues ? "Phase " : "phase ";
        text += kind == ComponentKind::kVoltage ? "voltage is not recorded" : "current is not recorded";
        msg_text(MsgLevel::kError, text, "");
        return {};
    }

    Complex voltage(ComponentPhase phase) const { return phasor(ComponentKind::kVoltage, phase); }
    Complex current(ComponentPhase phase) const { return phasor(ComponentKind::kCurrent, phase); }

    std::array<Complex, 2> loop_phasors(ComponentKind kind, FaultLoop loop) const {
        return {phasor(kind, first_phase(loop)), phasor(kind, next_phase(first_phase(loop)), true)};
    }

    Complex phase_sum(ComponentKind kind) const {
        Complex sum;
        // L1 opens the set, and the phases after it are reported as its continuation.
        for (ComponentPhase const phase : kPhases) sum += phasor(kind, phase, phase != ComponentPhase::kL1);
        return sum;
    }

    EvaFeeder const& feeder_;
    FeederState const& state_;
    LoopFlags& flags_;
};

}  // namespace

std::vector<FaultLoop> LoopFlags::active(std::span<FaultLoop const> loops) const {
    std::vector<FaultLoop> found;
    // Keeps the order of `loops`, on which callers that take the first match depend.
    std::ranges::copy_if(loops, std::back_inserter(found), [&](FaultLoop loop) { return (*this)[loop] != kInactive; });
    return found;
}

std::vector<FaultLoop> LoopFlags::with(LoopFlag flag, std::span<FaultLoop const> loops) const {
    std::vector<FaultLoop> found;
    // Matches this one flag exactly: asking for removable loops leaves out fixed and extended
    // ones, which `active` would include.
    std::ranges::copy_if(loops, std::back_inserter(found), [&](FaultLoop loop) { return (*this)[loop] == flag; });
    return found;
}

void phasesel_select_loops(EvaFeeder const& feeder, StateIndex state, LoopFlags& flags) {
    // The object lives for this call only; the outcome is what remains in `flags`.
    LoopSelection{feeder, state, flags}.phasesel_select_loops();
}

}  // namespace qxeva
