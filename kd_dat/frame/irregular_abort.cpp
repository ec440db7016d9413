#include "kd_dat/frame/irregular_abort.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kd_dat/frame/info_window.hpp"
#include "kd_dat/frame/module_state.hpp"
#include "kd_dat/frame/server_start.hpp"
#include "kd_dat/frame/settings.hpp"
#include "kd_dat/frame/trace.hpp"
#include "kd_dat/stand_ins/process_queries.hpp"
#include "platform/byte_locks.hpp"
#include "platform/files.hpp"
#include "platform/notices.hpp"
#include "platform/strings.hpp"

namespace kd_dat {
namespace {

constexpr std::string_view kClientCounter = "ConnectCounter32";
/// Raised by the installation's programs that do not use this module.
constexpr std::string_view kForeignCounter = "ConnectCounter";

constexpr int kMonitorCloseMs = 2000;
constexpr int kServerCloseMs = 5000;
constexpr int kSegmentRetryMs = 10000;
constexpr int kSegmentRetries = 362;
constexpr int kProgressDots = 30;

constexpr char const* kCheckedTables[] = {
    "_DEVICE_",        "ANALOG_CHANNEL", "CHANNEL_RECORDING", "DAU",       "EVENT",
    "MEASURED_VALUES", "MESSAGE_LIST",   "QUALITY_RECORDER",  "RECORDING", "TEXT"};

constexpr std::string_view kRollFile = "KADEL.lck";

platform::ProcessRoll& client_roll() {
    if (!module_state.clients)
        module_state.clients = std::make_unique<platform::ProcessRoll>(beside_settings(kRollFile));
    return *module_state.clients;
}

/// One client at a time counts itself in or out, so that two never both take themselves for the first. A turn lasts
/// a few reads and writes of the settings, so one that is not given within the bound belongs to a client that is
/// stopped or hangs, which is said with the file that it holds.
class ClientTurn {
public:
    explicit ClientTurn(std::string_view without_it) {
        platform::LockWait wait;
        taken_ = client_roll().take_turn(wait);
        if (taken_) return;
        platform::notify(platform::str_printf(
            "Error: another client has kept %s to itself for %s s, where the clients take turns to count "
            "themselves in and out: %.*s",
            beside_settings(kRollFile).c_str(), platform::seconds_of(wait.last_wait_ms()).c_str(),
            static_cast<int>(without_it.size()), without_it.data()));
    }
    ~ClientTurn() {
        if (taken_) client_roll().end_turn();
    }
    ClientTurn(ClientTurn const&) = delete;
    ClientTurn& operator=(ClientTurn const&) = delete;

