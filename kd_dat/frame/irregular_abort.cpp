#include "kd_dat/frame/irregular_abort.hpp"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "kd_dat/frame/info_window.hpp"
#include "kd_dat/frame/module_state.hpp"
#include "kd_dat/frame/server_start.hpp"
#include "kd_dat/frame/settings.hpp"
#include "kd_dat/frame/trace.hpp"
#include "kd_dat/stand_ins/process_queries.hpp"
#include "platform/files.hpp"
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

platform::ProcessRoll& client_roll() {
    if (!module_state.clients)
        module_state.clients = std::make_unique<platform::ProcessRoll>(beside_settings("KADEL.lck"));
    return *module_state.clients;
}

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

int recover(bool always_repair) {
    write_setting(kForeignCounter, 0);
    int result = KD_OK;
    if (GetQBVersion() == 3) {
        platform::remove_file(in_schema_directory("sysndxs.qcx"));
    } else if (always_repair || configuration_program_runs()) {
        setInfoDialogText(LanguageText::kRestoring);
        result = checkAndRepairDatabase();
    }
    write_setting("IrregularAborts", std::clamp(int_setting("IrregularAborts", 0), 0, kMaxShortId - 1) + 1);
    return result;
}

int count_in(bool always_repair) {
    int const external = stored_client_count();
    trace_line("CheckIrregularAbort, ConnectCounterExternal: %d, ConnectCounterLocal: %d", external,
               module_state.local_client_count);
    storeConnectCounter(external + 1);

    int const others = external > 0 ? count_other_clients() : 0;
    trace_line("Nr Of 32Bit Applications: %d", others);
    module_state.local_client_count = others + 1;
    storeConnectCounter(module_state.local_client_count);
    if (others > 0) return KD_OK;

    bool const foreign_counted = int_setting(kForeignCounter, 0) != 0;
    bool const foreign_running = foreign_counted && other_program_runs();
    if (external > 0) return foreign_running ? KD_DATABASE_IN_USE : recover(always_repair);
    return foreign_counted && !foreign_running ? recover(always_repair) : KD_OK;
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
    // One client at a time counts itself in or out, so that two never both take themselves for the first.
    std::scoped_lock const turn{client_roll()};
    int const result = count_in(always_repair);
    if (result == KD_OK) client_roll().enter();
    return result;
}

void decrementConnectCounter() {
    std::scoped_lock const turn{client_roll()};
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
