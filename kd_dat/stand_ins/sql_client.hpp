#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kd_dat/stand_ins/sql_types.hpp"

/// The SQL client: the module's only way to its database, which is one SQLite file for each schema.
///
/// A process has one task, and every statement runs on it. Besides SQLite's SQL the client knows the commands of
/// sql_commands.hpp. Transactions are implicit: the first write begins one, COMMIT or ROLLBACK ends it.
namespace kd_dat {

inline constexpr int kSqlClientMajorVersion = 4;

using ServerHandle = std::uint32_t;
using TaskHandle = std::uint32_t;
using CursorHandle = std::uint32_t;

/// Tells the client where the schemas' files are.
void DqSetSchemaDirectory(std::string directory);
/// How long a read transaction may keep its snapshot, for the schemas connected from now on. Zero for no limit.
void DqSetLongestReadTransaction(std::chrono::milliseconds longest);
/// No program has to run: the server answers to any name as soon as the schema directory exists.
SqlStatus DqConnectServer(std::string_view descriptor_name, ServerHandle& server);
/// Replaces the task that there was, and rolls back its open transaction.
SqlStatus DqCreateTaskEx(ServerHandle server, TaskHandle& task);
SqlStatus DqSetDefaultTask(TaskHandle task);
SqlStatus DqExit();

/// Appends a piece to the pending statement, which a DqSend without text runs.
SqlStatus DqCmd(std::string_view piece);
/// Runs a statement or, with `cursor`, opens a cursor on it.
SqlStatus DqSend(std::string_view text, InputList inputs = {}, CursorHandle* cursor = nullptr);
/// Runs a query and fetches its first row. Blobs need a cursor.
SqlStatus DqSendReceive(std::string_view text, InputList inputs, OutputList outputs);
bool DqIsAStreamHandle(CursorHandle cursor);
SqlStatus DqReceive(CursorHandle cursor, OutputList outputs);
SqlStatus DqCancel(CursorHandle cursor);
/// Records that a cursor was used in the wrong state.
SqlStatus dqe_illcursor();

SqlStatus DqCreateBlob(BlobReference& blob);
SqlStatus DqWriteBlob(BlobReference const& blob, std::span<char const> bytes);
SqlStatus DqOpenBlobForRead(BlobReference const& blob);
/// Reads on from where the last read ended, until `bytes` is full or the blob is at its end.
SqlStatus DqReadBlob(BlobReference const& blob, std::span<char> bytes, std::size_t& count_read);
SqlStatus DqReadBlobSize(BlobReference const& blob, std::int32_t& size);
SqlStatus DqCloseBlob(BlobReference const& blob);

/// The rows that the task's statements have inserted, updated or deleted since its schema was connected; 0 without one.
std::int64_t DqRowsChanged();

/// The status of the last operation.
SqlStatus DqGetGlobal();
/// The text of the last error. It never holds a bound value.
std::string DqGetMessages();
/// Writes a line to the client monitor, which is the debugger output.
void DqDebugString(std::string_view tag, std::string_view line);

}  // namespace kd_dat
