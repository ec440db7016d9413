#pragma once

#include <span>
#include <string>

#include "numerics/complex.hpp"
#include "records/queued_file.hpp"

namespace qxeva {

/// From the record's units and sampling instants to primary units and true time.
struct ChannelCorrection {
    double multiplier = 1.0;
    double time_shift = 0.0;  ///< Seconds.
};

ChannelCorrection GetChannelCorrection(AnalogChannel const& channel);

/// The correction to apply: a record that was enhanced by its recorder's software is in primary units already.
ChannelCorrection effective_correction(QueuedFile const& record, AnalogChannel const& channel);

PhasorComponent ConvertPhasorComponent(EstimatedComponent const& source);

void ScalePhasorComponents(std::span<PhasorComponent> components, ChannelCorrection correction);

/// Turns the phasor and its covariance anticlockwise by `angle` radians.
void RotatePhasorWithCovariance(double angle, PhasorComponent& component);

inline Complex peak_phasor(PhasorComponent const& component) { return {component.re, component.im}; }

/// "X=70.7 /_30.00° (Xr=61.2,Xi=35.4)": the phasor as an rms value, for the trace.
std::string rms_phasor_text(PhasorComponent const& component);

/// Traces a fundamental, with the first sample of the window and the instant to which it refers.
void trace_corrected_phasor(int level, PhasorComponent const& fundamental, double amplitude_error, int window_start,
                            double dt, double phase_reference);

}  // namespace qxeva
