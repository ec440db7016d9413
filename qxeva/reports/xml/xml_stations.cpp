/*
 * Writes the stations of an evaluation as nested XML: stations, their busbars and feeders, and one
 * SEGMENT per state of each element. The nesting is written once, in templates, and a content type
 * passed down through them fills the segments, either with measurements or with conditions. Its
 * static `includes` filters the busbars, and its `write` is overloaded for busbar and feeder
 * states. The text goes to the writer in document order, so every opening tag must be closed after
 * its contents.
 */
#include <algorithm>
#include <cmath>

#include "eva/state_names.hpp"
#include "frame/markup.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"
#include "psd/keywords.hpp"
#include "reports/display.hpp"
#include "reports/xml/xml_blocks.hpp"

namespace qxeva {
namespace {

constexpr double kPerMega = 1e-6;

// The frame of stations, elements and states

/// "20 kV", but "0.40 kV".
std::string voltage_text(double volts) {
    // Two decimals are printed first and cut only where they are both zero: 20000 V gives "20.00"
    // and so "20 kV", 400 V keeps "0.40". Where ".00" is not found, substr takes the whole text.
    std::string const number = str_printf("%4.2f", volts * kPerKilo);
    return number.substr(0, number.find(".00")) + " kV";
}

/// "NominalVoltage" is the one voltage of the document that is in V.
void begin_station(TextWriter& out, EvaSubstation const& substation, int number, std::ptrdiff_t busbar_count) {
    PsdStation const& station = *substation.station;
    // The arguments hold a std::string under %s and container sizes under %d, which html_fprintf
    // takes by their types. A C-style printf would need c_str() and %zu for them.
    html_fprintf(
        out,
        "<STATION Number=\"%d\" Name=\"%s\" Label=\"%s\" Type=\"%d\" TypeText=\"%s\" NominalVoltage=\"%3.1f\" "
        "NominalVoltageText=\"%s\" NominalFrequency=\"%3.1f\" NominalFrequencyText=\"%g Hz\" BusbarCount=\"%d\" "
        "FeederCount=\"%d\" SwitchgearCount=\"%d\" >\n",
        number, station.name, station.label, to_underlying(station.station_type),
        PsdStationTypeKeyword(station.station_type), substation.nominal_voltage,
        voltage_text(substation.nominal_voltage), substation.nominal_frequency, substation.nominal_frequency,
        busbar_count, substation.feeders.size(), substation.switchgear.size());
}

// Writes a SEGMENT for every state, even where the content writes nothing into it, so Number is
// the state's position counted from 1.
template <class Element, class Content>
void write_segments(TextWriter& out, Element const& element, Content content) {
    int number = 0;
    for (auto const& state : element.states) {
        out.printf("<SEGMENT Number=\"%d\" GraphicCode=\"%d\">\n", ++number, to_underlying(display_class_of(state)));
        content.write(out, element, state);
        out.write("</SEGMENT>\n");
    }
}

/// `Content` says which busbars it `includes`, and can `write` a state of a busbar and of a feeder.
template <class Content>
void write_station(TextWriter& out, EvaSubstation const& substation, int station_number, Content content) {
    // BusbarCount counts only the included busbars, while Number below counts them all: with the
    // second of three left out, the count is 2 and the numbers are 1 and 3. Number thus names the
    // same busbar whichever content is written.
    begin_station(out, substation, station_number, std::ranges::count_if(substation.busbars, Content::includes));
    int number = 0;
    for (auto const* busbar : substation.busbars) {
        ++number;
        if (!Content::includes(busbar)) continue;
        PsdNode const& node = *busbar->psd_busbar->node;
        html_fprintf(out, "<BUSBAR Number=\"%d\" Name=\"%s\" Label=\"%s\">\n", number, node.name, node.label);
        write_segments(out, *busbar, content);
        out.write("</BUSBAR>\n");
    }
    // Feeders are numbered from 1 again and, unlike busbars, are never filtered.
    number = 0;
    for (auto const* feeder : substation.feeders) {
        PsdNode const& node = *feeder->psd_feeder->node;
        html_fprintf(
            out, "<FEEDER Number=\"%d\" Name=\"%s\" Label=\"%s\" NominalCurrent=\"%g\" NominalCurrentText=\"%g A\" >\n",
            ++number, node.name, node.label, feeder->nominal_current, feeder->nominal_current);
        write_segments(out, *feeder, content);
        out.write("</FEEDER>\n");
    }
    out.write("</STATION>\n");
}

template <class Content>
void write_stations(TextWriter& out, EvaElements const& elements, Content content) {
    out.printf("<STATIONS Count=\"%zu\">\n", elements.substations.size());
    int number = 0;
    for (auto const& substation : elements.substations) write_station(out, substation, ++number, content);
    out.write("</STATIONS>\n");
}

// Measurements

void write_power_part(TextWriter& out, char const* quantity, char const* label, char const* unit, double value,
                      double nominal) {
    out.printf(
        "<MEASUREMENT Type=\"Power\" Quantity=\"%s\" Phase=\"-1\" Harmonic=\"1\" Label=\"%s\" Unit=\"%s\" "
        "NominalValue=\"%5.3f\" Value=\"%5.3f\" ValueText=\"%4.2f %s\" "
        "ValuePercentText=\"%3.1f%%\" Attributes=\"\" />\n",
        quantity, label, unit, nominal, value, value, unit, percent_of(value, nominal));
}

/// The power and its nominal value are those of all three phases.
void write_power(TextWriter& out, EvaFeeder const& feeder, UncertainPhasor const& power) {
    // Volts times amperes, scaled to MVA: 20 kV and 630 A give 21.824. The power itself is printed
    // unscaled, so it must arrive in MVA.
    double const nominal = kSqrt3 * feeder.nominal_voltage * feeder.nominal_current * kPerMega;
    Complex const s = power.value;
    double const angle = degrees_of(s);
    // CosPhi alone does not show the sign of the reactive power: 3+4i and 3-4i both give 0.600,
    // and only PhaseValue, 53.1 or -53.1, tells them apart. \260 is the degree sign as a single
    // Latin-1 byte, which by itself is not valid UTF-8.
    out.printf(
        "<MEASUREMENT Type=\"Phasor\" Quantity=\"Power\" Phase=\"-1\" Harmonic=\"1\" Label=\"S\" Unit=\"MVA\" "
        "NominalValue=\"%5.3f\" RealValue=\"%5.3f\" ImaginaryValue=\"%5.3f\" AmplitudeValue=\"%5.3f\" "
        "PhaseValue=\"%3.1f\" CosPhi=\"%5.3f\" Tolerance=\"%5.3f\" ValueText=\"%4.2f MVA, %3.1f\260\" "
        "ValuePercentText=\"%3.1f%%, %3.1f\260\" Attributes=\"\" />\n",
        nominal, s.re, s.im, s.abs(), angle, std::cos(s.arg()), power.uncertainty, s.abs(), angle,
        percent_of(s.abs(), nominal), angle);
    // Both parts are related to the nominal apparent power, so their percentages do not add up to
    // that of S: for 3+4i MVA at 10 MVA nominal they are 30.0% and 40.0%, beside 50.0%.
    write_power_part(out, "ActivePower", "P", "MW", s.re, nominal);
    write_power_part(out, "ReactivePower", "Q", "MVAr", s.im, nominal);
}

void write_loop_impedance(TextWriter& out, FaultLoop loop, Complex z, double nominal, bool emphasised) {
    // Indexed by loop_index, so the order must stay that of the loops: the three single phases,
    // then the three pairs.
    constexpr std::array kLoopPhases{"1", "2", "3", "1-2", "2-3", "3-1"};
    double const angle = degrees_of(z);
    std::string value = str_printf("%5.3f Ohm, %3.1f\260", z.abs(), angle);
    std::string percent = str_printf("%3.1f%%, %3.1f\260", percent_of(z.abs(), nominal), angle);
    // R and X are added for a faulted loop only, and both are related to the nominal magnitude:
    // 3+4i Ohm at 20 Ohm nominal reads 25.0%, then R=15.0% and X=20.0%.
    if (emphasised) {
        value += str_printf(" (R=%.3f,X=%.3f)", z.re, z.im);
        percent += str_printf(" (R=%.1f%%,X=%.1f%%)", percent_of(z.re, nominal), percent_of(z.im, nominal));
    }
    out.printf(
        "<MEASUREMENT Type=\"Impedance\" Quantity=\"LoopImpedance\" Phase=\"%s\" Harmonic=\"1\" Label=\"Z%s\" "
        "Unit=\"Ohm\" NominalValue=\"%5.3f\" RealValue=\"%5.3f\" ImaginaryValue=\"%5.3f\" "
        "AmplitudeValue=\"%5.3f\" PhaseValue=\"%3.1f\" ValueText=\"%s\" ValuePercentText=\"%s\" Attributes=\"%s\" />\n",
        kLoopPhases[loop_index(loop)], xml_escape(loop_name(loop)).c_str(), nominal, z.re, z.im, z.abs(), angle,
        value.c_str(), percent.c_str(), emphasised ? "Emphasize" : "");
}

struct Measurements {
    /// A busbar that measures only its neutral is left out.
    static bool includes(EvaBusbar const* busbar) {
        // One state with a phase or line voltage is enough to include the busbar with all its
        // states. A busbar without states is left out.
        return std::ranges::any_of(busbar->states, [](BusbarState const& state) {
            return has_any(state.components.mask, ChannelMask::kPhaseVoltages | ChannelMask::kLineVoltages);
        });
    }

