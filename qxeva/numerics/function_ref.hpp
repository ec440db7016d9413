/*
 * Refers to a callable by its address and a small function that restores its type, so that a call
 * costs one indirect jump more.
 */
#pragma once

#include <type_traits>

namespace qxeva {

template <class Signature>
class FunctionRef;

/// A parameter that takes any callable without copying it or allocating. It must not outlive the callable.
template <class Result, class... Arguments>
class FunctionRef<Result(Arguments...)> {
public:
    FunctionRef(Result (*function)(Arguments...))
        : target_{.function = function}, call_{[](Target target, Arguments... arguments) {
              return target.function(arguments...);
          }} {}

    // Function pointers are not class types and take the constructor above.
    template <class Callable>
    requires std::is_class_v<Callable> && std::is_invocable_r_v<Result, Callable const&, Arguments...> FunctionRef(
        Callable const& callable)
        : target_{.object = &callable}, call_{[](Target target, Arguments... arguments) -> Result {
              return (*static_cast<Callable const*>(target.object))(arguments...);
          }} {}

    Result operator()(Arguments... arguments) const { return call_(target_, arguments...); }

private:
    // The constructor that sets a member also picks the matching `call_`, so only the member last
    // written is read.
    union Target {
        void const* object;
        Result (*function)(Arguments...);
    };

    Target target_;
    Result (*call_)(Target, Arguments...);
};

}  // namespace qxeva
