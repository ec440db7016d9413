/*
 * Posts the session's messages: each is numbered, completed from the text pool, counted, and then
 * sent to the journal, the trace and the host's hook. The printf forms build the detail first and
 * end in msg_post() like the plain ones. Trace and progress texts take a shorter way, past the
 * numbering and the counts. One Layer object holds the shared state, including the stack of
 * contexts whose path marks the journal lines and the hook's records. msg_init() connects the
 * outputs and msg_close() lets go of them, while counts, routing and contexts live on.
 */
#include "frame/messages.hpp"

#include <array>
#include <unordered_map>
#include <vector>

#include <qxeva.h>

#include "frame/flag_set.hpp"
#include "frame/record_names.hpp"
#include "frame/status_codes.hpp"
#include "frame/strings.hpp"
#include "frame/text_pool.hpp"
#include "frame/translation.hpp"
#include "platform/paths.hpp"
#include "platform/text_file.hpp"

namespace qxeva {
namespace {

constexpr std::size_t kMostContexts = 10;
constexpr std::size_t kLongestContextName = 40;
constexpr std::size_t kLongestContextPath = 255;
constexpr std::size_t kLongestDetail = 515;
constexpr std::size_t kLongestTraceText = 511;

/// By level, from Off to Fatal. The names are phrases of the text pool.
struct LevelFacts {
    char const* name;
    std::uint32_t severity;
    // Compared for equality with a pool entry's errorLevel, not tested as a mask: 4 is a Warning,
    // but 6 matches no level and gives the default.
    int pool_bits;
};
// Indexed by the number of a MsgLevel, so the order must follow the enumeration, and kUnspecified
// (-1) must be resolved before a lookup.
constexpr std::array<LevelFacts, 5> kLevels{{
    {"Off", QX_SEVERITY_STATEMENT, 0},
    {"Statement", QX_SEVERITY_STATEMENT, 8},
    {"Warning", QX_SEVERITY_WARNING, 4},
    {"Error", QX_SEVERITY_ERROR, 2},
    {"Fatal error", QX_SEVERITY_FATAL, 1},
}};

struct Layer {
    MsgLevel default_level = MsgLevel::kError;
    // One entry per level in the order of kLevels: Off goes nowhere, Statement and Warning to the
    // journal, Error and Fatal to the trace as well.
    std::array<int, kLevels.size()> routing{0, kRouteToJournal, kRouteToJournal, kRouteToJournal | kRouteToTrace,
                                            kRouteToJournal | kRouteToTrace};
    std::string language;
    std::function<void(SessionMessage&)> hook;
    MessageSetup::TextCallback trace_callback;
    MessageSetup::TextCallback progress_callback;
    platform::TextWriter journal;
    platform::TextWriter trace;
    // Goes up with each call of msg_post(), even one refused for its level.
    int sequence = 0;
    std::uint64_t posts = 0;  ///< unlike the sequence, which a host may set, never set back
    /// By number, the post at which it last came with a detail and at its own level at least.
    std::unordered_map<Status, std::uint64_t> said_in_full;
    int warnings = 0;
    int errors = 0;
    bool fatal = false;
    std::vector<std::string> contexts;
    std::string context_path;
};

/// Made on first use, so that it outlives a session that is still open when the host exits.
Layer& layer() {
    static Layer instance;
    return instance;
}

/// A message with all that the text pool adds to it.
struct Message {
    PostedNumber posted;
    MsgLevel level;
    MessageDetail detail;
    std::string text;
    std::string_view family;
    std::string_view help;
    MsgLevel own_level;  ///< that of the text pool, or the default
};

// Tells a number outside the enumeration from kUnspecified, because msg_post() accepts the latter
// and resolves it, while the setters of default level and routing refuse both.
Status check_concrete(MsgLevel level) {
    if (level < MsgLevel::kUnspecified || level > MsgLevel::kFatal) return kMsgBadLevel;
    return level == MsgLevel::kUnspecified ? kMsgLevelUnspecified : kOk;
}

MsgLevel level_of(TextPoolEntry const* entry) {
    // Without an entry the loop does not run at all, and the default level is the answer.
    for (std::size_t level = 0; entry != nullptr && level < kLevels.size(); ++level) {
        if (kLevels[level].pool_bits == entry->errorLevel) return static_cast<MsgLevel>(level);
    }
    return layer().default_level;
}

Message complete(std::string_view text, PostedNumber posted, MsgLevel level, MessageDetail detail) {
    // Number 0 marks a free text, which has no entry in the pool.
    auto const* const entry = posted.number != 0 ? textpool_get_message(posted.number) : nullptr;
    MsgLevel const own_level = level_of(entry);
    // A level given by the caller wins over the pool's; own_level keeps the pool's for comparison
    // in msg_post().
    Message message{posted,   level == MsgLevel::kUnspecified ? own_level : level, detail, std::string{text}, {}, {},
                    own_level};
    if (entry != nullptr) {
        // The pool's text replaces the caller's, which therefore shows only for a number that the
        // pool does not know.
        message.text = entry->text.in(layer().language);
        message.help = entry->help.in(layer().language);
        message.family = entry->family;
    } else if (text.empty() && posted.number != 0) {
        message.text = str_printf("#%d", posted.number);
    }
    return message;
}

/// "FAMILY:number" or "#number"; empty for a message without a number.
std::string number_text(Message const& message) {
    if (message.posted.number == 0) return {};
    return std::string{message.family} + (message.family.empty() ? '#' : ':') + std::to_string(message.posted.number);
}

/// In the layer's language. Looked up without the translation, whose report of a missing phrase would need a name.
std::string_view level_name(MsgLevel level) {
    // The level must be a concrete one here; complete() has seen to that for a posted message.
    std::string_view const name = kLevels[to_underlying(level)].name;
    auto const* const entry = textpool_get_by_text(name);
    return entry != nullptr ? std::string_view{entry->text.in(layer().language)} : name;
}

// An empty part drops out along with its separators. A full line reads, tabs aside, "[12] Error
// FAM:7 file.cpp/L30 in Outer/Inner: text (detail) <help>".
std::string journal_line(Message const& message) {
    std::string line = str_printf("[%d] \t", layer().sequence) + std::string{level_name(message.level)};
    auto const add = [&line](char const* before, std::string_view text, char const* after = "") {
        if (!text.empty()) line.append(before).append(text).append(after);
    };
    add(" ", number_text(message));
    if (auto const [file, line_number] = message.posted.where; file != nullptr) {
        line += str_printf(" %s/L%d", platform::file_name(file).c_str(), line_number);
    }
    add(" in ", layer().context_path);
    // The text and the detail may hold names, which must not end the line.
    add(": \t", on_one_line(message.text));
    add(" \t(", on_one_line(message.detail.value_or("")), ")");
    add(" \t<", message.help, ">");
    return line;
}

SessionMessage record_of(std::uint32_t kind, std::uint32_t severity, std::string_view text) {
    SessionMessage record{};
    record.kind = kind;
    record.severity = severity;
    platform::copy_to_field(record.context, layer().context_path);
    platform::copy_to_field(record.text, text);
    return record;
}

void hand_to_hook(Message const& message) {
    if (!layer().hook) return;
    // A pool entry may have an empty text; the host then gets the number in words, such as
    // "FAM:7".
    auto record = record_of(QX_KIND_MESSAGE, kLevels[to_underlying(message.level)].severity,
                            message.text.empty() ? number_text(message) : message.text);
    set_message_source(record, message.posted.where);
    record.code = static_cast<std::uint32_t>(message.posted.number);
    // A detail that is cut keeps its end, which names the file where it holds a path, and shows that it was cut. The
    // host reads the records' paths as it wrote them; journal and trace keep the paths that were read.
    platform::copy_to_field(
        record.detail, message.detail ? shorten_for_display(detail_for_host(*message.detail), sizeof record.detail - 1)
                                      : message.help);
    layer().hook(record);
}

void hand_text_to_hook(std::uint32_t kind, std::string_view text) {
    if (!layer().hook) return;
    // The hook takes its record by non-const reference, hence the local; what the hook writes into
    // it is dropped here.
    auto record = record_of(kind, QX_SEVERITY_ERROR, text);
    layer().hook(record);
}

[[gnu::format(printf, 4, 0)]] Status post_formatted(std::string_view text, PostedNumber number, MsgLevel level,
                                                    char const* format, std::va_list arguments) {
    // Only the format's own phrases are translated: a name that the arguments bring is shown as it is written.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"  // the translated format has the conversions of the checked one
    std::string const detail = platform::str_vprintf(transl_format(format).c_str(), arguments);
#pragma GCC diagnostic pop
    return msg_post(text, number, level, shorten_for_display(detail, kLongestDetail));
}

Status reopen(platform::TextWriter& file, std::string const& path, bool append) {
    // An empty path closes the file and counts as success. A new path is refused while a file is
    // open, so switching files needs msg_close() or an empty path in between.
    if (path.empty()) {
        file = {};
        return kOk;
    }
    if (file.is_open()) return kMsgFileAlreadyOpen;
    file = platform::TextWriter{path, append ? platform::OpenMode::kAppend : platform::OpenMode::kWrite};
    return file.is_open() ? kOk : kMsgFileNotOpened;
}

/// The context is gone even when its trace line cannot be made.
void pop_top_context() {
    auto& state = layer();
    struct Pop {
        Layer& from;
        ~Pop() {
            // Takes off the name and the slash before it: "A/BC" has 4 characters and loses 3,
            // leaving "A". The outermost context has no slash, so the maximum lifts the size by
            // one and "A" becomes empty instead of wrapping below zero.
            from.context_path.resize(std::max(from.context_path.size(), from.contexts.back().size() + 1) -
                                     from.contexts.back().size() - 1);
            // Comes last, since the new length is worked out from this name.
            from.contexts.pop_back();
        }
    } const pop{state};
    // Runs before the destructor of `pop`, so the line still names the context that ends.
    trace_text(true, "END of [" + state.context_path + "]\n\n");
}

}  // namespace

Status msg_post(std::string_view text, PostedNumber number, MsgLevel level, MessageDetail detail) {
    auto& state = layer();
    ++state.sequence;
    // Only a level outside the enumeration is refused; nothing but the sequence has changed by
    // then.
    if (check_concrete(level) == kMsgBadLevel) return kMsgBadLevel;

    Message const message = complete(text, number, level, detail);
    if (message.level == MsgLevel::kWarning) ++state.warnings;
    // A fatal message counts as an error too, and also sets the flag.
    if (message.level >= MsgLevel::kError) ++state.errors;
    if (message.level == MsgLevel::kFatal) state.fatal = true;
    // Raised before it is recorded below, so that a post made after a PostedNumbers object has a
    // greater number than the object holds.
    ++state.posts;
    // A message posted below its own level, such as an Error toned down to a Warning, does not
    // count as said in full.
    if (message.posted.number != 0 && message.detail && message.level >= message.own_level) {
        state.said_in_full[message.posted.number] = state.posts;
    }

    int const routing = state.routing[to_underlying(message.level)];
    std::string const line = journal_line(message);
    if ((routing & kRouteToJournal) != 0) {
        state.journal.write(line + '\n');
        // Error and Fatal lines are flushed at once; lower levels are left to a later flush.
        if (message.level >= MsgLevel::kError) state.journal.flush();
    }
    // trace_text() also feeds the hook, so a message routed to the trace reaches it as two trace
    // texts, the line and its end, before the message record itself.
    trace_text((routing & kRouteToTrace) != 0, line);
    trace_text((routing & kRouteToTrace) != 0, "\n");
    // Not subject to the routing: a message at level Off is handed over too, with the severity of
    // a statement.
    hand_to_hook(message);
    return kOk;
}

Status msg_number(PostedNumber number, MsgLevel level, MessageDetail detail) {
    // With no text of its own, the message shows the pool's, or "#7" for a number 7 that the pool
    // does not know.
    return msg_post({}, number, level, detail);
}

Status msg_text(MsgLevel level, std::string_view text, MessageDetail detail) {
    return msg_post(text, {0, {}}, level, detail);
}

Status msg_post_printf(std::string_view text, PostedNumber number, MsgLevel level, char const* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    Status const status = post_formatted(text, number, level, format, arguments);
    va_end(arguments);
    return status;
}

Status msg_number_printf(PostedNumber number, MsgLevel level, char const* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    Status const status = msg_number_vprintf(number, level, format, arguments);
    va_end(arguments);
    return status;
}

Status msg_number_vprintf(PostedNumber number, MsgLevel level, char const* format, std::va_list arguments) {
    return post_formatted({}, number, level, format, arguments);
}

Status msg_text_printf(MsgLevel level, std::string_view text, char const* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    Status const status = post_formatted(text, {0, {}}, level, format, arguments);
    va_end(arguments);
    return status;
}

// Remembers how many posts there were, so that said() looks at later ones alone.
PostedNumbers::PostedNumbers() : since_{layer().posts} {}

bool PostedNumbers::said(Status number) const {
    auto const said = layer().said_in_full.find(number);
    // Made after post 5, the object finds a number said at post 6, but not one last said at post
    // 5.
    return said != layer().said_in_full.end() && said->second > since_;
}

int msg_error_count() { return layer().errors; }
int msg_warning_count() { return layer().warnings; }
bool msg_fatal_flag() { return layer().fatal; }
// Leaves the error count, in which the fatal message stays included.
void msg_clear_fatal_flag() { layer().fatal = false; }
int msg_get_sequence() { return layer().sequence; }
// The next message gets the number after this one, as msg_post() counts up first: setting 0 makes
// it [1].
void msg_set_sequence(int number) { layer().sequence = number; }

void msg_progress(std::string_view text) {
    if (layer().progress_callback) layer().progress_callback(text);
    hand_text_to_hook(QX_KIND_PROGRESS, text);
}

void trace_text(bool enabled, std::string_view text) {
    if (!enabled) return;
    // File, callback and hook are served independently of each other; one that is not set is
    // passed over.
    if (layer().trace.is_open()) layer().trace.write(text);
    if (layer().trace_callback) layer().trace_callback(text);
    hand_text_to_hook(QX_KIND_TRACE, text);
}

int trace_printf(bool enabled, char const* format, ...) {
    if (!enabled) return 0;
    std::va_list arguments;
    va_start(arguments, format);
    std::string const text = cut(str_vprintf_on_one_line(format, arguments), kLongestTraceText);
    va_end(arguments);
    trace_text(true, text);
    // The length after the cut, at most kLongestTraceText, and not the full length that printf
    // would return.
    return static_cast<int>(text.size());
}

void trace_flush() { layer().trace.flush(); }

Status msg_push_context(std::string_view name) {
    auto& state = layer();
    if (name.empty() || name.size() > kLongestContextName) return kMsgBadContextName;
    if (state.contexts.size() >= kMostContexts) return kMsgContextStackFull;
    // The 1 is for the slash and is counted for the outermost name too. Six names of 40 characters
    // make 245 and fit; a seventh would make 286 and is refused, though the stack has room for
    // ten.
    if (state.context_path.size() + name.size() + 1 > kLongestContextPath) return kMsgContextPathTooLong;

    // All that can run out of memory comes before the stack changes. A name may hold a label, which must not end the
    // section's line in the trace or a journal line.
    std::string own_name = on_one_line(name);
    std::string path = state.context_path + (state.contexts.empty() ? "" : "/") + own_name;
    std::string const line = '[' + path + "]\n";
    // own_name is given away here, so the path and the trace line must have been built from it
    // before.
    state.contexts.push_back(std::move(own_name));
    state.context_path = std::move(path);
    trace_text(true, line);
    return kOk;
}

Status msg_pop_context(std::string_view name) {
    if (layer().contexts.empty()) return kMsgContextStackEmpty;
    // Compared in the one-line form in which msg_push_context() stored the name. An empty name
    // takes off whatever is on top.
    if (!name.empty() && on_one_line(name) != layer().contexts.back()) return kMsgContextMismatch;
    pop_top_context();
    return kOk;
}

std::string msg_context_path() { return layer().context_path; }

MessageContext::~MessageContext() {
    // An exception that left a destructor would end the program.
    try {
        if (pushed_) msg_pop_context();
    } catch (std::bad_alloc const&) {
        // Only the trace line is lost.
    }
}

Status msg_init(MessageSetup setup) {
    auto& state = layer();
    state.language = std::move(setup.language);
    state.hook = std::move(setup.hook);
    // On failure the new language and hook are in place already, while the trace and progress
    // settings are still the former ones.
    if (Status const status = reopen(state.journal, setup.journal_path, setup.append_journal)) return status;

    for (std::size_t level = 0; level < kLevels.size(); ++level) {
        // With the threshold at Warning, Warning and above go to the trace and the levels below
        // lose it; kUnspecified takes it from all five. The other routing bits stay as they were.
        bool const echo =
            setup.trace_threshold != MsgLevel::kUnspecified && static_cast<MsgLevel>(level) >= setup.trace_threshold;
        state.routing[level] = (state.routing[level] & ~kRouteToTrace) | (echo ? kRouteToTrace : 0);
    }
    state.trace_callback = std::move(setup.trace_callback);
    if (Status const status = reopen(state.trace, setup.trace_path, setup.append_trace)) return status;
    state.progress_callback = std::move(setup.progress_callback);
    return kOk;
}

void msg_close() {
    auto& state = layer();
    state.hook = nullptr;
    // Replacing the writers leaves them closed, which a later msg_init() with paths needs.
    state.journal = {};
    state.trace_callback = nullptr;
    state.trace = {};
    state.progress_callback = nullptr;
}

void msg_flush_journal() { layer().journal.flush(); }

Status msg_set_default_level(MsgLevel level) {
    // kUnspecified is refused because the default is what stands in for it, and it serves as an
    // index into kLevels.
    if (Status const status = check_concrete(level)) return status;
    layer().default_level = level;
    return kOk;
}

Status msg_set_level_routing(MsgLevel level, int flags) {
    if (Status const status = check_concrete(level)) return status;
    // Any other value replaces the level's flags as a whole; a later msg_init() rewrites just the
    // trace bit.
    if (flags == -1) return kMsgBadRouting;
    layer().routing[to_underlying(level)] = flags;
    return kOk;
}

Status msg_get_level_routing(MsgLevel level, int& flags) {
    if (Status const status = check_concrete(level)) return status;
    flags = layer().routing[to_underlying(level)];
    return kOk;
}

void set_message_source(SessionMessage& record, SourceLocation where) {
    if (where.file == nullptr) return;
    std::string const with_line = str_printf("%s/%d", where.file, where.line);
    // Strictly smaller, to leave room for the NUL. If the whole does not fit, the line is left
    // out, for a cut number would name another line: "/123" could end up as "/12".
    bool const line_fits = where.line != 0 && with_line.size() < sizeof record.source;
    platform::copy_to_field(record.source, line_fits ? with_line.c_str() : where.file);
}

}  // namespace qxeva
