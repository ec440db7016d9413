#pragma once

#include <string_view>

#include "kd_dat/stand_ins/sql_task.hpp"

namespace kd_dat {

/// Runs `text` if it is one of the client's commands, and says whether it was. Letter case counts.
///
///     CONNECT SCHEMA name [FOR CHECK]     opens the schema's file
///     DISCONNECT                          rolls back and closes it
///     SET TRANSACTION read ONLY|write, ISOLATION LEVEL n
///     LOCK                                takes the write lock ahead of a read that a write will rely on
///     COMMIT, ROLLBACK                    succeed also when no transaction is open
///     CHECK segment FOR name ...          fails only while another process has the whole file locked
///     CHECK device, CHECK TABLE t ...     the integrity of the file, or of one table and its indexes
///     REPAIR device, REPAIR TABLE t ...   rebuilds the indexes and checks again
///     PACK t                              gives the file's free pages back to the disk
bool run_command(SqlTask& task, std::string_view text);

}  // namespace kd_dat
