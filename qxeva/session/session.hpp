#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <qxeva.h>

#include "frame/configuration.hpp"
#include "frame/messages.hpp"
#include "frame/options.hpp"
#include "monitoring/monitor_events.hpp"
#include "preproc/preprocessed.hpp"
#include "preproc/programmable_message.hpp"
#include "reports/report_context.hpp"
#include "session/session_numbers.hpp"

namespace qxeva {

/// What qx_init learns of the host, and every session starts from.
struct HostSettings {
    std::string machine_name;
    MessageCallback callback = nullptr;
    bool test_mode = false;
    int debug_level = 0;
    std::string language;  ///< "UK", "DE" or "FR"
    std::string directory;
};

/// Why a session was not started, when it has been told to the host.
struct SessionRefused {
    Status status;
};

/// One analysis, from the records to the reports. It owns all that the analysis builds, and has the process-wide
/// message layer, text pool and translation for itself, so there is one at a time.
class QxSession {
public:
    /// What goes wrong is sent to the host, and the session goes on with what it has. Only its number can stop it: one
    /// that another session holds in the report root, that its names cannot hold whole, or that cannot be held there
    /// is sent too, and SessionRefused thrown. Without a number the session takes one that no session holds and,
    /// while there are such, whose reports are not there.
    QxSession(HostSettings const& host, std::optional<std::int32_t> number);
    ~QxSession();
    QxSession(QxSession const&) = delete;
    QxSession& operator=(QxSession const&) = delete;

    [[nodiscard]] std::int32_t GetSessionNumber() const { return facts_.number; }
    [[nodiscard]] bool IsTestMode() const { return facts_.test_mode; }
    [[nodiscard]] std::string const& GetTextReportPath() const { return report_files_.text.path; }
    [[nodiscard]] std::string const& GetXmlReportPath() const { return report_files_.xml.path; }
    [[nodiscard]] std::string const& client_directory() const { return client_directory_; }
    [[nodiscard]] RecordQueue const& queue() const { return queue_; }

    /// Queues one record. A refusal is posted.
    void LoadDataFile(DataSetDescriptor const& data_set);
    /// Once in a session. The first step that fails ends the run with its code.
    Status RunDiagnostic();
    [[nodiscard]] EvaResults const& get_diagnostic_results() const;
    Status Reporting(std::string_view client_directory);

    // These go straight to the host, so they work before the message layer is set up and after it is closed.
    void SendToClient(SessionMessage& record) const;
    void ReportError(std::string_view context, std::uint32_t severity, Status code, std::string_view text,
                     std::string_view detail, SourceLocation where = SourceLocation::here()) const;
    void ReportMessage(std::uint32_t severity, Status code, std::string_view text, std::string_view detail) const;
    void Trace(std::string_view text) const;
    void SendTrace(std::uint32_t severity, std::string_view text) const;
    void Progress(std::string_view text) const;

    /// For a host that is exiting, and may be gone in part.
    void forget_host() { callback_ = nullptr; }

private:
    /// Gives the process-wide layers back, also when the constructor is left by an exception.
    struct FrameLease {
        ~FrameLease() { release(); }
        static void release();
    };

    struct SupportFiles {
        std::string text_pool;
        std::string configuration;
        std::string programmable_messages;
        std::string whitening_filters;
        std::string model_signals;
    };

    /// A step's result, with the line for the trace should it have failed.
    struct Outcome {
        Status status = kOk;
        char const* failure = "";
    };

    // Beginning and end: session.cpp
    void check_number(std::optional<std::int32_t> number) const;
    [[noreturn]] void refuse(Status code, std::string const& detail) const;
    void warn(Status code, std::string const& detail) const;
    [[nodiscard]] std::tm start_date() const;
    void remove_leftovers();
    [[nodiscard]] std::string MakeAbsolutePath(std::string_view path) const;
    /// Of support_files_, those that a session lacks at its start.
    using MissingFiles = std::vector<std::string const*>;
    [[nodiscard]] MissingFiles report_missing_support_files() const;
    void load_texts_and_settings(MissingFiles const& missing);
    void choose_debug_level();
    void create_output_directories(std::optional<std::int32_t> number);
    [[nodiscard]] std::string log_file_path(LookedUpKey key, char const* suffix, char const* announcement) const;
    void create_log_file(std::string& path, char const* failure) const;
    void start_message_layer();
    void register_tmp_file(std::string const& path);
    void release_analysis();
    void terminate();

    // Messages: host_messages.cpp
    void session_message_hook(SessionMessage& record) const;
    void send_text(std::uint32_t kind, std::uint32_t severity, std::string_view text) const;

    // The run: diagnostic_run.cpp
    Status LoadPowerSystemDescription();
    Status read_description();
    Outcome run_steps();
    [[nodiscard]] Outcome check_queue() const;
    Outcome prepare_description();
    Outcome prepare_signals();
    Outcome preprocess(std::span<ProgrammableMessage const> definitions);
    Outcome analyse();
    [[nodiscard]] AnalysisContext analysis_context() { return {psd_, options_, configuration_, preprocessed_}; }

    // The reports: reporting.cpp
    Status write_reports();

    /// Released last, when nothing of the session is left to be done in its folders.
    SessionNumber number_;
    FrameLease frame_;
    MessageCallback callback_;
    SessionFacts facts_;
    double processor_seconds_at_start_;
    SupportFiles support_files_;
    Configuration configuration_;
    Options options_;

    // In the order in which they are built; each may refer to those before it.
    Psd psd_;
    RecordQueue queue_;
    /// The data sets that the queue refused, in the order given.
    std::vector<LeftOutRecord> refused_records_;
    std::vector<std::string> temporary_files_;
    Preprocessed preprocessed_;
    EvaElements elements_;
    MessageList monitoring_facts_;
    MonitorEventList monitor_events_;
    EvaResults results_;
    ReportFiles report_files_;
    std::string client_directory_;
    bool reporting_begun_ = false;
};

}  // namespace qxeva
