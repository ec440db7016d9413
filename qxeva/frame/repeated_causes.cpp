/*
 * Keeps a chain of live readings for each thread, whose head is the only one the static functions
 * look at. A constructor puts its object at the head and the destructor puts the outer one back,
 * so readings must end in the reverse order of their beginning, on the thread that began them.
 * first_time() fills the head's records, and post_counts(), which the destructor also runs, turns
 * them into closing messages.
 */
#include "frame/repeated_causes.hpp"

namespace qxeva {
namespace {

thread_local RepeatedCauses* innermost = nullptr;

}  // namespace

RepeatedCauses::RepeatedCauses(Reading reading)
    : outer_{innermost}, again_{reading == Reading::kAgain || (innermost != nullptr && innermost->again_)} {
    innermost = this;
}

RepeatedCauses::~RepeatedCauses() {
    innermost = outer_;
    try {
        post_counts();
    } catch (...) {
        // Out of memory for a message: the first of each cause was said.
    }
}

bool RepeatedCauses::reading_again() { return innermost != nullptr && innermost->again_; }

bool RepeatedCauses::first_time(PostedNumber code, MsgLevel level, std::string_view cause, std::string_view what,
                                std::string_view place) {
    if (innermost == nullptr) return true;
    RepeatedCauses& reading = *innermost;
    if (reading.again_) return false;
    auto const [known, is_new] = reading.met_.meet(code.number, cause);
    if (is_new) {
        // The position from meet() is the number of causes met before, which is the index that
        // this entry gets.
        reading.causes_.push_back({code, level, std::string{what}, {}});
        return true;
    }
    // The count names the first of those that it counts; the first of all was said with its own message.
    Cause& repeated = reading.causes_[known];
    // Of three meetings the first is posted, the second sets the place and the third only counts,
    // so the closing message says "2 more".
    if (repeated.more++ == 0) repeated.place = place;
    return false;
}

void RepeatedCauses::post(PostedNumber code, MsgLevel level, char const* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    vpost(code, level, format, arguments);
    va_end(arguments);
}

void RepeatedCauses::vpost(PostedNumber code, MsgLevel level, char const* format, std::va_list arguments) {
    if (!reading_again()) msg_number_vprintf(code, level, format, arguments);
}

void RepeatedCauses::post_counts() {
    // The records are taken out first, so posting works on a list that nothing else can change.
    auto const causes = std::move(causes_);
    causes_.clear();
    met_.clear();
    for (Cause const& cause : causes) {
        if (cause.more == 0) continue;
        msg_number_printf(cause.code, cause.level, "%d more %s, the first at %s", cause.more, cause.what.c_str(),
                          cause.place.c_str());
    }
}

}  // namespace qxeva