    static void write(TextWriter& out, EvaBusbar const& busbar, BusbarState const& state) {
        xml_component_measurements(out, state.components, {busbar.nominal_voltage * kPerKilo, 1});
    }

    static void write(TextWriter& out, EvaFeeder const& feeder, FeederState const& state) {
        xml_component_measurements(out, state.components, {feeder.nominal_voltage * kPerKilo, feeder.nominal_current});
        if (state.result.power) write_power(out, feeder, *state.result.power);
        // 11547 V per phase and 630 A give about 18.3 Ohm. Without a nominal current the division
        // is avoided and 0 is passed on, so percent_of gets 0 as its nominal value.
        double const nominal_impedance =
            feeder.nominal_current > 0 ? feeder.phase_voltage() / feeder.nominal_current : 0;
        for (FaultLoop const loop : kFaultLoops) {
            if (auto const& z = state.result.loop_impedances[loop_index(loop)]) {
                write_loop_impedance(out, loop, *z, nominal_impedance, is_faulted_loop(state.result, loop));
            }
        }
    }
};

// Conditions

void write_condition(TextWriter& out, char const* id, char const* label, std::string const& text) {
    // The label is expanded here but the text is not, so callers must pass text that is already
    // translated.
    html_fprintf(out, "<CONDITION Id=\"%s\" Label=\"%s\" Text=\"%s\" />\n", id, transl_expand(label), text);
}

template <class State>
void write_state_and_details(TextWriter& out, State const& state) {
    write_condition(out, "StateType", "{|State|}", transl_expand(state_code_name(state.state_code).name));
    if (!state.result.details.empty()) write_condition(out, "Details", "{|Details|}", state.result.details);
}

// Includes every busbar, also one that Measurements leaves out.
struct Conditions {
    static bool includes(EvaBusbar const* /*busbar*/) { return true; }

