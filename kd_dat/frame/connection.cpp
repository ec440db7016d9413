/*
 * Connects the module to its schema and disconnects it again. connect_db_ex refuses an unnamed
 * installation, looks for an earlier irregular end, calls adminServer, opens the schema and
 * accepts it only at the version it was built for. Failures travel as exceptions to the guard,
 * which turns them into a status. Connecting and disconnecting both forget the buffered rows
 * before they talk to the database, since those rows belong to one connection.
 */
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "kd_dat/frame/info_window.hpp"
#include "kd_dat/frame/irregular_abort.hpp"
#include "kd_dat/frame/module_state.hpp"
#include "kd_dat/frame/server_start.hpp"
#include "kd_dat/frame/settings.hpp"
#include "kd_dat/frame/statements.hpp"
#include "kd_dat/frame/trace.hpp"
#include "kd_dat/frame/transactions.hpp"

using namespace kd_dat;

namespace {

constexpr int kSchemaVersion = 4301;
constexpr int kMsPerSecond = 1000;

/// Gives the schema's version.
int open_schema(std::string const& schema) {
    int const longest_read_s = count_setting("LongestReadTransaction").value_or(0);
    // Widened before the multiplication: a setting of 3000000 s gives 3000000000 ms, more than a
    // 32-bit int holds.
    DqSetLongestReadTransaction(std::chrono::milliseconds{std::int64_t{longest_read_s} * kMsPerSecond});
    execute("CONNECT SCHEMA " + schema + ";");
    trace_line("Check segment call");
    send("CHECK segment FOR " + schema + " CURRENT SIZE;");
    send("SET TRANSACTION read write, ISOLATION LEVEL 1;");
    int const version = select_int("version", "global");
    trace_line("Schema version : %d", version);
    return version;
}

/// The monitor stays for someone who watches the server.
void hide_client_monitor() {
    auto const* const server = platform::Window::find(kServerWindow);
    auto* const monitor = platform::Window::find(kClientMonitorWindow);
    // A missing server window counts like a hidden one.
    if (monitor != nullptr && (server == nullptr || !server->is_visible())) monitor->hide();
}

}  // namespace

KdStatus connect_db() { return connect_db_ex(0); }

KdStatus connect_db_ex(int16_t flag) {
    return guarded({}, [&] {
        trace_line("Funktion connect_db.");
        if (!installation_is_named()) fail(KD_SQL_ERROR);
        std::string const schema = schema_name();
        InfoDialog const dialog{LanguageText::kConnecting};
        forget_buffered_rows();  // A connection that is still open loses its transaction.
        // The guard notes a refused store only while this is 0, so a code left from the last
        // connection would hide the first one of this connection.
        module_state.refused_store = 0;
        if (int const result = CheckIrregularAbort(flag != 0); result < 0) {
            adminServer(kEndUse, 0);
            fail(result);
        }
        adminServer(kCreateTask, flag);  // Its failure shows in the next step.
        int version = 0;
        try {
            version = open_schema(schema);
        } catch (...) {
            // A client that never connected cannot have ended irregularly, so the next one is told the cause itself.
            decrementConnectCounter();
            throw;
        }
        // Only an exact match passes; 4300 and 4302 both end here. The schema is already open, so
        // it is closed before the failure is reported.
        if (version != kSchemaVersion) {
            disconnect_db();
            fail(KD_WRONG_VERSION);
        }
        send("COMMIT;");
        hide_client_monitor();
    });
}

KdStatus disconnect_db() {
    return guarded_or_zero({}, [] {
        trace_line("Funktion disconnect_db.");
        forget_buffered_rows();
        send("DISCONNECT;");
        adminServer(kEndUse, 0);
        decrementConnectCounter();
    });
}
