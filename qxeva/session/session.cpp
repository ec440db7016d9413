// How a session begins and ends.
#include "session/session.hpp"

#include <algorithm>
#include <array>
#include <ranges>

#include "eva/registration.hpp"
#include "frame/locked_reads.hpp"
#include "frame/option_loaders.hpp"
#include "frame/record_names.hpp"
#include "frame/status_codes.hpp"
#include "frame/strings.hpp"
#include "frame/text_pool.hpp"
#include "frame/translation.hpp"
#include "frame/version.hpp"
#include "platform/boundary.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "preproc/conversions.hpp"
#include "preproc/preprocessing.hpp"
#include "reports/display.hpp"
#include "session/output_names.hpp"
#include "session/session_numbers.hpp"
#include "session/status_codes.hpp"

namespace qxeva {
namespace {

constexpr char const* kInitializing = "Initializing";
// Indexed by the debug level, so kFullDebug must stay the index of the last name. Level 2 gives
// "(details)"; a level outside 0 to 4 must be kept out by is_debug_level() before the array is
// read.
constexpr std::array kDebugLevelNames{"(none)", "(basic)", "(details)", "(debug)", "(full debug)"};
constexpr int kFullDebug = 4;

bool is_debug_level(int level) { return level >= 0 && level <= kFullDebug; }

// The clock is read once, and the date and time texts come from that one reading, as does
// start_date() later. A number of 0 stands for a session that was given none, until
// create_output_directories() puts in the one chosen.
SessionFacts facts_at_start(HostSettings const& host, std::int32_t number) {
    SessionFacts facts;
    facts.number = number;
    facts.machine_name = host.machine_name;
    facts.test_mode = host.test_mode;
    facts.language = host.language;
    facts.debug_level = host.debug_level;
    facts.host_directory = host.directory;
    facts.start_time = platform::now();
    std::tm const start = platform::local_time(facts.start_time);
    facts.date_text = date_text(start);
    facts.time_text = time_text(start);
    return facts;
}

void trace_banner(SessionFacts const& facts) {
    trace_printf(true, "** TALVEN QX trace file **\n%s %s, built on %s\n\n", kProductName, version(), build_date());
    trace_printf(true, "Session time: %s %s\n\n", facts.date_text.c_str(), facts.time_text.c_str());
    trace_text(true, "Context information:\n");
    trace_printf(true, "  Machine name = \"%s\"\n", facts.machine_name.c_str());
    trace_printf(true, "  Session number = %d\n", facts.number);
    trace_printf(true, "  Test mode = %d\n", facts.test_mode ? 1 : 0);
    // The host's level is taken over unchecked, so a value such as 7 can arrive here and is
    // printed with the text for an unknown code.
    trace_printf(true, "  Debug level = %d %s\n", facts.debug_level,
                 is_debug_level(facts.debug_level) ? kDebugLevelNames[facts.debug_level] : "(unknown code!?)");
    trace_printf(true, "  Language = \"%s\"\n", facts.language.c_str());
    trace_printf(true, "  Debug mode = %d\n\n", facts.debug_mode);
    trace_flush();
}

/// The first line of a message of the start of a session.
char const* headline(Status code) {
    switch (code) {
        case kSessionNumberHeld: return "Another running session of the home holds the session number";
        case kHomeBusy: return "Other processes keep a file of the home to themselves";
        case kHomeNotWritable: return "A file or folder of the home cannot be written";
        case kSessionNoteUnreadable: return "The note of the session numbers cannot be read";
        // kSessionNumberUnusable ends here, for a number that the names cannot hold.
        default: return "The session number cannot be used";
    }
}

/// The text of a home's missing support files, in the session's language. It holds what the text pool's entry of the
/// code holds.
char const* support_files_missing_text(std::string_view language) {
    // The accented letters are single bytes of Latin-1, such as \351 for e with an acute accent.
    // Typed directly into a source file in UTF-8 they would become two bytes each. A language
    // without a row, "UK" among them, gets the English text below.
    constexpr Keyword<char const*> kTexts[] = {
        {"DE",
         "Im Programmverzeichnis fehlen Hilfsdateien: Build und Installation legen sie neben die Programme in "
         "bin; kopieren Sie sie von dort"},
        {"FR",
         "Des fichiers d'appui manquent dans le r\351pertoire du programme : la compilation et l'installation "
         "les placent \340 c\364t\351 des programmes, dans bin ; copiez-les de l\340"},
    };
    return find_keyword(kTexts, language)
        .value_or(
            "Support files are missing from the home: the build and the installation put them beside the "
            "programs, in bin; copy them from there");
}

// Statements go to the journal alone, while warnings and worse go to the journal and the trace. A
// level routed to 0 goes to neither.
void route_messages() {
    msg_set_level_routing(MsgLevel::kOff, 0);
    msg_set_level_routing(MsgLevel::kStatement, kRouteToJournal);
    for (auto const level : {MsgLevel::kWarning, MsgLevel::kError, MsgLevel::kFatal}) {
        msg_set_level_routing(level, kRouteToJournal | kRouteToTrace);
    }
    msg_set_default_level(MsgLevel::kError);
}

}  // namespace

// The order of the steps matters: the paths are needed for the check of missing files, the
// settings for the debug level and the output folders, and the folders for the journal and the
// trace. If a step throws, the destructor does not run and terminate() is skipped, but the members
// are complete by then, so that frame_ still gives the process-wide layers back.
QxSession::QxSession(HostSettings const& host, std::optional<std::int32_t> number)
    : callback_{host.callback},
      facts_{facts_at_start(host, number.value_or(0))},
      processor_seconds_at_start_{platform::processor_seconds()} {
    check_number(number);
    Progress("Initializing...");
    Trace("Initializing\n");
    support_files_ = {
        .text_pool = MakeAbsolutePath(kTextPoolFileName),
        .configuration = MakeAbsolutePath("Diagnose.ini"),
        .programmable_messages = MakeAbsolutePath("DiaPrMsg.txt"),
        .whitening_filters = MakeAbsolutePath("DiaFilt.bin"),
        .model_signals = MakeAbsolutePath("DiaSign.txt"),
    };
    // The list holds pointers to members of support_files_, which must not be moved or replaced
    // while it is in use.
    load_texts_and_settings(report_missing_support_files());
    choose_debug_level();
    Trace("Programmable messages will be read from '" + support_files_.programmable_messages + "'");
    Trace("Transient monitor filters will be read from '" + support_files_.whitening_filters + "'");
    Trace("Model signals will be read from '" + support_files_.model_signals + "'");
    // Needs the settings, whose patterns name the report root and the sub-directory, and must
    // precede the message layer, whose files lie in the folder made here.
    create_output_directories(number);
    start_message_layer();
    Progress("Initialized");
    Trace("Initialized\n");
}

/// Before anything is read or made, so that a session that is refused changes nothing.
void QxSession::check_number(std::optional<std::int32_t> number) const {
    // Without a number there is nothing to check; number_ chooses one later.
    if (!number) return;
    // Checked without a sub-directory pattern, as the settings are not read yet.
    // SessionNumber::take() checks the number again with the pattern that they give.
    if (auto const refusal = session_number_refusal({}, *number)) refuse(kSessionNumberUnusable, *refusal);
}

// The host is told before the throw, so whoever catches SessionRefused has only the status to pass
// on.
void QxSession::refuse(Status code, std::string const& detail) const {
    ReportError(kInitializing, QX_SEVERITY_ERROR, code, headline(code), detail);
    throw SessionRefused{code};
}

// A path that names a directory is kept as it stands; a bare name such as Diagnose.ini is placed
// in the host directory.
std::string QxSession::MakeAbsolutePath(std::string_view path) const {
    return platform::has_directory(path) ? std::string{path} : platform::join_path(facts_.host_directory, path);
}

/// All that is missing is said at once, with where it comes from: a home made by hand often lacks several files. The
/// text pool may be among them, so the words come with the library.
QxSession::MissingFiles QxSession::report_missing_support_files() const {
    // The flag says whether the lack of the file is fatal or only a warning. One needed file
    // raises the whole message: with Diagnose.ini and DiaFilt.bin missing, a single fatal message
    // names both, while DiaSign.txt alone gives a warning. Neither ends the session.
    std::pair<std::string const*, bool> const wanted[] = {
        {&support_files_.text_pool, true},
        {&support_files_.configuration, true},
        {&support_files_.programmable_messages, false},
        {&support_files_.whitening_filters, false},
        {&support_files_.model_signals, false},
    };
    MissingFiles missing;
    std::string names;
    bool required = false;
    for (auto const& [path, needed] : wanted) {
        if (file_exists(*path)) continue;
        missing.push_back(path);
        names += (names.empty() ? "" : ", ") + platform::file_name(*path);
        required = required || needed;
    }
    if (missing.empty()) return missing;
    ReportError(kInitializing, required ? QX_SEVERITY_FATAL : QX_SEVERITY_WARNING, kSupportFileMissing,
                support_files_missing_text(facts_.language), facts_.host_directory + ": " + names);
    return missing;
}

// Brings up the text pool, then the translation, then a first message layer, and only then reads
// the settings. Failures are reported and the session goes on, except for a configuration file
// that others keep locked.
void QxSession::load_texts_and_settings(MissingFiles const& missing) {
    // Compares addresses, not names, so it must be given a member of support_files_ itself; a copy
    // of the path would always seem to be there.
    auto const there = [&missing](std::string const& file) {
        return std::ranges::find(missing, &file) == missing.end();
    };
    Trace("Loading text pool from '" + support_files_.text_pool + "'");
    // A pool that is missing has been said to be; the words for phrases that it lacks would need it.
    bool const pool_there = there(support_files_.text_pool);
    if (pool_there && textpool_load(support_files_.text_pool) != kOk) {
        ReportError(kInitializing, QX_SEVERITY_FATAL, 0, "Unable to load the text pool", support_files_.text_pool);
    }
    if (transl_start(facts_.language, pool_there) != kOk) {
        ReportError(kInitializing, QX_SEVERITY_ERROR, 0, "Unable to initialize the text pool", facts_.language);
    }

    // Comes before LoadConfiguration() gets the same options, for without a configuration file
    // nothing else fills them.
    SetDefaultOptions(options_);
    // The journal and the trace are opened only with the settings, but what the settings' loading finds wrong must
    // reach the host all the same.
    MessageSetup to_host_only;
    // The paths of the journal and the trace are left empty here. start_message_layer() calls
    // msg_init() again once the output folder is known.
    to_host_only.language = facts_.language;
    to_host_only.hook = [this](SessionMessage& record) { session_message_hook(record); };
    msg_init(std::move(to_host_only));
    Trace("Loading configuration settings from '" + support_files_.configuration + "'");
    configuration_ = Configuration{support_files_.configuration, number_.lock_wait()};
    // A locked file is there but cannot be read, so the session is refused rather than run with
    // defaults in place of the home's settings. No number has been taken and no folder made at
    // this point.
    if (configuration_.profile().busy()) {
        refuse(kHomeBusy, kept_locked(support_files_.configuration, configuration_.profile().last_wait_ms()));
    }
    // Without the file the defaults hold, and the missing file has been said to be.
    if (there(support_files_.configuration) && LoadConfiguration(configuration_, options_) != kOk) {
        ReportError(kInitializing, QX_SEVERITY_FATAL, 0, "Unable to load the configuration parameters",
                    support_files_.configuration);
    }
}

// Three settings act in turn, and the last one wins. With a host level of 1 and a minimum of 3 the
// level becomes 3; with the debug mode on it becomes 4, and the minimum changes nothing; a forced
// level of 1 then brings it back to 1. Only facts_ changes here, and start_message_layer() hands
// the result to the message layer.
void QxSession::choose_debug_level() {
    auto const set_level = [this](char const* how, int level) {
        Trace(str_printf("%s the debug level to %d", how, level));
        facts_.debug_level = level;
    };
    constexpr LookedUpKey kDebugMode{"Debug", "DebugMode"};
    constexpr LookedUpKey kMinimumDebugLevel{"Debug", "MinimumDebugLevel"};
    constexpr LookedUpKey kForcedDebugLevel{"Debug", "ForcedDebugLevel"};
    facts_.debug_mode = configuration_.GetIniInt(kDebugMode, 0);
    if (facts_.debug_mode != 0) set_level("DEBUG MODE - Setting", kFullDebug);

    // -1 leaves the level alone.
    constexpr IntRange kLevels{-1, kFullDebug};
    int const minimum = configuration_.GetIniInt(kMinimumDebugLevel, -1, kLevels, kOptionRefused);
    // The minimum can only raise the level, and -1 fails the first test.
    if (is_debug_level(minimum) && facts_.debug_level < minimum) set_level("Increasing", minimum);

    int const forced = configuration_.GetIniInt(kForcedDebugLevel, -1, kLevels, kOptionRefused);
    // Unlike the minimum, this can lower the level too, even below the one that the debug mode has
    // set.
    if (is_debug_level(forced)) set_level("Forcing", forced);
}

/// A session whose folders cannot be made or written takes no number.
void QxSession::create_output_directories(std::optional<std::int32_t> number) {
    // Needed on both ways out, since take() can collect warnings before it refuses, for instance
    // about numbers that it passed over.
    auto const say_warnings = [this] {
        for (auto const& warning : number_.warnings()) warn(warning.code, warning.detail);
    };
    try {
        // take() keeps the address of options_.session and works from it in later calls, so the
        // settings must stay in place for as long as number_ is used.
        number_.take(options_.session, facts_.host_directory, start_date(), number);
    } catch (NumberRefused const& refusal) {
        facts_.number = number_.number();
        // Must come before refuse(), which does not return.
        say_warnings();
        refuse(refusal.code, refusal.detail);
    }
    // Replaces the 0 of a session that was given no number. The log file names are built from this
    // number and from the directory set below.
    facts_.number = number_.number();
    facts_.output_root = number_.places().root;
    facts_.output_sub_directory = number_.places().sub_directory;
    facts_.output_directory = number_.places().directory;
    say_warnings();
    remove_leftovers();
}

// Works from the stored start time, not from the clock, so that a dated folder name agrees with
// the date in the trace even if midnight passes during the start.
std::tm QxSession::start_date() const { return platform::local_time(facts_.start_time); }

/// Removes what a killed run left of its converted records, which it would have removed at its end: in a folder of the
/// session's own, or in one that sessions share while no other runs.
void QxSession::remove_leftovers() {
    if (!options_.session.EraseTmpFilesOnExit) return;
    // In a shared folder a converted record may belong to a session that is still running. If
    // sessions 4 and 5 share one and 4 is running, the start of 5 leaves such files alone.
    if (!number_.own_folder() && number_.others_hold()) return;
    for (auto const& name : platform::entry_names(facts_.output_directory)) {
        if (is_temporary_record(name)) platform::remove_file(platform::join_path(facts_.output_directory, name));
    }
}

// The counterpart of refuse() for what does not stop the session: the same headlines, a lower
// severity and no throw.
void QxSession::warn(Status code, std::string const& detail) const {
    ReportError(kInitializing, QX_SEVERITY_WARNING, code, headline(code), detail);
}

// Returns an empty path when the setting is 0 or absent, and an empty path means "no file" in all
// that follows. The number and the output directory must be final by now, as both go into the
// path.
std::string QxSession::log_file_path(LookedUpKey key, char const* suffix, char const* announcement) const {
    if (configuration_.GetIniInt(key, 0) == 0) return {};
    std::string path = platform::join_path(facts_.output_directory, session_file_stem(facts_.number) + suffix);
    Trace(str_printf("%s will be written to '%s'", announcement, path.c_str()));
    return path;
}

// Creates the file empty ahead of its use, so that one that cannot be written is found here. The
// path is then cleared in facts_ itself, and the session runs without that file.
void QxSession::create_log_file(std::string& path, char const* failure) const {
    if (path.empty() || platform::write_file(path, "")) return;
    ReportError(kInitializing, QX_SEVERITY_FATAL, 0, failure, path);
    path.clear();
}

// Takes the place of the setup that served the loading of the settings, now with the journal and
// the trace. The files are tried first, so that msg_init() gets only paths that could be written,
// or empty ones.
void QxSession::start_message_layer() {
    facts_.journal_path = log_file_path({"Debug", "CreateMessageLogFile"}, kJournalFileEnding, "Session messages");
    facts_.trace_path = log_file_path({"Debug", "CreateInfoLogFile"}, kTraceFileEnding, "Session trace");
    create_log_file(facts_.journal_path, "Unable to create the output message file");
    create_log_file(facts_.trace_path, "Unable to create the output info file");

    MessageSetup setup;
    setup.language = facts_.language;
    // The hook holds a pointer to this session, so it must not be called once the session is gone.
    setup.hook = [this](SessionMessage& record) { session_message_hook(record); };
    setup.journal_path = facts_.journal_path;
    setup.trace_path = facts_.trace_path;
    // A failure is reported with its status as the detail, and the session goes on.
    if (Status const status = msg_init(std::move(setup))) {
        ReportError(kInitializing, QX_SEVERITY_FATAL, 0, "Error while setting MSG parameters", std::to_string(status));
    }
    msg_set_debug_level(facts_.debug_level);
    msg_clear_fatal_flag();
    // Has to wait for msg_init(), which is given the trace's path, and for the final number and
    // debug level, which it prints.
    trace_banner(facts_);
    route_messages();
}

// Empty paths are ignored, so a caller need not test whether a file was made. terminate() removes
// the files if the settings ask for it.
void QxSession::register_tmp_file(std::string const& path) {
    if (!path.empty()) temporary_files_.push_back(path);
}

// An exception that left a destructor would end the process, so it is passed to the platform
// instead. Steps of terminate() that were not reached are then skipped, but the message layer,
// translation and text pool are still given back by the destructor of frame_.
QxSession::~QxSession() {
    try {
        terminate();
    } catch (std::exception const& error) {
        platform::notify_of_exception(error.what());
    }
}

// Takes the session down in an order that matters: the analysis and the temporary files go while
// messages and translated texts still work, then the process-wide layers, and the number last. The
// lines after that use Trace() and Progress(), which go straight to the host, and plain texts that
// need no translation.
void QxSession::terminate() {
    Progress("Terminating...");
    Trace("Terminating\n");
    msg_progress(transl_text("Cleaning up..."));
    release_analysis();

    Progress(transl_text("Removing temporary files..."));
    if (options_.session.EraseTmpFilesOnExit) {
        for (auto const& path : temporary_files_) platform::remove_file(path);
    }
    // Comes after release_analysis(), since what was built later may refer to the description.
    PsdFree(psd_);
    FrameLease::release();
    // Gives up the hold on the number, after which another session may take it and empty its
    // folder; so nothing of this session may write there any more. The flag tells reports that
    // were begun and not finished, which keep their mark, from a session that never started any.
    number_.finish(reporting_begun_);

    // Counts processor time since the constructor, not time on the clock.
    Trace(str_printf("Total processor time for this session: %5.3f seconds\n",
                     platform::processor_seconds() - processor_seconds_at_start_));
    Progress("");
    Trace("Session terminated\n");
}

// Frees in the reverse order of building: the elements, then the preprocessed data, which needs
// the queue for its release, and then the queue itself.
void QxSession::release_analysis() {
    release_global_data(elements_);
    free_preprocessing(queue_, preprocessed_);
    // The setting decides only whether the statement is posted; the queue is emptied either way.
    // The message layer must still be open here.
    if (options_.session.ClearDatQueueAfterDiagnostic && !queue_.empty()) {
        msg_number(kQueueBeingCleared, MsgLevel::kStatement);
    }
    dfq_remove_all_dat_from_queue(queue_);
    forget_given_records();
}

// Runs twice at a normal end, once from terminate() and once from the destructor of frame_, so
// each call must bear being repeated. The order reverses the start: messages first, then the
// translation, and last the text pool.
void QxSession::FrameLease::release() {
    msg_close();
    transl_stop();
    textpool_free();
}

}  // namespace qxeva
