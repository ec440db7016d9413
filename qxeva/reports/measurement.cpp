/*
 * Turns a voltage or current component into the attribute text that describes it in a report, with
 * values in kV or A and percentages of the nominal value. measurement_text chooses the name, unit
 * and nominal value, then lets phasor_values or rms_values format the numbers. A component must
 * pass is_reported first, since its phase serves as index into the naming tables.
 */
#include "reports/measurement.hpp"

#include "frame/markup.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"
#include "reports/display.hpp"

namespace qxeva {
namespace {

struct Naming {
    char const* phase;
    char const* label;
};

/// By `ComponentPhase`, from L1 to the neutral.
constexpr Naming kVoltages[] = {{"1", "U{|L1G|}"},    {"2", "U{|L2G|}"},    {"3", "U{|L3G|}"}, {"1-2", "U{|L1L2|}"},
                                {"2-3", "U{|L2L3|}"}, {"3-1", "U{|L3L1|}"}, {"0", "3U0"}};
// The three entries without a phase stand for the pairs of phases. They keep the neutral at the
// same index as in kVoltages.
constexpr Naming kCurrents[] = {{"1", "I{|L1|}"}, {"2", "I{|L2|}"}, {"3", "I{|L3|}"}, {"", "I"},
                                {"", "I"},        {"", "I"},        {"0", "3I0"}};

constexpr Keyword<ComponentOrigin> kOrigins[] = {
    {"Private", ComponentOrigin::kPrivate}, {"Inherited", ComponentOrigin::kInherited},
    {"Derived", ComponentOrigin::kDerived}, {"ByModel", ComponentOrigin::kByModel},
    {"Guess", ComponentOrigin::kGuess},
};

bool is_voltage(Component const& component) { return component.kind == ComponentKind::kVoltage; }

double unit_factor(Component const& component) { return is_voltage(component) ? kPerKilo : 1; }

// Voltages of L1 to L3 are against ground and refer to the nominal voltage times kLineToPhase. A
// pair of phases and the neutral refer to it unscaled, and currents refer to the nominal current.
double nominal_of(Component const& component, NominalValues nominal) {
    if (!is_voltage(component)) return nominal.amperes;
    return component.phase <= ComponentPhase::kL3 ? nominal.kilovolts * kLineToPhase : nominal.kilovolts;
}

// Origins can be combined: private and derived give "Private,Derived", in the order of kOrigins.
// No flag gives an empty text.
std::string origin_text(ComponentOrigin origin) {
    std::string text;
    for (auto const& [word, flag] : kOrigins) {
        if (has_any(origin, flag)) text.append(text.empty() ? "" : ",").append(word);
    }
    return text;
}

std::string phasor_values(Component const& component, char const* unit, double nominal) {
    Complex const phasor = reported_phasor(component);
    double const amplitude = phasor.abs();
    double const angle = degrees_of(phasor);
    // The octal 260 is the degree sign in ISO-8859-1, the encoding of the report files.
    return str_printf(
        "RealValue=\"%5.3f\" ImaginaryValue=\"%5.3f\" AmplitudeValue=\"%5.3f\" PhaseValue=\"%3.1f\" "
        "Tolerance=\"%5.3f\" ValueText=\"%4.2f %s, %3.1f\260\" ValuePercentText=\"%3.1f%%, %3.1f\260\"",
        phasor.re, phasor.im, amplitude, angle, component.uncertainty * unit_factor(component), amplitude, unit, angle,
        percent_of(amplitude, nominal), angle);
}

std::string rms_values(Component const& component, char const* unit, double nominal) {
    // An RMS value sits in the real part and is not a peak, so kPeakToRms, which reported_phasor
    // applies, is left out here.
    double const value = component.re * unit_factor(component);
    return str_printf(R"(Value="%5.3f" ValueText="%4.2f %s" ValuePercentText="%3.1f%%")", value, value, unit,
                      percent_of(value, nominal));
}

}  // namespace

bool is_reported(Component const& component) {
    return (is_voltage(component) || component.kind == ComponentKind::kCurrent) &&
           component.phase >= ComponentPhase::kL1 && component.phase <= ComponentPhase::kNeutral &&
           (component.is_main_phasor() || component.type == ComponentType::kRms);
}

Complex reported_phasor(Component const& component) {
    return component.phasor() * (kPeakToRms * unit_factor(component));
}

std::string measurement_text(Component const& component, NominalValues nominal) {
    bool const is_phasor = component.type == ComponentType::kPhasor;
    Naming const& naming = (is_voltage(component) ? kVoltages : kCurrents)[phase_index(component.phase)];
    char const* const unit = is_voltage(component) ? "kV" : "A";
    double const nominal_value = nominal_of(component, nominal);
    // Both formatters share one signature, so the type picks the function. The temporary strings
    // behind the c_str calls live until str_printf has returned.
    return str_printf(
        R"(MEASUREMENT Type="%s" Quantity="%s" Phase="%s" Harmonic="%d" Label="%s" Unit="%s" NominalValue="%4.2f" %s )"
        R"(Attributes="%s")",
        is_phasor ? "Phasor" : "RMS", is_voltage(component) ? "Voltage" : "Current", naming.phase,
        is_phasor ? kFundamental : kRmsValue, xml_escape(transl_expand(naming.label)).c_str(), unit, nominal_value,
        (is_phasor ? phasor_values : rms_values)(component, unit, nominal_value).c_str(),
        origin_text(component.origin).c_str());
}

}  // namespace qxeva