    static void write(TextWriter& out, EvaBusbar const& /*busbar*/, BusbarState const& state) {
        write_state_and_details(out, state);
    }

    static void write(TextWriter& out, EvaFeeder const& /*feeder*/, FeederState const& state) {
        write_state_and_details(out, state);
        // Without this return, a breaker that was never evaluated would be written as closed,
        // since a pole counts as closed whenever its bit in breaker_open is not set.
        if (!has_result(state.result.breaker_level)) return;
        // The phase current bits stand for the breaker's poles: kIA for L1, kIB for L2 and kIC for
        // L3.
        auto const position = [&](ChannelMask pole) {
            return transl_expand(has_any(state.result.breaker_open, pole) ? "{|Open|}" : "{|Closed|}");
        };
        write_condition(out, "CircuitBreakerL1", "{|CB L1|}", position(ChannelMask::kIA));
        write_condition(out, "CircuitBreakerL2", "{|CB L2|}", position(ChannelMask::kIB));
        write_condition(out, "CircuitBreakerL3", "{|CB L3|}", position(ChannelMask::kIC));
    }
};

}  // namespace

// Stands outside the unnamed namespace because it is declared in a header, through which
// Measurements::write calls it further up. Nothing is escaped here, so measurement_text must
// return the tag's name and attributes ready for XML, without the brackets.
void xml_component_measurements(TextWriter& out, ComponentList const& list, NominalValues nominal) {
    for (auto const& component : list.components) {
        if (is_reported(component)) out.write('<' + measurement_text(component, nominal) + "/>\n");
    }
}

void xml_station_measurements(TextWriter& out, EvaElements const& elements) {
    write_stations(out, elements, Measurements{});
}

// For the same elements, the station, busbar, feeder and segment numbers agree with those of
// xml_station_measurements, so a reader can match the two blocks by number.
void xml_station_conditions(TextWriter& out, EvaElements const& elements) {
    write_stations(out, elements, Conditions{});
}

}  // namespace qxeva
