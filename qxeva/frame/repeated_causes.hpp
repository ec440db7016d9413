// A cause that a file meets again and again is said once, where it was met first, and once more with its count.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/messages.hpp"

namespace qxeva {

/// While it lives, the reading of one file posts each cause once, the first time it meets it, and when it ends how many
/// more times it came. One that begins while another lives keeps its own causes until it ends.
class RepeatedCauses {
public:
    RepeatedCauses();
    ~RepeatedCauses();
    RepeatedCauses(RepeatedCauses const&) = delete;
    RepeatedCauses& operator=(RepeatedCauses const&) = delete;

    /// Whether the reading meets the cause for the first time, or no reading keeps causes: then the caller posts its
    /// message. Otherwise it is counted. `code` and `cause` name the cause; `what` names the things that repeat, such
    /// as "rows refused for the same reason", and `place` where this one stands: the count names the place of the
    /// first that it counts.
    static bool first_time(PostedNumber code, MsgLevel level, std::string_view cause, std::string_view what,
                           std::string_view place);

    /// Posts, for each cause met again, with its code and level, how many more times it came; then forgets them.
    void post_counts();

private:
    struct Cause {
        PostedNumber code;
        MsgLevel level;
        std::string what;
        std::string place;  ///< of the first repetition
        int more = 0;
    };

    std::map<std::pair<Status, std::string>, std::size_t> index_;
    std::vector<Cause> causes_;  // in the order met
    RepeatedCauses* outer_;
};

}  // namespace qxeva
