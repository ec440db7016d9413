// Trace passages that the locators share. They write without looking at the debug level.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "fault_location/line_model.hpp"

namespace qxeva {

/// A peak phasor in V or A as an RMS phasor in kV or kA.
Complex in_kilo_rms(Complex const& peak);

/// The two cells of one phasor in a table, up to the star that closes them: "* 127.01706 *  -30.0000° ".
std::string phasor_cells(Complex const& peak);

/// A line of stars that fills the columns from `indent` up to `width`.
void trace_stars(std::size_t indent, std::size_t width);

/// The framed head of a table of two phasors a row, as wide and as far indented as the `heading` line.
void trace_table_head(std::string_view heading);

/// The voltages and currents of two places side by side, under the `heading` line.
void trace_phasor_table(char const* heading, LineState const& left, LineState const& right);

/// The modulus of each complex residual, given by its two parts.
void trace_residual_moduli(std::string_view label, std::span<double const> parts);

/// The source behind one end, for each sequence whose current the fault has changed enough. `operating_point` is any
/// state of that end and `change` its superimposed components; the voltage is turned by `delta`.
void trace_thevenin_source(LineEnd end, LineState const& operating_point, LineState const& change, double delta,
                           double nominal_voltage);

/// The distance from both ends.
void trace_fault_position(double distance, double total_length);

}  // namespace qxeva
