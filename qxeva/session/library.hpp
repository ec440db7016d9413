#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <qxeva.h>

#include "frame/run_log.hpp"
#include "session/session.hpp"

namespace qxeva {

enum class LibraryState {
    kNotInitialised = 0,
    kInitialised = 1,
    kSessionOpen = 2,
    kDiagnosticDone = 3,
    kDiagnosticFailed = 4,
    kFatal = 5,
};

/// The state machine behind the exports, which include/qxeva.h documents. From kSessionOpen on there is a session.
class Library {
public:
    Library();
    ~Library();
    Library(Library const&) = delete;
    Library& operator=(Library const&) = delete;

    Status init(char const* machine_name, MessageCallback callback, InitOptions const* options);
    Status start_session(std::int32_t number);
    Status start_new_session(std::int32_t* number);
    Status load_input_data(std::int32_t count, DataSetDescriptor const* data_sets);
    Status run_diagnostic();
    Status get_diagnostic_results(DiagnosticResults* results);
    Status produce_diagnostic_reports(char const* client_directory);
    Status end_session();
    Status quit();
    Status get_error_text(Status code, char* text) const;

private:
    /// Without a number, the session takes a new one.
    Status open_session(std::optional<std::int32_t> number);
    void drop_session();
    void log_run(Status status) const;
    /// Enters kFatal when a fatal error has been posted, and hands the call's own result on.
    Status after_fatal_check(Status status);

    LibraryState state_ = LibraryState::kNotInitialised;
    HostSettings host_;
    RunLog run_log_;
    std::unique_ptr<QxSession> session_;
};

}  // namespace qxeva
