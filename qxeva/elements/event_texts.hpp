// Texts of the event vocabulary, with their translation marks.
#pragma once

#include <string>

#include "elements/event_vocabulary.hpp"

namespace qxeva {

/// "---" for a value that is no single class.
char const* event_class_text(EventClass event_class);

/// One phrase for each kind, separated by ", ".
std::string fault_kind_text(FaultKind kinds);

/// One phrase for each flag, separated by ",".
std::string state_flags_text(StateFlags flags);

}  // namespace qxeva
