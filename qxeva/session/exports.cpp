// The C interface: each function passes the one guard and calls the library's state machine.
#include <qxeva.h>

#include "frame/locked_reads.hpp"
#include "platform/boundary.hpp"
#include "session/library.hpp"
#include "session/status_codes.hpp"

namespace {

using qxeva::Library;

// guarded() hands the library's codes to the host without converting them, so each public constant
// has to equal its internal twin. A code renumbered on one side only stops the build here instead
// of reaching the host with another meaning.
static_assert(QX_OUT_OF_MEMORY == qxeva::kOutOfMemory && QX_INTERNAL_ERROR == qxeva::kInternalError);
static_assert(QX_NOT_INITIALISED == qxeva::kNotInitialised && QX_ALREADY_INITIALISED == qxeva::kAlreadyInitialised);
static_assert(QX_WRONG_STATE == qxeva::kCallOutOfOrder && QX_SESSION_OPEN == qxeva::kSessionAlreadyOpen);
static_assert(QX_NO_RESULT == qxeva::kNoDiagnosis && QX_NO_DATA_SET == qxeva::kNoDataSet);
static_assert(QX_TOO_MANY_DATA_SETS == qxeva::kTooManyDataSets);
static_assert(QX_SESSION_HELD == qxeva::kSessionNumberHeld && QX_BAD_SESSION_NUMBER == qxeva::kSessionNumberUnusable);
static_assert(QX_HOME_BUSY == qxeva::kHomeBusy && QX_HOME_NOT_WRITABLE == qxeva::kHomeNotWritable &&
              QX_SESSION_NOTE_UNREADABLE == qxeva::kSessionNoteUnreadable);

// Set by exclusive() for the length of the outer call, and read by a call that the host makes from
// inside its callback.
bool call_in_progress = false;

// Built on first use. As guarded() calls this inside its lambda, an exception from the constructor
// is handled like one from the operation itself.
Library& library() {
    static Library instance;
    return instance;
}

// The host may be C code, through which no C++ exception may pass. Both codes are handed down as
// the results for a failed call; with noexcept, an exception that still got out would end the
// process.
template <class Operation, class... Arguments>
std::int32_t guarded(Operation operation, Arguments... arguments) noexcept {
    return platform::guarded(qxeva::kOutOfMemory, qxeva::kInternalError,
                             [&] { return (library().*operation)(arguments...); });
}

/// A call from the host's callback is refused: it would change the session under the call that is running.
template <class Operation, class... Arguments>
std::int32_t exclusive(Operation operation, Arguments... arguments) noexcept {
    // For example, qx_end_session() called from the callback during qx_run_diagnostic() returns
    // kCallOutOfOrder, and the session that is still running is not destroyed.
    if (call_in_progress) return qxeva::kCallOutOfOrder;
    call_in_progress = true;
    qxeva::renew_lock_waits();
    std::int32_t const status = guarded(operation, arguments...);
    // Reached after a failed operation too, since guarded() returns a status and never throws.
    // Otherwise every later call would be refused.
    call_in_progress = false;
    return status;
}

}  // namespace

int32_t qx_init(char const* machine_name, MessageCallback callback, InitOptions const* options) {
    return exclusive(&Library::init, machine_name, callback, options);
}

int32_t qx_start_session(int32_t session_number) { return exclusive(&Library::start_session, session_number); }

int32_t qx_start_new_session(int32_t* session_number) { return exclusive(&Library::start_new_session, session_number); }

int32_t qx_load_input_data(int32_t count, DataSetDescriptor const* data_sets) {
    return exclusive(&Library::load_input_data, count, data_sets);
}

int32_t qx_run_diagnostic() { return exclusive(&Library::run_diagnostic); }

int32_t qx_get_diagnostic_results(DiagnosticResults* results) {
    return exclusive(&Library::get_diagnostic_results, results);
}

int32_t qx_produce_diagnostic_reports(char const* client_directory) {
    return exclusive(&Library::produce_diagnostic_reports, client_directory);
}

int32_t qx_end_session() { return exclusive(&Library::end_session); }

int32_t qx_quit() { return exclusive(&Library::quit); }

// Not exclusive, so a callback can turn the code of a message into words while another call runs.
// The operation is const and leaves the library's state as it is. It writes at most 256
// characters, the terminator included, so the host's buffer needs that much room.
int32_t qx_get_error_text(int32_t code, char* text) { return guarded(&Library::get_error_text, code, text); }
