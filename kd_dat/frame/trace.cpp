#include "kd_dat/frame/trace.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "kd_dat/frame/module_state.hpp"
#include "kd_dat/frame/settings.hpp"
#include "platform/clock.hpp"
#include "platform/notices.hpp"
#include "platform/strings.hpp"

namespace kd_dat {
namespace {

constexpr int kToDebugger = 1;
constexpr int kToClientMonitor = 2;
constexpr std::size_t kLongestMessage = 1024;
constexpr std::string_view kMonitorTag = "KADEL P";
/// These SQL errors are traced but not shown to the user.
constexpr SqlStatus kSilentSqlErrors[] = {-2, -6};

struct ErrorText {
    int code;
    char const* text;
};

constexpr ErrorText kErrorTexts[] = {
    {KD_OUT_OF_MEMORY, "Kein Speicher mehr vorhanden."},
    {KD_WRONG_PARAMETER, "Falscher \334bergabeparameter."},
    {KD_WRONG_VERSION, "Falscher DB Version."},
    {KD_NOT_FOUND, "Schl\374ssel ist nicht in der Tabelle."},
    {KD_NOT_A_PRIMARY_KEY, "Schl\374ssel existiert nicht als Prim\344rschl\374ssel."},
    {KD_WRONG_KEY, "Falscher Schl\374ssel."},
};

int trace_level() {
    if (!module_state.trace_level) {
        module_state.trace_level = platform::scan_int(published_setting("Debug", "0")).value_or(0);
    }
    return *module_state.trace_level;
}

/// %[flags][width][.precision][h|l]type
struct Conversion {
    std::string flags;
    int width = 0;
    int precision = -1;
    char type = '\0';
};

std::string_view take_any(std::string_view& text, std::string_view characters) {
    std::string_view const taken = text.substr(0, text.find_first_not_of(characters));
    text.remove_prefix(taken.size());
    return taken;
}

int take_number(std::string_view& text) {
    return std::min<int>(platform::scan_int(take_any(text, "0123456789")).value_or(0), kLongestMessage);
}

Conversion take_conversion(std::string_view& format) {
    Conversion conversion;
    conversion.flags = take_any(format, "-#0");
    conversion.width = take_number(format);
    if (!take_any(format, ".").empty()) conversion.precision = take_number(format);
    take_any(format, "hl");  // Every integer has 32 bits.
    if (!format.empty()) {
        conversion.type = format.front();
        format.remove_prefix(1);
    }
    return conversion;
}

std::string converted(Conversion const& conversion, std::va_list& arguments) {
    int const digits = conversion.precision;
    bool const prefixed = conversion.flags.find('#') != std::string::npos;
    switch (conversion.type) {
        case 'd':
        case 'i': return platform::str_printf("%.*d", digits, va_arg(arguments, int));
        case 'u': return platform::str_printf("%.*u", digits, va_arg(arguments, unsigned));
        case 'x': return platform::str_printf("%s%.*x", prefixed ? "0x" : "", digits, va_arg(arguments, unsigned));
        case 'X': return platform::str_printf("%s%.*X", prefixed ? "0X" : "", digits, va_arg(arguments, unsigned));
        case 'p': return platform::str_printf("%p", va_arg(arguments, void*));
        // A text or character that an argument brings cannot end the line and forge the next.
        case 'c': return platform::on_one_line(std::string(1, static_cast<char>(va_arg(arguments, int))));
        case 's': {
            char const* const text = va_arg(arguments, char const*);
            if (text == nullptr) return {};
            return platform::on_one_line({text, strnlen(text, digits < 0 ? kLongestMessage : digits)});
        }
        case '\0': return {};
        default: return {conversion.type};
    }
}

std::string padded(std::string text, Conversion const& conversion) {
    std::size_t const missing = conversion.width - std::min<std::size_t>(conversion.width, text.size());
    if (conversion.flags.find('-') != std::string::npos) return text.append(missing, ' ');
    if (conversion.flags.find('0') != std::string::npos)
        return text.insert(text.starts_with('-') ? 1 : 0, missing, '0');
    return text.insert(0, missing, ' ');
}

/// Formats come from hosts too, so they never reach printf, which would take "%ld" for 64 bits and obey "%n".
std::string formatted(std::string_view format, std::va_list& arguments) {
    std::string message;
    for (std::size_t next = 0; (next = format.find('%')) != std::string_view::npos;) {
        message += format.substr(0, next);
        format.remove_prefix(next + 1);
        Conversion const conversion = take_conversion(format);
        message += padded(converted(conversion, arguments), conversion);
    }
    return platform::cut(message += format, kLongestMessage);
}

std::string time_stamp() {
    std::int64_t const now = platform::now_ms();
    std::tm const time = platform::utc_time(now / 1000);
    return platform::str_printf("------- %02d.%02d.%04d %02d:%02d:%02d,%03d - ", time.tm_mday, time.tm_mon + 1,
                                time.tm_year + 1900, time.tm_hour, time.tm_min, time.tm_sec,
                                static_cast<int>(now % 1000));
}

void write_line(std::string const& message) {
    int const level = trace_level();
    if (level == kToDebugger) platform::notify(time_stamp() + message);
    if (level == kToClientMonitor) DqDebugString(kMonitorTag, time_stamp() + message);
}

void write_trace(char const* format, std::va_list& arguments) { write_line(formatted(format, arguments)); }

void report_sql_error() {
    SqlStatus const status = DqGetGlobal();
    std::string const text =
        platform::str_printf("Quadbase Error No. %d\n", status) + platform::cut(DqGetMessages(), kLongestMessage);
    trace_note(text);
    // The client monitor is the debugger output, where the message is shown too: a user reads it there once.
    if (std::ranges::count(kSilentSqlErrors, status) == 0) {
        platform::notify("Error: " + text);
    } else {
        DqDebugString(kMonitorTag, text);
    }
}

}  // namespace

void trace_line(char const* format, ...) {
    if (trace_level() <= 0) return;
    std::va_list arguments;
    va_start(arguments, format);
    guarded({}, [&] { write_trace(format, arguments); });
    va_end(arguments);
}

void trace_note(std::string_view text) {
    if (trace_level() <= 0) return;
    guarded({}, [&] { write_line(platform::cut(text, kLongestMessage)); });
}

void reportError(int code) {
    trace_line("Fehler-Nr. %d", code);
    if (code == KD_SQL_ERROR) report_sql_error();
    for (ErrorText const& error : kErrorTexts) {
        if (error.code == code) trace_line("%s", error.text);
    }
}

void checkRange(std::int32_t value, std::int32_t minimum, std::int32_t maximum, char const* name) {
    if (minimum <= value && value <= maximum) return;
    reportError(KD_WRONG_KEY);
    trace_line("%s = %d", name, value);
    fail(KD_WRONG_KEY);
}

}  // namespace kd_dat

void trace(char const* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    kd_dat::guarded({format}, [&] { kd_dat::write_trace(format, arguments); });
    va_end(arguments);
}
