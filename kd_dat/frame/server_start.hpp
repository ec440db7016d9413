// Reaching the SQL server, and starting its program when it does not answer.
#pragma once

#include <string_view>

namespace kd_dat {

inline constexpr std::string_view kServerWindow = "Quadbase-SQL Server (QBWIN32)";
inline constexpr std::string_view kClientMonitorWindow = "Quadbase-SQL Client Monitor";

// The operations of adminServer.
inline constexpr int kAttach = 1;
inline constexpr int kCreateTask = 2;
inline constexpr int kEndUse = 3;

/// KD_OK, KD_SERVER_NOT_STARTED, or KD_SQL_ERROR when the program has started but does not answer in time.
int StartQBServer();

void waitWithMessageLoop(int milliseconds);

}  // namespace kd_dat
