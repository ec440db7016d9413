#include "session/library.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "frame/text_pool.hpp"
#include "frame/translation.hpp"
#include "frame/version.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "session/host_results.hpp"
#include "session/status_codes.hpp"

namespace qxeva {
namespace {

constexpr std::size_t kLongestMachineName = 31;
constexpr std::size_t kErrorTextSize = 256;
constexpr std::int32_t kUsualDataSets = 3;
constexpr int kNoSessionNumber = -1;
constexpr std::string_view kOutOfMemoryText = "Out of memory";

int debug_level_of(std::uint32_t trace_flags) {
    if ((trace_flags & 8) != 0) return 4;
    if ((trace_flags & 4) != 0) return 3;
    if ((trace_flags & 2) != 0) return 2;
    return trace_flags != 0 ? 1 : 0;
}

char const* map_language_code(std::string_view code) {
    constexpr Keyword<char const*> kCodes[] = {{"GE", "DE"}, {"DE", "DE"}, {"DEU", "DE"}, {"FR", "FR"}, {"FRA", "FR"}};
    return find_keyword(kCodes, code).value_or("UK");
}

}  // namespace

// A host may exit with a session open. Statics end in reverse order, so those that a session needs begin first.
Library::Library() {
    msg_fatal_flag();
    textpool_get_message(kOk);
    transl_language();
}

Library::~Library() {
    if (session_) session_->forget_host();
}

Status Library::init(char const* machine_name, MessageCallback callback, InitOptions const* options) {
    if (state_ != LibraryState::kNotInitialised) return kAlreadyInitialised;
    InitOptions const given = options != nullptr ? *options : InitOptions{};
    host_ = {
        .machine_name = cut(machine_name != nullptr ? machine_name : "", kLongestMachineName),
        .callback = callback,
        .test_mode = given.testMode != 0,
        .debug_level = debug_level_of(given.traceFlags),
        .language = map_language_code(platform::field_text(given.language)),
        .directory = platform::host_directory(),
    };
    run_log_.runlog_set_path(platform::join_path(host_.directory, "DiaLog.txt"));
    run_log_.runlog_write(kNoSessionNumber, str_printf("%s initialized", kProductName));
    state_ = LibraryState::kInitialised;
    return kOk;
}

Status Library::start_session(std::int32_t number) { return open_session(number); }

Status Library::start_new_session(std::int32_t* number) {
    Status const status = open_session(std::nullopt);
    if (status == kOk && number != nullptr) *number = session_->GetSessionNumber();
    return status;
}

Status Library::open_session(std::optional<std::int32_t> number) {
    if (state_ == LibraryState::kNotInitialised) return kNotInitialised;
    if (state_ == LibraryState::kSessionOpen) return kSessionAlreadyOpen;
    drop_session();
    try {
        session_ = std::make_unique<QxSession>(host_, number);
    } catch (SessionRefused const& refusal) {
        return refusal.status;
    }
    state_ = LibraryState::kSessionOpen;
    return after_fatal_check(kOk);
}

Status Library::load_input_data(std::int32_t count, DataSetDescriptor const* data_sets) {
    if (state_ != LibraryState::kSessionOpen) return kCallOutOfOrder;
    if (count < 1 || data_sets == nullptr) return kNoDataSet;
    if (count > kUsualDataSets) {
        session_->ReportError("Loading data", QX_SEVERITY_ERROR, kTooManyDataSets,
                              "Client application provides too many data sets", "qx_load_input_data()");
    }
    for (auto const& data_set : std::span{data_sets, static_cast<std::size_t>(count)}) session_->LoadDataFile(data_set);
    return after_fatal_check(kOk);
}

Status Library::run_diagnostic() {
    if (state_ != LibraryState::kSessionOpen) return kCallOutOfOrder;
    state_ = LibraryState::kDiagnosticFailed;  // holds should an exception end the run
    PostedNumbers const posted;
    Status const status = session_->RunDiagnostic();
    // A step that posted its code with the cause has said it; the code alone once more would say it twice.
    if (status != kOk && !posted.said(status)) msg_number({status, {}});
    log_run(status);
    if (status == kOk) state_ = LibraryState::kDiagnosticDone;
    return after_fatal_check(status);
}

void Library::log_run(Status status) const {
    std::string line;
    if (status != kOk) {
        std::array<char, kErrorTextSize> text{};
        get_error_text(status, text.data());
        line = str_printf("Diagnostic ERROR %d: %s", status, text.data());
    } else {
        EvaResults const& results = session_->get_diagnostic_results();
        line =
            str_printf("Diagnostic: %s - %s (%s) %s", results.conclusion.c_str(), results.simplified_conclusion.c_str(),
                       results.time_text.c_str(), has_any(results.flags, FaultKind::kImportant) ? " Important!" : "");
    }
    run_log_.runlog_write(session_->GetSessionNumber(), line);
}

Status Library::get_diagnostic_results(DiagnosticResults* results) {
    if (results == nullptr) return kNoDiagnosis;
    *results = empty_results();
    if (state_ == LibraryState::kDiagnosticDone) {
        *results = results_of(*session_);
    } else if (!session_ || session_->IsTestMode()) {
        *results = simulated_results();
    } else {
        return kNoDiagnosis;
    }
    return after_fatal_check(kOk);
}

Status Library::produce_diagnostic_reports(char const* client_directory) {
    if (state_ != LibraryState::kDiagnosticDone) return kNoDiagnosis;
    state_ = LibraryState::kDiagnosticFailed;  // holds should an exception end a writer
    Status const status = session_->Reporting(client_directory != nullptr ? client_directory : "");
    if (status == kOk) state_ = LibraryState::kDiagnosticDone;
    return after_fatal_check(status);
}

Status Library::end_session() {
    if (!session_ || state_ == LibraryState::kFatal) return kCallOutOfOrder;
    drop_session();
    return kOk;
}

Status Library::quit() {
    if (state_ == LibraryState::kNotInitialised) return kNotInitialised;
    trace_text(state_ == LibraryState::kSessionOpen, "Auto-closing the active session upon qx_quit()\n");
    trace_text(state_ > LibraryState::kSessionOpen, "QX QUIT completed\n");  // while there still is a trace
    drop_session();
    state_ = LibraryState::kNotInitialised;
    run_log_.runlog_write(kNoSessionNumber, str_printf("%s terminated", kProductName));
    return kOk;
}

Status Library::get_error_text(Status code, char* text) const {
    if (state_ == LibraryState::kNotInitialised) return kNotInitialised;
    if (code == kOk || text == nullptr) return kOk;
    auto const write = [text](std::string_view words) {
        platform::copy_to_field({text, std::min(words.size() + 1, kErrorTextSize)}, words);
    };
    // Memory that has run out may not suffice to read the text pool, so these words come with the library as well.
    if (code == kOutOfMemory) write(kOutOfMemoryText);

    // A session holds the text pool. A code that came without one, such as that of a session that could not start,
    // is looked up in the pool of the host directory, which is freed again on every way out.
    struct BorrowedPool {
        bool borrowed;
        ~BorrowedPool() {
            if (borrowed) textpool_free();
        }
    } const pool{!session_};
    if (pool.borrowed) textpool_load(platform::join_path(host_.directory, kTextPoolFileName));
    auto const* const entry = textpool_get_message(code);
    if (entry != nullptr) write(entry->text.in(host_.language));
    return entry != nullptr || code == kOutOfMemory ? kOk : QX_UNKNOWN_CODE;
}

void Library::drop_session() {
    state_ = LibraryState::kInitialised;
    session_.reset();
}

/// Without a session the flag is a left-over of the last one.
Status Library::after_fatal_check(Status status) {
    if (session_ && msg_fatal_flag()) state_ = LibraryState::kFatal;
    return status;
}

}  // namespace qxeva
