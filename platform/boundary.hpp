// What stands between a host and the C++ of a library.
#pragma once

#include <clocale>
#include <exception>
#include <new>

namespace platform {

/// Selects the C locale for the calling thread while it lives.
class CLocale {
public:
    CLocale();
    ~CLocale();
    CLocale(CLocale const&) = delete;
    CLocale& operator=(CLocale const&) = delete;

private:
    locale_t previous_;
};

/// Tells the user of an exception that reached the boundary. It allocates nothing.
void notify_of_exception(char const* what) noexcept;

/// Runs the body of an export in the C locale, and gives one of the two codes in place of an exception.
template <class Result, class Body>
Result guarded(Result out_of_memory, Result internal_error, Body&& body) noexcept {
    try {
        CLocale const locale;
        return body();
    } catch (std::bad_alloc const&) {
        return out_of_memory;
    } catch (std::exception const& error) {
        notify_of_exception(error.what());
    } catch (...) {
        notify_of_exception("unknown exception");
    }
    return internal_error;
}

}  // namespace platform
