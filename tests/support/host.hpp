// A host for tests that go through the exports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <qxeva.h>

#include "support/files.hpp"
#include "support/message_log.hpp"

namespace qxeva::test {

/// The demo's event: L1 to earth through 3.91 Ohm, 18.084 km from station A on a line of 100 km.
std::string demo_description();
std::vector<std::string> demo_records();

/// A text of one table of the demo's description, and the text that takes its place.
struct TableChange {
    std::string table;  ///< Such as "devices.txt".
    std::string from;
    std::string to;
};

/// A copy of the description in the source folder, such as "tests/psd_io/radial", in `directory`, with each change
/// made where its text first occurs; the path of its batch file.
std::string changed_description(TempDirectory const& directory, std::string_view folder,
                                std::vector<TableChange> const& changes);
/// The same of the demo's description.
std::string changed_demo_description(TempDirectory const& directory, std::vector<TableChange> const& changes);

/// DiagnosticResults as a value.
struct Diagnosis {
    Status status = kOk;  ///< of the first call that failed
    bool valid = false;
    std::string conclusion;
    std::string summary;
    std::uint32_t phases = 0;
    float distance = 0;
    float uncertainty = 0;
    float resistance = 0;
    std::optional<std::string> report_copy;
    std::string record_uids;
    std::string distance_from;  ///< the station that `distance` counts from, which the notes name first
    std::string notes;          ///< the other notes; empty when there are none

    bool operator==(Diagnosis const&) const = default;
};

/// A temporary host directory with the support files as they are shipped, and the library initialised on it. There is
/// one at a time, and no MessageLog beside it.
class Host {
public:
    explicit Host(std::string_view language = "UK", bool test_mode = false);
    ~Host();
    Host(Host const&) = delete;
    Host& operator=(Host const&) = delete;

    /// Sets a key of "Diagnose.ini" for the sessions to come.
    void set(std::string_view section, std::string_view key, std::string_view value) const;
    void describe(std::string_view batch_file) const { set("Psd", "BatchFileName", batch_file); }

    /// The folder of the HTML report's styles and images, where an installation has it.
    void install_report_styles() const;

    /// A whole session on COMTRADE records, reports included. Its messages replace those of the session before.
    Diagnosis diagnose(std::vector<std::string> const& records, std::int32_t session = 1);

    /// Single steps of a session. Each record's UID is its file name.
    static Status load(std::vector<std::string> const& records, std::uint32_t file_type = QX_FILE_COMTRADE);
    static Diagnosis results();

    /// A file in the output directory of session 1, such as "Qx000001.txt".
    [[nodiscard]] std::string output(std::string_view name) const;

    TempDirectory home;
    Messages messages;
    std::vector<SessionMessage> traces_and_progress;
};

}  // namespace qxeva::test
