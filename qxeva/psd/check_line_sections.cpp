/*
 * Reports sections without a positive length and, as a separate operation, replaces section values
 * outside their plausible range. Overhead lines take their ranges from formulas over the nominal
 * voltage, and the wave speed ties their capacitance to the inductance; cables have fixed ranges,
 * and the surge impedance does the same for c1. Both paths go through `keep_within`, which has
 * `replace` post the change and write it. Inductance is repaired before capacitance, because a
 * replacement capacitance is computed from the inductance as it then stands.
 */
#include <cmath>

#include "frame/repeated_causes.hpp"
#include "frame/strings.hpp"
#include "psd/check.hpp"
#include "psd/findings.hpp"

namespace qxeva {
namespace {

// Scales values for messages while the stored ones stay in farads: 1e-8 F/km is shown as 10 nF/km.
constexpr double kNano = 1e9;

/// A typical value and the limits of what is plausible.
struct Range {
    double typical;
    double minimum;
    double maximum;
};

Range around(double typical, double low_share, double high_share) {
    return {typical, low_share * typical, high_share * typical};
}

/// One value of a section, and how findings speak of it.
struct Parameter {
    // Pointers to members let the same functions serve any of these values. The mode 2 value is
    // written just when its partner is replaced: while r1 is in range, a different r2 stays as it
    // is.
    char const* name;
    float PsdLineSection::*value;
    float PsdLineSection::*mode_2;  ///< takes a replaced value too, or null
    char const* unit;               ///< in the trace
    double shown_scale;
    char const* shown_unit;  ///< in messages
    Status too_low;
    Status too_high;
};

using Section = PsdLineSection;
constexpr Parameter kLength{"length", &Section::length, nullptr, "km", 1, "km", kPsdLengthTooLow, kPsdLengthTooHigh};
constexpr Parameter kR1{"r1", &Section::r1, &Section::r2, "Ohm/km", 1, "Ohm/km, r2 also", kPsdR1TooLow, kPsdR1TooHigh};
constexpr Parameter kL1{"l1", &Section::l1, &Section::l2, "H/km", 1, "H/km, l2 also", kPsdL1TooLow, kPsdL1TooHigh};
constexpr Parameter kC1{"c1", &Section::c1, &Section::c2, "F/km", kNano, "nF/km, c2 also", kPsdC1TooLow, kPsdC1TooHigh};
constexpr Parameter kR0{"r0", &Section::r0, nullptr, "Ohm/km", 1, "Ohm/km", kPsdR0TooLow, kPsdR0TooHigh};
constexpr Parameter kL0{"l0", &Section::l0, nullptr, "H/km", 1, "H/km", kPsdL0TooLow, kPsdL0TooHigh};
constexpr Parameter kC0{"c0", &Section::c0, nullptr, "F/km", kNano, "nF/km", kPsdC0TooLow, kPsdC0TooHigh};

struct ModeRanges {
    Range r, l, c;
};

/// One mode of an overhead line with the speed of its waves, in km/s.
struct Mode {
    int number;
    // These are references, not copies, because `trace_parameter` recognises r1 by its address.
    Parameter const &r, &l, &c;
    double speed;
    double speed_tolerance;
    double speed_error_tolerance;
    Status speed_implausible;

