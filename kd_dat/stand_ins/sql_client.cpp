/*
 * Carries out the client's calls on one process-wide Client, which holds the task, the pending
 * text and the last outcome. Most calls run inside recorded(), which turns a SqlFailure into a
 * status and a message. A plain statement is prepared, bound, stepped once and given back within
 * its call, whereas a cursor keeps its statement in the task until DqCancel or the end of the
 * connection. The usual order is connect the server, create the task, connect a schema by command,
 * then send statements.
 */
#include "kd_dat/stand_ins/sql_client.hpp"

#include <utility>

#include "kd_dat/stand_ins/sql_commands.hpp"
#include "kd_dat/stand_ins/sql_task.hpp"
#include "platform/files.hpp"
#include "platform/notices.hpp"

namespace kd_dat {
namespace {

constexpr ServerHandle kTheServer = 1;
constexpr TaskHandle kTheTask = 1;

struct Client {
    SqlTask task;
    bool server_reached = false;
    CursorHandle last_cursor = 0;
    std::string pending_text;
    SqlStatus last_status = kSqlOk;
    std::string last_message;
};

// The calls share this object without a lock, so they must not run on two threads at once.
Client client;

/// Runs one operation and keeps its status and its message for DqGetGlobal and DqGetMessages.
template <class Operation>
SqlStatus recorded(Operation const& operation) {
    try {
        // An operation without a result succeeds by returning; one that returns false reports
        // kSqlNoRow, which is no error. The last message survives later successes, so only the
        // status tells whether it is current. Exceptions other than SqlFailure pass through to the
        // caller.
        if constexpr (std::is_void_v<decltype(operation())>) {
            operation();
            client.last_status = kSqlOk;
        } else {
            client.last_status = operation() ? kSqlOk : kSqlNoRow;
        }
    } catch (SqlFailure const& failure) {
        client.last_status = failure.status;
        client.last_message = failure.what();
    }
    return client.last_status;
}

/// Drops the blobs that a statement has stored or fetched, however its run ends.
class BlobScope {
public:
    explicit BlobScope(PreparedStatement const& statement) : statement_{statement} {}
    BlobScope(BlobScope const&) = delete;
    BlobScope& operator=(BlobScope const&) = delete;
    ~BlobScope() { client.task.blobs.drop_those_of(statement_); }

private:
    PreparedStatement const& statement_;
};

/// Whether the statement changed or delivered a row.
bool run_once(std::string_view text, InputList inputs, OutputList outputs) {
    SqlSession& session = client.task.session();
    Statement const statement = session.prepare(text);
    // Declared after the statement and so destroyed before it: the blobs go while their owner is
    // still on loan to this run.
    BlobScope const scope{*statement};
    bind_inputs(*statement, inputs, client.task.blobs, Values::kStay);
    // The count is asked only after a write, because SQLite keeps the number of the last one. An
    // UPDATE that matches nothing thus ends as kSqlNoRow, as does a query without rows.
    if (!session.step(*statement)) return statement->writes && session.rows_changed() > 0;
    fetch_outputs(*statement, outputs, client.task.blobs);
    return true;
}

CursorHandle open_cursor(std::string_view text, InputList inputs) {
    Statement statement = client.task.session().prepare(text);
    // The first step happens in DqReceive, when the caller's inputs may be gone, so they are
    // copied.
    bind_inputs(*statement, inputs, client.task.blobs, Values::kGoAway);
    client.task.cursors.emplace(++client.last_cursor, std::move(statement));
    return client.last_cursor;
}

}  // namespace

void DqSetSchemaDirectory(std::string directory) { client.task.schema_directory = std::move(directory); }

void DqSetLongestReadTransaction(std::chrono::milliseconds longest) { client.task.longest_snapshot = longest; }

SqlStatus DqConnectServer(std::string_view /*descriptor_name*/, ServerHandle& server) {
    return recorded([&] {
        // Cleared first, so that a failed connection leaves a handle that DqCreateTaskEx refuses.
        server = 0;
        client.server_reached = platform::is_directory(client.task.schema_directory);
        if (!client.server_reached) {
            throw SqlFailure{kSqlNoServer, "the schema directory " + client.task.schema_directory + " does not exist"};
        }
        server = kTheServer;
    });
}

SqlStatus DqCreateTaskEx(ServerHandle server, TaskHandle& task) {
    return recorded([&] {
        if (server != kTheServer || !client.server_reached) throw SqlFailure{kSqlNoServer, "no server is connected"};
        client.task.disconnect();
        task = kTheTask;
    });
}

SqlStatus DqSetDefaultTask(TaskHandle task) {
    return recorded([&] {
        if (task != kTheTask) throw SqlFailure{kSqlMisuse, "the task handle names no task"};
    });
}

SqlStatus DqExit() {
    return recorded([] {
        client.task.disconnect();
        // A new task needs DqConnectServer again after this.
        client.server_reached = false;
        client.pending_text.clear();
    });
}

SqlStatus DqCmd(std::string_view piece) {
    // Pieces are joined as they are, so a blank between words must be part of one of them.
    return recorded([&] { client.pending_text += piece; });
}

SqlStatus DqSend(std::string_view text, InputList inputs, CursorHandle* cursor) {
    // The pending text is emptied before it runs, so a failed statement does not become the start
    // of the next. The local string keeps the text alive during the run; a call with its own text
    // leaves the pieces waiting.
    std::string const pending = text.empty() ? std::exchange(client.pending_text, {}) : std::string{};
    if (text.empty()) text = pending;
    if (cursor != nullptr) return recorded([&] { *cursor = open_cursor(text, inputs); });
    // The client's commands are tried first, since most are not SQL; one that ran counts as
    // kSqlOk. A cursor's text skips this and goes straight to SQLite.
    return recorded([&] { return run_command(client.task, text) || run_once(text, inputs, {}); });
}

SqlStatus DqSendReceive(std::string_view text, InputList inputs, OutputList outputs) {
    // Fetched blobs are dropped before run_once returns, which is why they need a cursor.
    return recorded([&] { return run_once(text, inputs, outputs); });
}

bool DqIsAStreamHandle(CursorHandle cursor) { return client.task.cursors.contains(cursor); }

SqlStatus DqReceive(CursorHandle cursor, OutputList outputs) {
    if (!DqIsAStreamHandle(cursor)) return dqe_illcursor();
    return recorded([&] {
        PreparedStatement& statement = *client.task.cursors.at(cursor);
        // Blobs of the previous row point into memory that the next step invalidates, so they go
        // first. On the first call this drops the bound inputs, which were copied when the cursor
        // opened.
        client.task.blobs.drop_those_of(statement);
        // At the end of the rows the status is kSqlNoRow, and the cursor stays open until
        // DqCancel.
        if (!client.task.session().step(statement)) return false;
        fetch_outputs(statement, outputs, client.task.blobs);
        return true;
    });
}

SqlStatus DqCancel(CursorHandle cursor) {
    if (!DqIsAStreamHandle(cursor)) return dqe_illcursor();
    return recorded([&] {
        // Taking the entry out keeps the statement alive until its blobs are dropped; it returns
        // to the session when the lambda ends.
        auto const closed = client.task.cursors.extract(cursor);
        client.task.blobs.drop_those_of(*closed.mapped());
    });
}

SqlStatus dqe_illcursor() {
    client.last_message = "the cursor is not open";
    return client.last_status = kSqlIllegalCursor;
}

SqlStatus DqCreateBlob(BlobReference& blob) {
    return recorded([&] { blob = client.task.blobs.add({}); });
}

SqlStatus DqWriteBlob(BlobReference const& blob, std::span<char const> bytes) {
    return recorded([&] { client.task.blobs.at(blob).written.append(bytes.data(), bytes.size()); });
}

SqlStatus DqOpenBlobForRead(BlobReference const& blob) {
    return recorded([&] { client.task.blobs.at(blob).read_position = 0; });
}

SqlStatus DqReadBlob(BlobReference const& blob, std::span<char> bytes, std::size_t& count_read) {
    return recorded([&] {
        StagedBlobs::Blob& staged = client.task.blobs.at(blob);
        // A blob of 10 bytes read through a buffer of 4 gives 4, 4, 2 and then 0. The end shows
        // only in the count, as the status remains kSqlOk.
        count_read = staged.bytes().copy(bytes.data(), bytes.size(), staged.read_position);
        staged.read_position += count_read;
    });
}

SqlStatus DqReadBlobSize(BlobReference const& blob, std::int32_t& size) {
    return recorded([&] { size = static_cast<std::int32_t>(client.task.blobs.at(blob).bytes().size()); });
}

SqlStatus DqCloseBlob(BlobReference const& blob) {
    // Closing only rewinds; the bytes stay until the owning statement drops them.
    return recorded([&] { client.task.blobs.at(blob).read_position = 0; });
}

std::int64_t DqRowsChanged() { return client.task.open_schema ? client.task.open_schema->rows_changed_in_all() : 0; }

// Not wrapped in recorded(), so asking for the status does not replace it.
SqlStatus DqGetGlobal() { return client.last_status; }

std::string DqGetMessages() { return client.last_message; }

void DqDebugString(std::string_view tag, std::string_view line) {
    platform::notify("[" + std::string{tag} + "] " + std::string{line});
}

}  // namespace kd_dat
