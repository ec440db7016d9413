#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "kd_dat/stand_ins/host_variables.hpp"
#include "kd_dat/stand_ins/sql_client.hpp"
#include "kd_dat/stand_ins/sql_session.hpp"

namespace kd_dat {

/// What statements run on: at most one open schema, with its cursors and blobs.
struct SqlTask {
    std::string schema_directory;
    std::chrono::milliseconds longest_snapshot{0};
    std::optional<SqlSession> open_schema;
    std::map<CursorHandle, Statement> cursors;  // after the session, so that they end before it
    StagedBlobs blobs;

    SqlSession& session() {
        if (!open_schema) throw SqlFailure{kSqlNoSchema, "no schema is connected"};
        return *open_schema;
    }

    void disconnect() {
        blobs = {};
        cursors.clear();
        open_schema.reset();
    }
};

}  // namespace kd_dat
