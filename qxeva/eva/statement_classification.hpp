#pragma once

#include <optional>

#include "elements/element_model.hpp"
#include "psd/psd.hpp"

namespace qxeva {

/// The element index of a statement about the substation as a whole.
inline constexpr int kNoElementIndex = -1;

/// Elects the statement that best tells what the substation's elements did between two significant states, into the
/// substation's state `current`. Fuzzy rules propose candidates, and the one with the greatest focus wins. `previous`
/// must have been classified before.
void subst_rules_run(Psd const& psd, EvaSubstation& substation, std::optional<StateIndex> previous, StateIndex current);

}  // namespace qxeva