    double capacitance_for(double inductance, double speed_offset = 0) const {
        // Follows from speed = 1 / sqrt(l * c). An inductance of 0.0012 H/km at 295000 km/s gives
        // about 9.58 nF/km. The inductance must not be 0.
        return 1 / (inductance * (speed + speed_offset) * (speed + speed_offset));
    }
};

// A speed that is off by more than 14750 km/s has the capacitance replaced with a warning, by more
// than 44250 km/s with an error.
constexpr Mode kMode1{1, kR1, kL1, kC1, 295000, 0.05 * 295000, 0.15 * 295000, kPsdSpeed1Implausible};
constexpr Mode kMode0{0, kR0, kL0, kC0, 230000, 32000, 45000, kPsdSpeed0Implausible};

void replace(Section& section, Parameter const& parameter, double value, Status code, MsgLevel level,
             std::string const& reason = {}) {
    // The message goes out before the write, since it reads the old value from the section.
    msg_number_printf(code, level, "Line section name='%s', label='%s' : %s%s adjusted from %g to %g %s",
                      name_of(section.branch), label_of(section.branch), parameter.name, reason.c_str(),
                      section.*parameter.value * parameter.shown_scale, value * parameter.shown_scale,
                      parameter.shown_unit);
    section.*parameter.value = static_cast<float>(value);
    if (parameter.mode_2) section.*parameter.mode_2 = static_cast<float>(value);
}

/// The limits are compared in the precision of the stored value, so that a value written as the limit is inside.
void keep_within(Section& section, Parameter const& parameter, Range const& range, double replacement) {
    // As a double, a stored 0.01 is about 0.0099999998 and would fall below a minimum of 0.01.
    float const value = section.*parameter.value;
    bool const low = value < static_cast<float>(range.minimum);
    if (!low && !(value > static_cast<float>(range.maximum))) return;
    replace(
        section, parameter, replacement, low ? parameter.too_low : parameter.too_high, MsgLevel::kUnspecified,
        str_printf(" (%s %g)", low ? ".lt." : ".gt.", (low ? range.minimum : range.maximum) * parameter.shown_scale));
}

void keep_within(Section& section, Parameter const& parameter, Range const& range) {
    keep_within(section, parameter, range, range.typical);
}

void trace_parameter(Section const& section, Parameter const& parameter, Range const& range) {
    double const value = section.*parameter.value;
    QX_TRACE(4, "    %s: %g [%4.2f times default]%s- default=%g, min=%g, max=%g %s.\n", parameter.name, value,
             value / range.typical, &parameter == &kR1 ? "" : " ", range.typical, range.minimum, range.maximum,
             parameter.unit);
}

void trace_mode(Section const& section, Mode const& mode, ModeRanges const& ranges) {
    trace_parameter(section, mode.r, ranges.r);
    trace_parameter(section, mode.l, ranges.l);
    trace_parameter(section, mode.c, ranges.c);
}

/// Keeps quotients of missing values finite.
constexpr double kTiny = 1e-60;

// ---- Overhead lines: an empirical model over the nominal voltage ----

double wave_speed(Section const& section, Mode const& mode) {
    // A zero inductance or capacitance gives 1e30 instead of a division by zero; the trace can
    // meet one, as it runs before the repair.
    return std::sqrt(1 / (double{section.*mode.l.value} * section.*mode.c.value + kTiny));
}

ModeRanges overhead_ranges(Mode const& mode, Range const& r, Range const& l) {
    // Capacitance falls as inductance and speed rise, so its minimum takes the highest inductance
    // and speed, and its maximum the lowest.
    return {r,
            l,
            {mode.capacitance_for(l.typical), mode.capacitance_for(l.maximum, mode.speed_tolerance),
             mode.capacitance_for(l.minimum, -mode.speed_tolerance)}};
}

void trace_overhead_mode(Section const& section, Mode const& mode, ModeRanges const& ranges) {
    trace_mode(section, mode, ranges);
    QX_TRACE(4, "    speed%d: %g - default=%g, tol1=%g, tol2=%g km/s.\n", mode.number, wave_speed(section, mode),
             mode.speed, mode.speed_tolerance, mode.speed_error_tolerance);
}

void check_overhead_mode(Section& section, Mode const& mode, ModeRanges const& ranges) {
    keep_within(section, mode.r, ranges.r);
    keep_within(section, mode.l, ranges.l);
    // The inductance has to be in range by now, or the capacitance would be fitted to a value that
    // is about to be replaced.
    double const fitting_capacitance = mode.capacitance_for(section.*mode.l.value);
    keep_within(section, mode.c, ranges.c, fitting_capacitance);
    // A capacitance can be in range and still not suit its inductance. At 100 kV, 0.0012 H/km and
    // 8 nF/km are both in range but give about 322700 km/s, some 27700 too fast, so the
    // capacitance becomes 9.58 nF/km with a warning. One replaced just above already fits.
    double const deviation = std::abs(wave_speed(section, mode) - mode.speed);
    if (deviation > mode.speed_tolerance) {
        replace(section, mode.c, fitting_capacitance, mode.speed_implausible,
                deviation > mode.speed_error_tolerance ? MsgLevel::kError : MsgLevel::kWarning);
    }
}

void check_overhead(Section& section) {
    constexpr Range kLengthKm{100, 0.01, 1000};
    keep_within(section, kLength, kLengthKm);

    PsdNetwork const& network = *section.branch->network;
    // Converts volts to kV. The clamp keeps the formulas usable: a voltage of 0 counts as 6.6 kV,
    // where the negative power and the root in the divisor would have no finite result, and the
    // upper end keeps the typical r0 from falling below 0.18.
    double const kv = std::clamp(network.nominal_voltage * 0.001, 6.6, 1000.0);
    // At 100 kV the typical r1 is about 0.115 Ohm/km, with limits near 0.017 and 0.287, and the
    // typical l1 is 0.0012 H/km.
    ModeRanges const mode_1 = overhead_ranges(kMode1, around(23 * std::pow(kv, -1.15), 0.1482, 2.492),
                                              around(0.00125 - 0.0000005 * kv, 0.75 * 0.646, 1.374));
    ModeRanges const mode_0 = overhead_ranges(kMode0, around(0.43 - 0.00025 * kv, 0.162, 2.856),
                                              around(0.02 / std::sqrt(kv) + 0.0022, 0.504, 1.246));

    // Traced before the repairs below, so both modes show their values as they were; the length
    // has already been brought into range.
    QX_TRACE(4, "  Default parameter values and allowed range for overhead line section '%s' at %g kV and %g Hz:\n",
             label_of(section.branch), kv, network.nominal_frequency);
    QX_TRACE(4, "    length: %g km.\n", section.length);
    trace_overhead_mode(section, kMode1, mode_1);
    trace_overhead_mode(section, kMode0, mode_0);

    check_overhead_mode(section, kMode1, mode_1);
    check_overhead_mode(section, kMode0, mode_0);
}

// ---- Cables: fixed ranges ----

constexpr Range kCableLengthKm{10, 0.01, 100};
constexpr Range kSurgeImpedance{50, 40, 80};
constexpr Range kCableL1{0.0006, 0.0001, 0.0012};

constexpr double cable_capacitance(double inductance, double surge_impedance) {
    // Follows from impedance = sqrt(l / c): 0.0006 H/km at 50 Ohm gives 240 nF/km.
    return inductance / (surge_impedance * surge_impedance);
}

// The lowest capacitance pairs the lowest inductance with the highest impedance, about 15.6 nF/km;
// the highest pairs them the other way, 750 nF/km.
constexpr ModeRanges kCableMode1{{0.1, 0.01, 3.0},
                                 kCableL1,
                                 {cable_capacitance(kCableL1.typical, kSurgeImpedance.typical),
                                  cable_capacitance(kCableL1.minimum, kSurgeImpedance.maximum),
                                  cable_capacitance(kCableL1.maximum, kSurgeImpedance.minimum)}};

/// c0/c1. The cores of a three-phase cable share one screen; separately screened cores have c0 = c1.
constexpr Range kSharedScreenRatio{0.6, 0.3, 1.01};
constexpr Range kOwnScreenRatio{1.0, 0.99, 1.01};

double capacitance_ratio(Section const& section) { return section.c0 / (section.c1 + kTiny); }

void trace_cable(Section const& section, ModeRanges const& mode_0, Range const& ratio) {
    QX_TRACE(4, "  Default parameter values and allowed range for cable section '%s':\n", label_of(section.branch));
    QX_TRACE(4, "    length: %g km.\n", section.length);
    trace_mode(section, kMode1, kCableMode1);
    QX_TRACE(4, "    Zc1: %g - default=%g, min=%g, max=%g Ohm.\n", std::sqrt(section.l1 / (section.c1 + kTiny)),
             kSurgeImpedance.typical, kSurgeImpedance.minimum, kSurgeImpedance.maximum);
    trace_mode(section, kMode0, mode_0);
    QX_TRACE(4, "    c0/c1: %g - default=%g, min=%g, max=%g.\n", capacitance_ratio(section), ratio.typical,
             ratio.minimum, ratio.maximum);
}

void check_cable(Section& section) {
    keep_within(section, kLength, kCableLengthKm);

    // Any technology other than a three-phase cable that gets here is taken as separately
    // screened.
    Range const& ratio =
        section.branch->line_technology() == PsdLineTechnology::kThreePhaseCable ? kSharedScreenRatio : kOwnScreenRatio;
    Range const& c1 = kCableMode1.c;
    // With a shared screen, c0 is typically 0.6 * 240 = 144 nF/km and may lie between about 4.7
    // and 757.5.
    ModeRanges const mode_0{{0.2, 0.02, 6.0},
                            {0.0047, 0.0005, 0.015},
                            {ratio.typical * c1.typical, ratio.minimum * c1.minimum, ratio.maximum * c1.maximum}};
    trace_cable(section, mode_0, ratio);

    keep_within(section, kR1, kCableMode1.r);
    keep_within(section, kL1, kCableMode1.l);
    keep_within(section, kR0, mode_0.r);
    keep_within(section, kL0, mode_0.l);
    // Needs l1 in range, and must come before c0, whose replacement is a share of c1.
    keep_within(section, kC1, c1, cable_capacitance(section.l1, kSurgeImpedance.typical));
    keep_within(section, kC0, mode_0.c, ratio.typical * section.c1);
    // Finds a c0 that is inside its wide range but does not suit c1: with a shared screen, 50
    // against 240 nF/km is a ratio of 0.21, so c0 becomes 144. A c0 replaced just above has the
    // typical ratio and passes.
    if (double const found = capacitance_ratio(section); found < ratio.minimum || found > ratio.maximum) {
        replace(section, kC0, ratio.typical * section.c1, kPsdCapacitanceRatioImplausible, MsgLevel::kUnspecified);
    }
}

}  // namespace

void PsdCheckSectionLengths(Psd const& psd) {
    RepeatedCauses const repeated;
    for (auto const& section : psd.line_sections) {
        if (has_length(section)) continue;
        std::string const place = place_of(section);
        // Just the first such section gets its own message; later ones are handed to `first_time`
        // with their place and then skipped.
        if (!RepeatedCauses::first_time(kPsdLengthNotPositive, MsgLevel::kUnspecified, "",
                                        "line sections without a positive length", place)) {
            continue;
        }
        msg_number_printf(kPsdLengthNotPositive, MsgLevel::kUnspecified,
                          "Line section name='%s', label='%s' : Length=%g km%s", name_of(section.branch),
                          label_of(section.branch), section.length, where_described(section).c_str());
    }
}

void PsdCheckLineSections(Psd& psd) {
    QX_TRACE(4, "Checking %zu line sections\n", psd.line_sections.size());
    for (auto& section : psd.line_sections) {
        // The branch must be set, as it is read without a test. Whatever is not overhead is
        // checked as a cable.
        if (section.branch->line_technology() == PsdLineTechnology::kOverhead) {
            check_overhead(section);
        } else {
            check_cable(section);
        }
    }
}

}  // namespace qxeva
