// Trace passages that can be pasted into a Matlab M-file to replay a basic fault location. Phasors are given in peak
// values and written in RMS.
#pragma once

#include "eva_algorithms/row_call.hpp"

namespace qxeva {

void trace_earth_loop_transcript(FeederCall const& call, Complex voltage, Complex current, Complex neutral_current);
void trace_phase_loop_transcript(FeederCall const& call, Complex va, Complex vb, Complex ia, Complex ib);

}  // namespace qxeva
