// The boundary of every export, and how a failure travels to it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "kd_dat.h"

namespace kd_dat {

/// Ends the running export with one of the negative KD_... codes.
struct Failure {
    KdStatus code;
};

[[noreturn]] inline void fail(int code) { throw Failure{static_cast<KdStatus>(code)}; }

/// Passes the failure of another export on.
inline void check(int status) {
    if (status < 0) fail(status);
}

/// Refers to the steps of an export: a lambda that gives its result, or nothing for KD_OK.
class ExportBody {
public:
    template <class Body>
    ExportBody(Body const& body) : body_{&body}, run_{run<Body>} {}

    std::int32_t operator()() const { return run_(body_); }

private:
    template <class Body>
    static std::int32_t run(void const* erased) {
        Body const& body = *static_cast<Body const*>(erased);
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            return KD_OK;
        } else {
            return body();
        }
    }

    void const* body_;
    std::int32_t (*run_)(void const*);
};

/// The arguments that must not be null.
using Required = std::initializer_list<void const*>;

/// Runs the body unless an argument is missing (KD_WRONG_PARAMETER), and turns whatever it throws into a code.
std::int32_t guarded_wide(Required arguments, ExportBody body) noexcept;

inline KdStatus guarded(Required arguments, ExportBody body) noexcept {
    return static_cast<KdStatus>(guarded_wide(arguments, body));
}

/// For the exports whose results are never negative: every failure is 0.
inline std::int16_t guarded_or_zero(Required arguments, ExportBody body) noexcept {
    KdStatus const result = guarded(arguments, body);
    return result < 0 ? KdStatus{0} : result;
}

/// Counts the calls that the host has made. Exports that call each other share one number.
std::uint64_t host_call_number();

}  // namespace kd_dat
