// The trace lines, of debug level 2, with which the walkers sum up a table.
#pragma once

#include <string>

#include "elements/channel_mask.hpp"
#include "elements/quality.hpp"

namespace qxeva {

/// "FORWARD (Good result)" after the heading, with a dash for the verdict when there is no result.
void trace_verdict(char const* verdict, QualityLevel level, char const* heading = "Conclusion: ");

/// "OCC (Good result)": one letter a pole, "O" for those in `phases`.
void trace_poles(ChannelMask phases, QualityLevel level);

void trace_activation_key(ChannelMask key);

/// "A-C": the letter of each phase in `phases`, a dash for each other one.
std::string phase_letters(ChannelMask phases);

}  // namespace qxeva
