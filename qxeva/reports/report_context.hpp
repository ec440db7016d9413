#pragma once

#include <cstdint>
#include <string>

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"
#include "elements/eva_results.hpp"
#include "monitoring/message_list.hpp"
#include "monitoring/monitor_events.hpp"
#include "records/record_queue.hpp"

namespace qxeva {

/// What a session is and where it writes.
struct SessionFacts {
    std::int32_t number = 0;
    std::string machine_name;
    bool test_mode = false;
    std::string language;  ///< "UK", "DE" or "FR"
    int debug_level = 0;
    int debug_mode = 0;

    std::int64_t start_time = 0;  ///< seconds since 1970
    std::string date_text;        ///< of the start, dd/mm/yyyy
    std::string time_text;        ///< of the start, hh:mm:ss

    std::string host_directory;
    std::string output_root;
    std::string output_sub_directory;  ///< its name; empty when the session writes into the root
    std::string output_directory;
    std::string journal_path;  ///< empty when no journal is written
    std::string trace_path;    ///< empty when no trace is written
};

/// Both are empty until the report's turn has come, and stay so when it is switched off.
struct ReportFile {
    std::string name;
    std::string path;
};

struct ReportFiles {
    ReportFile text;
    ReportFile html;  ///< the base of all pages while they are written; afterwards the path is the home page's
    ReportFile matlab;
    ReportFile xml;
    ReportFile viewer;
};

/// All that a report writer reads.
struct ReportContext {
    SessionFacts const& session;
    ReportFiles const& files;
    AnalysisContext const& analysis;
    RecordQueue const& queue;
    EvaElements const& elements;
    EvaResults const& results;
    MessageList const& facts;
    MonitorEventList const& monitor_events;
};

}  // namespace qxeva
