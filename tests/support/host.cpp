/*
 * Drives the library through its exported calls as a host program would, and turns what it hands
 * back into plain values. The callback gets only the message, so it finds its Host through a
 * file-level pointer, which is why there can be one Host at a time. A session runs in a fixed
 * order from start through load, run and reports to results; the first failure skips the steps
 * after it, but the session is ended all the same. The description helpers write edited tables
 * into a directory, and a Host is then pointed at the batch file they return.
 */
#include "support/host.hpp"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "platform/files.hpp"
#include "platform/ini_profile.hpp"
#include "platform/paths.hpp"
#include "platform/strings.hpp"

namespace qxeva::test {
namespace {

Host* current_host = nullptr;

std::int32_t receive(SessionMessage const* message) {
    (message->kind == QX_KIND_MESSAGE ? current_host->messages.all : current_host->traces_and_progress)
        .push_back(*message);
    return 0;
}

// Takes over a string that the library allocated: copies it, then releases it with free. Null
// stays distinct from an empty text, which is how a result without a report copy can be told from
// an empty one.
std::optional<std::string> take(char* text) {
    if (text == nullptr) return std::nullopt;
    std::string copy = text;
    std::free(text);
    return copy;
}

}  // namespace

std::string demo_description() { return source_path("examples/demo/description/load.txt"); }

std::vector<std::string> demo_records() {
    return {source_path("examples/demo/e01_A.cfg"), source_path("examples/demo/e01_B.cfg")};
}

std::string changed_description(TempDirectory const& directory, std::string_view folder,
                                std::vector<TableChange> const& changes) {
    for (auto const& file : std::filesystem::directory_iterator{source_path(folder)}) {
        std::string const name = file.path().filename().string();
        std::string table = contents(file.path().string());
        for (auto const& [changed, from, to] : changes) {
            // Changes apply in order, each to the text that the ones before it left. When `from`
            // does not occur, find gives npos and replace throws std::out_of_range, so a change
            // that no longer fits its table stops the test.
            if (changed == name) table.replace(table.find(from), from.size(), to);
        }
        directory.write("description/" + name, table);
    }
    return directory.path("description/load.txt");
}

std::string changed_demo_description(TempDirectory const& directory, std::vector<TableChange> const& changes) {
    return changed_description(directory, "examples/demo/description", changes);
}

Host::Host(std::string_view language, bool test_mode) {
    for (char const* name : {"Diagnose.ini", "TalvenTextPool.txt", "DiaPrMsg.txt", "DiaFilt.bin", "DiaSign.txt"}) {
        // A support file that cannot be read is left out, and the host directory then simply lacks
        // it.
        if (auto const bytes = platform::read_file(support_path(name))) home.write(name, *bytes);
    }
    ::setenv("QXEVA_HOME", home.path().c_str(), 1);
    InitOptions options{};
    options.testMode = test_mode ? 1 : 0;
    platform::copy_to_field(options.language, language);
    // A throw here means that ~Host never runs, so a library that another Host has initialised is
    // not quit, and current_host still points to that one.
    if (qx_init("test-bench", receive, &options) != kOk) throw std::logic_error{"the library is in use"};
    current_host = this;
}

Host::~Host() {
    // The pointer is cleared only afterwards, so a message sent during the shutdown still finds
    // its Host. The members outlive this body, so the home directory is there until the library
    // has quit.
    qx_quit();
    current_host = nullptr;
}

void Host::install_report_styles() const {
    if (!platform::make_directory(home.path("Output")) || !platform::make_directory(home.path("Output/HtmlCommon"))) {
        throw std::runtime_error{"cannot make the folder of the report's styles"};
    }
}

void Host::set(std::string_view section, std::string_view key, std::string_view value) const {
    if (!platform::IniProfile{home.path("Diagnose.ini")}.write(section, key, value)) {
        throw std::runtime_error{"cannot write the settings"};
    }
}

Diagnosis Host::diagnose(std::vector<std::string> const& records, std::int32_t session) {
    messages.all.clear();
    traces_and_progress.clear();
    Diagnosis diagnosis;
    // A reference into the result, so a step that fails leaves its status there beside the default
    // values. When all steps pass, the assignment from results() replaces the whole value, status
    // included.
    Status& status = diagnosis.status;
    status = qx_start_session(session);
    if (status == kOk) status = load(records);
    if (status == kOk) status = qx_run_diagnostic();
    if (status == kOk) status = qx_produce_diagnostic_reports(home.path().c_str());
    if (status == kOk) diagnosis = results();
    qx_end_session();
    return diagnosis;
}

Status Host::load(std::vector<std::string> const& records, std::uint32_t file_type) {
    for (auto const& record : records) {
        // The descriptor holds bare pointers into `uid` and `record`, so both have to live until
        // the load call returns.
        std::string const uid = platform::file_name(record);
        DataSetDescriptor data_set{};
        data_set.recordUid = uid.c_str();
        data_set.fileType = file_type;
        data_set.filePath = record.c_str();
        if (Status const status = qx_load_input_data(1, &data_set)) return status;
    }
    return kOk;
}

Diagnosis Host::results() {
    // Zeroed, so that a string the call does not fill in is null and take() passes over it.
    DiagnosticResults record{};
    Status const status = qx_get_diagnostic_results(&record);
    std::string notes = take(record.notes).value_or("");
    std::string distance_from;
    // The station is the rest of the first line after the prefix: prefix, "A", newline, "more"
    // gives distance_from "A" and notes "more". Without a newline `end` is npos; the length is
    // then still larger than any text, so substr takes all that is left and erase empties the
    // notes.
    if (notes.starts_with(QX_NOTE_DISTANCE_FROM)) {
        std::size_t const end = notes.find('\n');
        distance_from = notes.substr(std::strlen(QX_NOTE_DISTANCE_FROM), end - std::strlen(QX_NOTE_DISTANCE_FROM));
        notes.erase(0, end == std::string::npos ? end : end + 1);
    }
    return {
        .status = status,
        .valid = record.valid != 0,
        .conclusion = take(record.conclusion).value_or(""),
        .summary = take(record.simplifiedConclusion).value_or(""),
        .phases = record.phases,
        .distance = record.faultDistance,
        .uncertainty = record.faultDistanceUncertainty,
        .resistance = record.faultResistance,
        .report_copy = take(record.textReportCopy),
        .record_uids = take(record.recordUids).value_or(""),
        .distance_from = std::move(distance_from),
        .notes = std::move(notes),
    };
}

std::string Host::output(std::string_view name) const {
    return platform::join_path(home.path("Output/Rep00001"), name);
}

}  // namespace qxeva::test
