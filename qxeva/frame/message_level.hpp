#pragma once

namespace qxeva {

enum class MsgLevel {
    kUnspecified = -1,  ///< the text pool decides, and failing that the default level
    kOff = 0,
    kStatement = 1,
    kWarning = 2,
    kError = 3,
    kFatal = 4,
};

}  // namespace qxeva
