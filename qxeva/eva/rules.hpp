// Recognition of known events in a sequence of element states.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "elements/event_vocabulary.hpp"

namespace qxeva {

/// Stands in a `RuleItem` for a state of any code, a consumed one included.
enum class AnyStateCode : int { kAny = 100 };
inline constexpr AnyStateCode kAnyState = AnyStateCode::kAny;

/// The pattern for one state: its code, and flags of which it must have at least one.
struct RuleItem {
    int state_code = 0;
    StateFlags flag_mask = StateFlags::kAny;  ///< `kAny` also accepts a state without flags

    constexpr RuleItem() = default;

    template <class Code>
    requires std::is_enum_v<Code>
    constexpr RuleItem(Code code, StateFlags flags = StateFlags::kAny)
        : state_code{to_underlying(code)}, flag_mask{flags} {}

    [[nodiscard]] constexpr bool matches(EffectiveState const& state) const {
        return (state_code == to_underlying(kAnyState) || state_code == state.state_code) &&
               (flag_mask == StateFlags::kAny || has_any(state.state_flags, flag_mask));
    }
};

/// The patterns of one rule, in order. A table with a longer list than fits does not compile.
class RuleItems {
public:
    constexpr RuleItems() = default;
    consteval RuleItems(std::initializer_list<RuleItem> items) : size_{items.size()} {
        std::ranges::copy(items, items_.begin());
    }

    [[nodiscard]] constexpr std::span<RuleItem const> view() const { return {items_.data(), size_}; }

private:
    static constexpr std::size_t kCapacity = 9;
    std::array<RuleItem, kCapacity> items_{};
    std::size_t size_ = 0;
};

/// One known event. A rule needs at least one item with a definite code; one without items never matches.
struct Rule {
    char const* title = "";  ///< marked for translation
    RuleItems items;
    EventClass event_class = EventClass::kUnknown;
    FaultKind fault_kind = FaultKind::kNone;
};

/// Rules in their order of priority. Row 0 is never applied.
using RuleTable = std::span<Rule const>;

extern RuleTable const FEEDER_RULES;      ///< over `FeederStateCode`
extern RuleTable const BUSBAR_RULES;      ///< over `BusbarStateCode`
extern RuleTable const SUBSTATION_RULES;  ///< over `StatementCode`

/// The table that the own sequences of this kind of element come from.
RuleTable rules_of(ElementType type);

/// The leftmost place at which the items match consecutive states.
std::optional<std::size_t> rule_match_sequence(std::span<EffectiveState const> sequence,
                                               std::span<RuleItem const> items);

/// Appends to `recognised` one entry for each run of states that a rule covers, and sorts the whole list by place.
/// Earlier rows are served first. Matched states are consumed: their code becomes 0. The entries' `first_state` and
/// `last_state` are left to the caller.
void rules_apply(ElementType element_type, int element_index, std::span<EffectiveState> sequence, RuleTable rules,
                 std::vector<RnaSequence>& recognised);

}  // namespace qxeva
