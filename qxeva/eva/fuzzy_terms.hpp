// Statements such as "exactly one feeder went from sound to faulted", with a degree of truth.
#pragma once

#include <algorithm>
#include <optional>
#include <type_traits>
#include <vector>

#include "elements/element_model.hpp"

namespace qxeva {

enum class Quantifier { kOne, kAtLeastOne, kNo, kAll, kAtLeastHalf, kTwo, kAllButOne };

/// A truth value from 0 to 1, and the elements that make it true, by their place in the substation.
struct Term {
    float truth = 0;
    std::vector<int> elements{};

    explicit operator bool() const { return truth > 0; }
};

/// Both of two terms: the smaller truth, about the elements of the first.
inline Term operator&(Term first, Term const& second) {
    first.truth = std::min(first.truth, second.truth);
    return first;
}

/// Either of two terms: the greater truth, about the elements of the first.
inline Term operator|(Term first, Term const& second) {
    first.truth = std::max(first.truth, second.truth);
    return first;
}

/// How true a quantifier is for `count` of `total` elements whose states have this mean quality.
constexpr float subst_quantify(Quantifier quantifier, std::size_t count, std::size_t total, float mean_quality) {
    if (count == 0) return quantifier == Quantifier::kNo ? 1 : 0;
    switch (quantifier) {
        case Quantifier::kOne: return count == 1 ? mean_quality : 0;
        case Quantifier::kTwo: return count == 2 ? mean_quality : 0;
        case Quantifier::kAtLeastOne: return mean_quality;
        case Quantifier::kAtLeastHalf: return count >= total / 2 ? mean_quality : 0;
        case Quantifier::kAllButOne: return count + 1 == total ? mean_quality : 0;
        case Quantifier::kAll: return count == total ? mean_quality : 0;
        default: return 0;
    }
}

/// The step of a substation from one significant state to the next. The type of a state code selects feeders or
/// busbars; of the flags asked for, a state needs at least one. Without a previous state, no term about it is true.
class Transition {
public:
    Transition(EvaSubstation const& substation, std::optional<StateIndex> previous, StateIndex current)
        : substation_{substation}, previous_{previous}, current_{current} {}

    template <typename Code>
    [[nodiscard]] bool is(int element, Code code, StateFlags flags) const {
        return in_state(element, current_, code, flags);
    }

    template <typename Code>
    [[nodiscard]] bool was(int element, Code code, StateFlags flags) const {
        return previous_ && in_state(element, *previous_, code, flags);
    }

    /// The flags are those of the present state.
    template <typename Code>
    [[nodiscard]] bool went(int element, Code from, Code to, StateFlags flags) const {
        return was(element, from, StateFlags::kAny) && is(element, to, flags);
    }

    template <typename Code>
    [[nodiscard]] Term are(Quantifier quantifier, Code code, StateFlags flags) const {
        return in_state(quantifier, current_, code, flags);
    }

    template <typename Code>
    [[nodiscard]] Term were(Quantifier quantifier, Code code, StateFlags flags) const {
        return previous_ ? in_state(quantifier, *previous_, code, flags) : Term{};
    }

    /// An element counts with the lesser quality of its two states.
    template <typename Code>
    [[nodiscard]] Term go(Quantifier quantifier, Code from, Code to, StateFlags flags) const {
        if (!previous_) return {};
        StateIndex const previous = *previous_;
        return count<Code>(quantifier, [&](int element) -> std::optional<float> {
            auto const& states = elements<Code>()[element]->states;
            if (states[previous].state_code != from || !is(element, to, flags)) return std::nullopt;
            return std::min(states[previous].quality_figure, states[current_].quality_figure);
        });
    }

private:
    template <typename Code>
    [[nodiscard]] auto const& elements() const {
        if constexpr (std::is_same_v<Code, FeederStateCode>) {
            return substation_.feeders;
        } else {
            return substation_.busbars;
        }
    }

    template <typename Code>
    [[nodiscard]] bool in_state(int element, StateIndex at, Code code, StateFlags flags) const {
        auto const& state = elements<Code>()[element]->states[at];
        return state.state_code == code && has_any(state.state_flags, flags);
    }

    template <typename Code>
    [[nodiscard]] Term in_state(Quantifier quantifier, StateIndex at, Code code, StateFlags flags) const {
        return count<Code>(quantifier, [&](int element) -> std::optional<float> {
            if (!in_state(element, at, code, flags)) return std::nullopt;
            return elements<Code>()[element]->states[at].quality_figure;
        });
    }

    /// `quality_of` gives nothing for an element that does not count.
    template <typename Code, typename QualityOf>
    [[nodiscard]] Term count(Quantifier quantifier, QualityOf quality_of) const {
        Term term;
        float sum = 0;
        for (int element = 0; element < std::ssize(elements<Code>()); ++element) {
            auto const quality = quality_of(element);
            if (!quality) continue;
            term.elements.push_back(element);
            sum += *quality;
        }
        std::size_t const found = term.elements.size();
        term.truth = subst_quantify(quantifier, found, elements<Code>().size(),
                                    found == 0 ? 0 : sum / static_cast<float>(found));
        return term;
    }

    EvaSubstation const& substation_;
    std::optional<StateIndex> previous_;
    StateIndex current_;
};

}  // namespace qxeva
