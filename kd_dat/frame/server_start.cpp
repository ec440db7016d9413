#include "kd_dat/frame/server_start.hpp"

#include "kd_dat/frame/info_window.hpp"
#include "kd_dat/frame/module_state.hpp"
#include "kd_dat/frame/settings.hpp"
#include "kd_dat/frame/trace.hpp"
#include "platform/clock.hpp"
#include "platform/strings.hpp"

namespace kd_dat {
namespace {

constexpr char const* kServerProgram = "QBSRV32.EXE";
constexpr std::size_t kLongestDescriptor = 79;
constexpr int kRetryPeriodMs = 500;
constexpr int kWaitLimitMs = 5000;
/// When the whole installation starts by itself, the machine is busy with much else.
constexpr int kAutomationWaitLimitMs = 24 * kWaitLimitMs;

bool IsStartAutomationActive() {
    bool const active = settings().get_int(kProductSection, "StartAutomation", 0) == 1;
    trace_line("IsStartAutomationActive=%d", active ? 1 : 0);
    return active;
}

bool start_server_program() {
    trace_line("Server not running, try to start server QBSRV32.EXE");
    if (platform::start_program(kServerProgram)) return true;
    trace_line("Second Attempt with WinExec");
    return platform::start_program(kServerProgram);
}

bool wait_for_server(std::string const& descriptor) {
    trace_line("Server startet, wait %d Seconds until server is ready", kRetryPeriodMs);
    int const limit = IsStartAutomationActive() ? kAutomationWaitLimitMs : kWaitLimitMs;
    for (int waited = 0; waited < limit; waited += kRetryPeriodMs) {
        waitWithMessageLoop(kRetryPeriodMs);
        trace_line("Waiting time of %d Seconds over", kRetryPeriodMs);
        trace_line("Repeat connect attempt to server");
        if (DqConnectServer(descriptor, module_state.server) >= 0) return true;
    }
    return false;
}

void hideServerWindow() {
    if (auto* const window = platform::Window::find(kServerWindow)) window->hide();
}

int create_task() {
    if (StartQBServer() < 0) return KD_SQL_ERROR;
    TaskHandle task = 0;
    SqlStatus const status = DqCreateTaskEx(module_state.server, task);
    return status != kSqlOk ? status : DqSetDefaultTask(task);
}

}  // namespace

void waitWithMessageLoop(int milliseconds) {
    trace_line("Create Waitng window");
    platform::Window window{"Sample"};
    trace_line("Show Waitng window");
    trace_line("Set Timer to %dMSec", milliseconds);
    platform::sleep_ms(milliseconds);
    trace_line("Timer Message received");
    trace_line("Kill Timer");
    trace_line("Destroy Window");
    window.close();
    trace_line("Waiting finished");
}

int StartQBServer() {
    trace_line("StartQBServer: Server window %s",
               platform::Window::find(kServerWindow) != nullptr ? "found" : "doesn't exist");
    std::string const descriptor =
        platform::cut(published_setting("ServerDescriptorName", "defaultServer"), kLongestDescriptor);
    DqSetSchemaDirectory(schema_directory());
    SqlStatus const status = DqConnectServer(descriptor, module_state.server);
    if (status >= 0) return KD_OK;

    trace_line("Server-connect failed, Error Code: %d", status);
    showInfoDialog();
    if (!start_server_program()) return KD_SERVER_NOT_STARTED;
    if (!wait_for_server(descriptor)) return KD_SQL_ERROR;
    hideServerWindow();
    return KD_OK;
}

}  // namespace kd_dat

using namespace kd_dat;

KdStatus adminServer(int16_t operation, int16_t /*unused*/) {
    return guarded({}, [&] {
        trace_line("Funktion adminServer.");
        if (operation == kEndUse) DqExit();
        return operation == kCreateTask ? create_task() : KD_OK;
    });
}
