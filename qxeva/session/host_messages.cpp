// The records that a session hands to the host's callback.
#include "frame/version.hpp"
#include "platform/strings.hpp"
#include "session/session.hpp"

namespace qxeva {

using platform::copy_to_field;

// The last step for every record: it fills in what all kinds share, so callers set only kind,
// severity and texts. The record is changed in place, and the host gets a pointer to it. For the
// records built in this class that is a local variable, so a host must copy what it wants to keep
// before its callback returns.
void QxSession::SendToClient(SessionMessage& record) const {
    copy_to_field(record.machine, facts_.machine_name);
    copy_to_field(record.module, kProductName);
    copy_to_field(record.component, "QxSession");
    record.reserved = 0;
    record.session = facts_.number;
    // A record that arrives with an application name keeps it; the ones built here start zeroed
    // and get the product's name.
    if (record.application[0] == '\0') copy_to_field(record.application, kProductName);

    if (record.kind == QX_KIND_TRACE) {
        // Trace lines end in line breaks that the host's record does not carry. "done\n\n" has
        // size 6: positions 5 and 4 are cleared, and the loop stops at the 'e'. Testing end first
        // keeps an empty text, or one of line breaks alone, from reading before the field.
        for (auto end = platform::field_text(record.text).size(); end > 0 && record.text[end - 1] == '\n'; --end) {
            record.text[end - 1] = '\0';
        }
    }
    if (callback_ != nullptr) callback_(&record);
}

void QxSession::ReportError(std::string_view context, std::uint32_t severity, Status code, std::string_view text,
                            std::string_view detail, SourceLocation where) const {
    SessionMessage record{};
    record.kind = QX_KIND_MESSAGE;
    record.severity = severity;
    record.code = static_cast<std::uint32_t>(code);
    set_message_source(record, where);
    copy_to_field(record.context, context);
    copy_to_field(record.text, text);
    copy_to_field(record.detail, detail);
    SendToClient(record);
}

void QxSession::ReportMessage(std::uint32_t severity, Status code, std::string_view text,
                              std::string_view detail) const {
    ReportError({}, severity, code, text, detail, {});
}

// Carries QX_SEVERITY_FATAL just as Progress() does, so the kind, not the severity, tells such a
// record from an error.
void QxSession::Trace(std::string_view text) const { SendTrace(QX_SEVERITY_FATAL, text); }

void QxSession::SendTrace(std::uint32_t severity, std::string_view text) const {
    send_text(QX_KIND_TRACE, severity, text);
}

void QxSession::Progress(std::string_view text) const { send_text(QX_KIND_PROGRESS, QX_SEVERITY_FATAL, text); }

void QxSession::send_text(std::uint32_t kind, std::uint32_t severity, std::string_view text) const {
    SessionMessage record{};
    record.kind = kind;
    record.severity = severity;
    copy_to_field(record.text, text);
    SendToClient(record);
}

/// The layer's trace goes to the trace file alone.
void QxSession::session_message_hook(SessionMessage& record) const {
    // Records of any other kind are dropped here. The session's own Trace() is not affected, as it
    // reaches SendToClient() through send_text().
    if (record.kind == QX_KIND_MESSAGE || record.kind == QX_KIND_PROGRESS) SendToClient(record);
}

}  // namespace qxeva
