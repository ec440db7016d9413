// The long texts and the message lists that events, recordings and devices name by id.
#include <algorithm>

#include "kd_dat/frame/global_memory.hpp"
#include "kd_dat/frame/new_ids.hpp"
#include "kd_dat/frame/table.hpp"

using namespace kd_dat;

namespace {

// Limit for storeTextEx only; storeText does not apply it.
constexpr std::int32_t kLongestPlainText = 65535;
// A list of 70000 bytes becomes parts of 32768, 32768 and 4464 bytes.
constexpr std::size_t kListPartBytes = 32768;

struct TextRow {
    std::int32_t text_id;
    std::int32_t text_len;
    BlobReference text;
};

struct ListPart {
    std::int32_t message_list_id;
    std::int32_t part_id;
    std::int32_t part_len;
    BlobReference part;
};

auto const kTexts = KD_TABLE(TextRow, "text", KD_KEY(text_id), KD_COLUMN(text_len), KD_COLUMN(text));
auto const kListParts =
    KD_TABLE(ListPart, "message_list", KD_KEY(message_list_id), KD_KEY(part_id), KD_COLUMN(part_len), KD_COLUMN(part));

// Relies on the caller having zeroed hText and text_len: a row without a blob returns at once and
// leaves them so.
void read_text(TextRow const& row, TextRecord& text) {
    if (row.text.id == 0) return;
    BlobReader blob{row.text};
    // A length beyond the stored bytes is damage, and gets no memory that the text could never fill.
    std::int64_t const length = std::min<std::int64_t>(row.text_len, blob.size());
    text.hText = allocate(length + 1);  // The last byte stays NUL.
    // text_len reports the bytes really read, not the column's value. With a text_len of 100 and a
    // blob of 40 bytes, 41 bytes are allocated and at most 40 reported.
    text.text_len = static_cast<std::int32_t>(blob.read(required_bytes(text.hText, length)));
}

}  // namespace

KdStatus loadText(TextRecord* text) {
    return guarded({text}, [&] {
        trace_line("Funktion loadText. textId : %d", text->text_id);
        // Reset first, so that a failed load leaves no stale handle. An old handle is overwritten,
        // not freed, so release it beforehand with deleteTextContents.
        text->hText = 0;
        text->text_len = 0;
        bool found = false;
        // Returning false ends the walk after the first row.
        kTexts.for_each({{"text_id", text->text_id}}, {}, [&](TextRow const& row) {
            found = true;
            read_text(row, *text);
            return false;
        });
        if (!found) report_and_fail(KD_NOT_FOUND);
    });
}

KdStatus storeText(TextRecord* text) {
    return guarded({text}, [&] {
        trace_line("Funktion storeText. textId : %d, textLen : %d", text->text_id, text->text_len);
        if (text->text_len < 1) fail(KD_WRONG_PARAMETER);
        // The bytes are obtained before an id is drawn, so a bad handle uses up no id.
        std::span<char const> const bytes = required_bytes(text->hText, text->text_len);
        if (text->text_id == 0) text->text_id = new_id(KD_ID_TEXT);
        // A blob is used up by one statement, whether that matches a row or not.
        auto const row = [&] { return TextRow{text->text_id, text->text_len, create_blob({bytes})}; };
        // Update comes first, so an id given by the caller replaces its row, or is inserted under
        // that same id if there is none. The second row() creates a fresh blob for the insert.
        if (!kTexts.update(row())) kTexts.insert(row());
    });
}

KdStatus storeTextEx(int32_t* text_id, char const* data, int32_t length) {
    return guarded({text_id, data}, [&] {
        // Zero passes this check but cannot be stored, as storeText refuses a text_len below 1.
        if (length < 0) fail(KD_OUT_OF_MEMORY);
        // Longer data is cut without an error: 70000 bytes are stored as 65535.
        int32_t const stored_length = std::min(length, kLongestPlainText);
        TextRecord text{*text_id, allocate_copy(std::span(data, stored_length)), stored_length};
        // storeText is guarded itself and hands back a failure as a status, so the copy is freed
        // below in that case too. The caller's id changes only on success.
        KdStatus const result = storeText(&text);
        if (result >= 0) *text_id = text.text_id;
        GlobalFree(text.hText);
        return result;
    });
}

KdStatus deleteText(int32_t text_id) {
    return guarded({}, [&] {
        trace_line("Funktion deleteText. textId : %d", text_id);
        kTexts.remove({{"text_id", text_id}});
    });
}

KdStatus deleteTextContents(TextRecord* text) {
    return guarded({text}, [&] {
        GlobalFree(text->hText);
        *text = {};
    });
}

KdStatus loadMessageList(MessageListRecord* list) {
    return guarded({list}, [&] {
        trace_line("Funktion loadMessageList. MessageListId : %d", list->message_list_id);
        Where const own{{"message_list_id", list->message_list_id}};
        ReadSnapshot const snapshot;  // The parts must be those that were summed up.
        // A part gives no more than its blob holds, so a damaged part_len claims no memory.
        list->length = select_int("SUM(MIN(part_len, LENGTH(CAST(part AS BLOB))))", kListParts.name(), own);
        list->hMessageList = 0;
        // A list without parts is no error here, unlike a missing text in loadText: the caller
        // gets length 0 and handle 0.
        if (list->length < 1) return;
        list->hMessageList = allocate(list->length);
        std::span<char> rest = bytes_of(list->hMessageList);
        kListParts.for_each(own, {}, [&](ListPart const& part) {
            std::size_t const wanted = std::min<std::size_t>(std::max(part.part_len, 0), rest.size());
            // The rest moves on by the bytes actually read, so a short part leaves no gap before
            // the next one. The walk stops once the memory is full.
            rest = rest.subspan(BlobReader{part.part}.read(rest.first(wanted)));
            return !rest.empty();
        });
    });
}

KdStatus storeMessageList(MessageListRecord* list) {
    return guarded({list}, [&] {
        trace_line("Funktion storeMessageList. MessageListId : %d, MessageListLen : %d", list->message_list_id,
                   list->length);
        // Must come before the deletion, so that a bad handle fails while the old parts are still
        // there.
        std::span<char const> rest = required_bytes(list->hMessageList, list->length);
        if (list->message_list_id == 0) list->message_list_id = new_id(KD_ID_MESSAGE_LIST);
        // The old parts go first because the new list may have fewer. If one part replaced three,
        // parts 2 and 3 would otherwise remain and be loaded with it.
        check(deleteMessageList(list->message_list_id));
        for (int32_t part_id = 1; !rest.empty(); ++part_id) {
            std::span<char const> const part = rest.first(std::min(kListPartBytes, rest.size()));
            kListParts.insert({list->message_list_id, part_id, static_cast<int32_t>(part.size()), create_blob({part})});
            rest = rest.subspan(part.size());
        }
    });
}

KdStatus deleteMessageList(int32_t message_list_id) {
    return guarded({}, [&] { kListParts.remove({{"message_list_id", message_list_id}}); });
}

KdStatus deleteMessageListContents(MessageListRecord* list) {
    return guarded({list}, [&] {
        trace_line("Funktion deleteMessageListContents.");
        // Frees the memory before the record is zeroed, since the handle is known only from there.
        GlobalFree(list->hMessageList);
        *list = {};
    });
}
