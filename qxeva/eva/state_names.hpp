// Names and weights of the state codes.
#pragma once

#include <string>

#include "elements/event_vocabulary.hpp"

namespace qxeva {

struct StateCodeName {
    char const* name;  ///< marked for translation
    float weight;      ///< how much such a state matters to the story of an event, 0 to 1
};

StateCodeName const& state_code_name(FeederStateCode code);
StateCodeName const& state_code_name(BusbarStateCode code);
StateCodeName const& state_code_name(StatementCode code);

/// "DETECT|SHUNT", for the trace.
std::string eva_state_flags_name(StateFlags flags);

}  // namespace qxeva