    explicit operator bool() const { return taken_; }

private:
    bool taken_ = false;
};

/// A setting that lists program file names, separated by commas.
std::vector<std::string> programs(std::string_view key) {
    std::string const list = text_setting(key);
    std::vector<std::string> names;
    for (std::string_view const name : platform::tokens(list, ",")) names.emplace_back(platform::trim(name));
    return names;
}

/// The roll knows every connected client, so that none is taken for a crash because the list lacks its name.
int count_other_clients() {
    int listed = 0;
    for (std::string const& name : programs("ClientPrograms")) listed += GetNrOf32BitProcessesByExeName(name);
    return std::max(listed - 1, client_roll().count_others());
}

bool other_program_runs() { return std::ranges::any_of(programs("OtherPrograms"), FindProcessByExeName); }

/// An installation that names none leaves the check to no other program, so each client does it.
bool configuration_program_runs() {
    std::string const name = text_setting("ConfigurationProgram");
    return name.empty() || FindProcessByExeName(name);
}

void storeConnectCounter(int count) {
    trace_line("storeConnectCounter: %d", count);
    write_setting(kClientCounter, count);
}

int stored_client_count() { return std::min(int_setting(kClientCounter, 0), kMaxShortId - 1); }

enum class Finding { kRegular, kInUse, kIrregularEnd };

/// Whether the database is to be checked.
bool note_irregular_end(bool always_repair) {
    write_setting(kForeignCounter, 0);
    write_setting("IrregularAborts", std::clamp(int_setting("IrregularAborts", 0), 0, kMaxShortId - 1) + 1);
    if (GetQBVersion() != 3) return always_repair || configuration_program_runs();
    platform::remove_file(in_schema_directory("sysndxs.qcx"));
    return false;
}

Finding count_in() {
    int const external = stored_client_count();
    trace_line("CheckIrregularAbort, ConnectCounterExternal: %d, ConnectCounterLocal: %d", external,
               module_state.local_client_count);
    storeConnectCounter(external + 1);

    int const others = external > 0 ? count_other_clients() : 0;
    trace_line("Nr Of 32Bit Applications: %d", others);
    module_state.local_client_count = others + 1;
    storeConnectCounter(module_state.local_client_count);
    if (others > 0) return Finding::kRegular;

    bool const foreign_counted = int_setting(kForeignCounter, 0) != 0;
    bool const foreign_running = foreign_counted && other_program_runs();
    if (external > 0) return foreign_running ? Finding::kInUse : Finding::kIrregularEnd;
    return foreign_counted && !foreign_running ? Finding::kIrregularEnd : Finding::kRegular;
}

void close_server() {
    platform::Window* const server = platform::Window::find(kServerWindow);
    if (server == nullptr) return;
    if (auto* const monitor = platform::Window::find(kClientMonitorWindow)) monitor->close();
    waitWithMessageLoop(kMonitorCloseMs);
    server->close();
    waitWithMessageLoop(kServerCloseMs);
}

void wait_for_low_level_check(std::string const& schema) {
    trace_line("Check segment call");
    std::string const check_segment = "CHECK segment FOR " + schema + " CURRENT SIZE;";
    for (int round = 0; DqSend(check_segment) < 0 && round < kSegmentRetries; ++round) {
        waitWithMessageLoop(kSegmentRetryMs);
        setInfoDialogTextString(loadLanguageString(LanguageText::kLowLevelCheck) +
                                std::string(round % kProgressDots + 1, '.'));
    }
}

bool check_and_repair_device() {
    trace_line("Check device");
    if (DqSend("CHECK device;") >= 0) return true;
    trace_line("Check device delivered errors, call repair...");
    return DqSend("REPAIR device") >= 0;
}

bool CheckAndRepairTable(char const* table) {
    trace_line("Funktion CheckAndRepairTable. ");
    setInfoDialogTextString(loadLanguageString(LanguageText::kRestoring) + " " +
                            loadLanguageString(LanguageText::kTable) + ": " + table + "!");
    trace_line("Check table %s", table);
    if (DqSend(platform::str_printf("CHECK TABLE %s fast index blob;", table)) >= 0) return true;
    trace_line("Check table %s delivered errors, call repair...", table);
    SqlStatus const status = DqSend(platform::str_printf("REPAIR TABLE %s blob;", table));
    if (status < 0) trace_line("Check table %s cannot be repaired, Error %d!!!", table, status);
    return status >= 0;
}

}  // namespace

int CheckIrregularAbort(bool always_repair) {
    bool check = false;
    {
        ClientTurn const turn{"the database counts as in use"};
        if (!turn) return KD_DATABASE_IN_USE;
        Finding const finding = count_in();
        if (finding == Finding::kInUse) return KD_DATABASE_IN_USE;
        client_roll().enter();
        check = finding == Finding::kIrregularEnd && note_irregular_end(always_repair);
    }
    // The check may take minutes, and the roll counts this client already, so that the clients that connect meanwhile
    // neither wait for it nor take its count for another irregular end.
    if (!check) return KD_OK;
    setInfoDialogText(LanguageText::kRestoring);
    int const result = checkAndRepairDatabase();
    if (result < 0) client_roll().leave();
    return result;
}

void decrementConnectCounter() {
    if (!installation_is_named()) return;  // such a client was never counted in
    // A client that leaves is gone whether it has the turn or not, so it counts itself out all the same.
    ClientTurn const turn{"this client counts itself out without it"};
    module_state.local_client_count = std::max(int_setting(kClientCounter, 0), 1) - 1;
    storeConnectCounter(module_state.local_client_count);
    client_roll().leave();
}

int checkAndRepairDatabase() {
    showInfoDialog();
    close_server();
    StartQBServer();
    std::string const schema = schema_name();
    wait_for_low_level_check(schema);

    trace_line("connect to schema for check");
    DqSend("CONNECT SCHEMA " + schema + " FOR CHECK;");
    if (!check_and_repair_device()) return KD_REPAIR_FAILED;
    bool const whole = std::ranges::all_of(kCheckedTables, CheckAndRepairTable);
    trace_line("disconnect from schema");
    DqSend("DISCONNECT;");
    return whole ? KD_OK : KD_REPAIR_FAILED;
}

}  // namespace kd_dat
