// The process-wide layer through which the engine reports: messages, trace, processing contexts and progress.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "frame/message_level.hpp"
#include "frame/status.hpp"

struct SessionMessage;

/// Writes to the trace when the debug level (0 to 4) is at least `level`. Otherwise it costs one comparison, and the
/// arguments are not evaluated. The text brings its own line end.
#define QX_TRACE(level, ...) (::qxeva::tracing(level) ? void(::qxeva::trace_printf(true, __VA_ARGS__)) : void())

namespace qxeva {

// Messages

/// A place in the sources; by default that of the caller.
struct SourceLocation {
    char const* file = nullptr;
    int line = 0;

    static constexpr SourceLocation here(char const* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return {file, line};
    }
};

/// A message number with the place that posts it. A Status converts to it where it is written.
struct PostedNumber {
    constexpr PostedNumber(Status code, SourceLocation place = SourceLocation::here()) : number{code}, where{place} {}
    Status number;
    SourceLocation where;
};

/// What a message adds to its text. Without one, the host gets the text pool's help in its place.
using MessageDetail = std::optional<std::string_view>;

/// Counts the message, writes it to journal and trace as its level is routed, and hands it to the hook. `text` stands
/// in for a number (0: none) that the text pool does not hold.
Status msg_post(std::string_view text, PostedNumber number, MsgLevel level, MessageDetail detail = {});
Status msg_number(PostedNumber number, MsgLevel level = MsgLevel::kUnspecified, MessageDetail detail = {});
Status msg_text(MsgLevel level, std::string_view text, MessageDetail detail = {});

/// The same with a formatted detail.
[[gnu::format(printf, 4, 5)]] Status msg_post_printf(std::string_view text, PostedNumber number, MsgLevel level,
                                                     char const* format, ...);
[[gnu::format(printf, 3, 4)]] Status msg_number_printf(PostedNumber number, MsgLevel level, char const* format, ...);
/// msg_number_printf() for a caller that takes its own variable arguments.
[[gnu::format(printf, 3, 0)]] Status msg_number_vprintf(PostedNumber number, MsgLevel level, char const* format,
                                                        std::va_list arguments);
[[gnu::format(printf, 3, 4)]] Status msg_text_printf(MsgLevel level, std::string_view text, char const* format, ...);

/// Counted since the library was loaded. Fatal errors count as errors.
int msg_error_count();
int msg_warning_count();

/// The errors and warnings since it was made.
class MessageTally {
public:
    [[nodiscard]] int errors() const { return msg_error_count() - errors_before_; }
    [[nodiscard]] int warnings() const { return msg_warning_count() - warnings_before_; }

private:
    int errors_before_ = msg_error_count();
    int warnings_before_ = msg_warning_count();
};

/// The numbers that came since it was made with a detail and at their own levels at least. A caller that ends with
/// one of them has had it said: to post it again would say it twice, the second time with less.
class PostedNumbers {
public:
    PostedNumbers();
    [[nodiscard]] bool said(Status number) const;

private:
    std::uint64_t since_;
};

/// Set by every fatal error, until a new session clears it.
bool msg_fatal_flag();
void msg_clear_fatal_flag();

/// The number of the last message.
int msg_get_sequence();
void msg_set_sequence(int number);

/// Tells the host what the engine is doing; an empty text says that it has finished.
void msg_progress(std::string_view text = {});

// Trace

namespace detail {
inline int debug_level = 4;
}

inline int msg_get_debug_level() { return detail::debug_level; }
inline void msg_set_debug_level(int level) { detail::debug_level = level; }

/// Whether trace lines of this level (1 basic, 2 details, 3 debug, 4 full debug) are wanted.
inline bool tracing(int level) { return detail::debug_level >= level; }

/// Writes the text as it stands.
void trace_text(bool enabled, std::string_view text);
/// Writes at most 511 characters and returns how many. What the arguments bring is written on one line: only the format
/// ends a line.
[[gnu::format(printf, 2, 3)]] int trace_printf(bool enabled, char const* format, ...);
void trace_flush();

// Processing contexts

/// At most 10 names of at most 40 characters. Prefer MessageContext to these two.
Status msg_push_context(std::string_view name);
/// An empty name pops whatever is on top.
Status msg_pop_context(std::string_view name = {});
/// The names from the bottom to the top, joined by "/".
std::string msg_context_path();

/// Names the step in all its messages, and is popped on every way out.
class MessageContext {
public:
    explicit MessageContext(std::string_view name, bool enabled = true)
        : pushed_{enabled && msg_push_context(name) == kOk} {}
    ~MessageContext();
    MessageContext(MessageContext const&) = delete;
    MessageContext& operator=(MessageContext const&) = delete;

private:
    bool pushed_;
};

// Setting the layer up

/// Where a level's journal lines go.
inline constexpr int kRouteToTrace = 1;
inline constexpr int kRouteToJournal = 2;

struct MessageSetup {
    using TextCallback = std::function<void(std::string_view)>;

    std::string language;
    std::function<void(SessionMessage&)> hook;  ///< gets every message, trace text and progress text
    std::string journal_path;                   ///< empty: no journal
    bool append_journal = false;
    MsgLevel trace_threshold = MsgLevel::kUnspecified;  ///< messages from this level on are echoed to the trace
    TextCallback trace_callback;
    std::string trace_path;  ///< empty: no trace file
    bool append_trace = false;
    TextCallback progress_callback;
};

Status msg_init(MessageSetup setup);
/// Closes the files and forgets hook and callbacks. Counters, contexts and the fatal flag stay.
void msg_close();
void msg_flush_journal();

Status msg_set_default_level(MsgLevel level);
Status msg_set_level_routing(MsgLevel level, int flags);
Status msg_get_level_routing(MsgLevel level, int& flags);

/// Writes "file/line" into the record; the line is left out when it is 0 or does not fit.
void set_message_source(SessionMessage& record, SourceLocation where);

}  // namespace qxeva
