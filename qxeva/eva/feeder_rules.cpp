// The events that can be read from the successive states of one feeder.
//
// A row matches a fixed number of states, while a real fault lasts for any number of them: it spreads to another
// phase, the far end trips first, the poles part one by one. So each story has one row for each length and, where only
// one of its fault states needs to point at the feeder, one for each place of that state. Longer rows come first.
#include "eva/rules.hpp"

namespace qxeva {
namespace {

using Class = EventClass;
using Kind = FaultKind;
using Code = FeederStateCode;
using Flag = StateFlags;

// Flags joined in one mask are alternatives, as the comment on kLive shows: a state needs to carry
// one of them, not both. This pair therefore takes a fault that points at the feeder (kFaulted) as
// well as one that lies beyond it (kAway). It is the base of kAnyDirection and of the forward
// items below, so a flag added here widens all of them at once.
constexpr Flag kOnlyForward = Flag::kFaulted | Flag::kAway;
// The four flags that say where a fault lies, kDetect being the one that goes with no stated
// direction in the titles. kPowerSwing, kShunt, kCleared, kSound and kAbnormal are left out on
// purpose: an item built on this mask asks for a located or at least detected fault, so a swing or
// a sound state does not fill it. kNoSwing, kOpenNoSwing and kNotOwn depend on that gap.
constexpr Flag kAnyDirection = kOnlyForward | Flag::kDetect | Flag::kReverse;

// In service.
constexpr RuleItem kLoad{Code::kNoFault, Flag::kSound};
// Names no flag, so the code alone decides, and a sound, an abnormal and a shunt shot state all
// fit. Row 130 uses it after kOpen: the reclosure counts as one on a sound feeder even when the
// load that returns is not flagged kSound. With kLoad in that place, the pair kOpen and then
// kAbnormalLoad would not fit the row.
constexpr RuleItem kNoFault{Code::kNoFault};
// A shot of the shunt breaker while no fault is seen. The rows that name it (98, 117 and 158) give
// Class::kUnknown, because nothing in them tells of a fault. Where a fault came earlier, the rows
// use kShot instead, which does not look at the state code.
constexpr RuleItem kLoadInShot{Code::kNoFault, Flag::kShunt};
// Serves the single-state row 157 alone. The flag keeps it apart from kLoad in row 159: both rows
// are discardable, but this one reports Class::kAbnormal and the other Class::kNormal. The longer
// rows that ask for kLoad do not accept such a state as their healthy start or end.
constexpr RuleItem kAbnormalLoad{Code::kNoFault, Flag::kAbnormal};

// A fault seen with the breaker closed, by where it lies.
constexpr RuleItem kFault{Code::kFault};
// The strictest fault item, for a fault that points at the feeder itself. Stories without a trip
// or a shot to support them need it: {kLoad, kOwn, kLoad} in row 99 blames the feeder, whereas the
// same shape with kDistant in row 100 is a fault beyond it. Relaxing it to kForward would make
// rows 99 and 100 overlap.
constexpr RuleItem kOwn{Code::kFault, Flag::kFaulted};
// A forward fault past the end of the feeder. Where it is the only kind of fault state in a row,
// the class is kFaultBeyondFeeder, as in rows 96, 100, 111 and 125. Row 138 is the exception in
// its use: there kOwn follows, and the later state, which points at the feeder, settles the class
// as kFaultOnElement.
constexpr RuleItem kDistant{Code::kFault, Flag::kAway};
// Accepts kAway too, since each row that uses it also holds kOpen or kShot, and the breaker's
// action backs the view that the feeder is at fault. Those rows all give kFaultOnElement. For
// example {kLoad, away, open} fits row 102 and is put on the feeder, but the shorter {away, open}
// fits row 125 and is put beyond it. Do not use this item in a row without such an action.
constexpr RuleItem kForward{Code::kFault, kOnlyForward};
// A fault behind the feeder, which the rows place in the system and not on the element. Rows 112,
// 97 and 76 repeat it one, two and three times after kLoad, so that a backward fault that changes
// its phases is still told as one inception. Rows 145 and 146 let it alternate with kDetected, in
// either order, with the same class.
constexpr RuleItem kBackward{Code::kFault, Flag::kReverse};
// A fault that is seen but carries neither a forward nor a reverse mark. Because the direction is
// open, its rows (113, 121, 145, 146 and 155) stay at kFaultInSystem. The items named kMaybe add
// this flag to a direction, for places where the neighbouring states already tell enough.
constexpr RuleItem kDetected{Code::kFault, Flag::kDetect};
// Made for row 124, a fault followed by the opening of the breaker. A fault without direction is
// credited to the feeder there because the local breaker cleared it. kAway is left out since row
// 125 takes {kDistant, kOpen} and reports the fault beyond the feeder; adding it here would make
// the two rows compete for the same pair. A reverse fault fits neither of them.
constexpr RuleItem kMaybeOwn{Code::kFault, Flag::kFaulted | Flag::kDetect};
// Every use is the first fault state of a row that later reaches kOpen and then either load or
// fault again (rows 2, 14, 81, 105 and 107). The trip and what follows the reclosing carry the
// evidence, so an undirected or an away state is enough to name the feeder. Only kReverse is
// refused among the four directions, as it would contradict a fault on the element.
constexpr RuleItem kMaybeForward{Code::kFault, kOnlyForward | Flag::kDetect};
// The remainder once kOwn and kDistant have been dealt with. Rows 99, 100 and 101 have the same
// shape, load, fault, load: the first takes kFaulted, the second kAway and the third these two
// flags, so together they cover all four directions. Rows 126, 127 and 128 divide a reclosure on a
// fault in the same way. Keep the three items in step when a direction flag is added.
constexpr RuleItem kMaybeBackward{Code::kFault, Flag::kReverse | Flag::kDetect};
// Clearing one bit of the mask leaves kAway, kDetect and kReverse. It is the counterpart of kOwn:
// row 131 puts {kOpenFault, kOwn} on the element, while row 132 puts {kOpenFault, kNotOwn} in the
// system. In row 93 it marks a fault that does not yet point at the feeder, with kOwn in the next
// state, and the class is kFaultOnElement all the same. A power swing does not fit, because the
// mask never had that flag.
constexpr RuleItem kNotOwn{Code::kFault, kAnyDirection & ~Flag::kFaulted};
// Takes a fault of any direction but no swing, for the third state of row 92. With kFault there,
// {kLoad, kOwn, kSwing} would fit row 92 as well, and since that stands before row 94, the story
// of a fault followed by a power swing would have two claimants.
constexpr RuleItem kNoSwing{Code::kFault, kAnyDirection};
// A swing shares the code kFault with real faults, so the flag is what separates them. It does not
// place a fault by itself: alone it gives kUnknown in row 156, and after another fault the class
// follows that one, on the element after kOwn (row 143) and in the system after kNotOwn (row 144).
// Two swing states in succession have no row of their own and fit the general row 147.
constexpr RuleItem kSwing{Code::kFault, Flag::kPowerSwing};
// The shot is under way and the fault is still seen, but no state before it tells where the fault
// lies. Rows 116 and 154 therefore stay at kFaultInSystem. As soon as a forward fault precedes the
// shot, row 108 with kForward and kShot puts it on the feeder.
constexpr RuleItem kFaultInShot{Code::kFault, Flag::kShunt};

// At least one pole open.
constexpr RuleItem kOpen{Code::kClearedSound, Flag::kCleared};
// The breaker has opened but a fault is still seen, in contrast to kOpen, whose code is
// kClearedSound. With no flag given it covers kOpenOwn, kOpenNoSwing and kOpenSwing as well, so
// the rows for those must keep their own distinction in mind. Row 70 uses it for poles that part
// one after another: {kLoad, kForward, kOpenFault, kOpen} is one clearance and not a second fault.
constexpr RuleItem kOpenFault{Code::kClearedFault};
// Needed for the first state of row 142, where a fault that outlasts the opening still points at
// the feeder. The second state is left free as kOpenFault. If the first one lacks kFaulted, the
// pair falls to row 149, which names the same two codes but goes no further than kFaultInSystem.
// Row 142 has to stay ahead of that general row.
constexpr RuleItem kOpenOwn{Code::kClearedFault, Flag::kFaulted};
// The open-breaker twin of kNoSwing, used in row 123 behind kNotOwn. Leaving out kPowerSwing gives
// {kNotOwn, kOpenSwing} to row 141, whose title says that the fault was cleared. With kOpenFault
// here, row 123 would claim that pair too and say that the fault remains.
constexpr RuleItem kOpenNoSwing{Code::kClearedFault, kAnyDirection};
// A swing seen while a pole is open shares the code of an open-breaker fault, and only the flag
// tells them apart. On its own it is row 160, an unbalanced power swing of unknown class. That row
// has to stand before row 161, whose kOpenFault has no flag limit and would cover the same state
// as a cleared fault.
constexpr RuleItem kOpenSwing{Code::kClearedFault, Flag::kPowerSwing};

// Whatever the position of the breaker.
constexpr RuleItem kShot{kAnyState, Flag::kShunt};
// Leaves the code open so that a fault state counts whether the breaker is still closed or some
// pole has already parted. Its rows put it, once or several times, directly before kOpen. Take row
// 42 with a fault whose first pole opens in the fourth state: the states read load, forward fault,
// fault, fault with a pole open, open, and both kBurning places are filled. kFault would reject
// the fourth state because of its code. A sound or swing state does not fit.
constexpr RuleItem kBurning{kAnyState, kAnyDirection};
// Lets the second fault state of row 72 name the feeder when the first did not. Row 71 covers the
// other order, kForward and then kFault, both with the breaker closed. An example is load, a
// detected fault, a faulted state with one pole open, open: row 71 fails at the undirected second
// state, while row 72 accepts it as kFault and finds the direction here. The free code is needed
// because the pole may have parted by then.
constexpr RuleItem kBurningForward{kAnyState, kOnlyForward};
// Used in row 39 after kLive, so it is the state that ties the story to the feeder. kLive may be
// load or any fault, even a reverse one, and kClearing that follows is just as wide; without the
// refusal of kReverse here, a wholly backward sequence ending in a trip and a reclosing would be
// put on the element. kDetect is allowed because the opening and the returning load support the
// local clearance.
constexpr RuleItem kBurningMaybeForward{kAnyState, kOnlyForward | Flag::kDetect};
/// Any stage between inception and dead time: the poles part one by one, and the isolated line rings down.
constexpr RuleItem kClearing{kAnyState, kAnyDirection | Flag::kCleared};
/// Load or fault, so that a row serves whether or not the record begins before the inception.
constexpr RuleItem kLive{kAnyState, kAnyDirection | Flag::kSound};

// clang-format off
constexpr Rule kRules[] = {
    /* 0 */ {},

    // Eight states
    /* 1 */ {"{|Fault inception, tripping and successful autoreclosing|}",
        {kLoad, kFault, kFault, kFault, kFault, kFault, kOpen, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulAutoreclosing | Kind::kEvolving},

    // Seven states
    /* 2 */ {"{|Fault inception, tripping and successful autoreclosing|}",
        {kLoad, kMaybeForward, kClearing, kClearing, kClearing, kOpen, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulAutoreclosing | Kind::kEvolving},
    /* 3 */ {"{|Fault inception, unsuccessful autoreclosing and 2nd tripping|}",
        {kLoad, kOwn, kFault, kFault, kOpen, kFault, kOpen},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 4 */ {"{|Fault inception, unsuccessful autoreclosing and 2nd tripping|}",
        {kLoad, kForward, kClearing, kOpen, kFault, kBurning, kOpen},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 5 */ {"{|Fault inception, elimination, autoreclosing, restrike and final clearance|}",
        {kLoad, kOwn, kOpen, kLoad, kOwn, kFault, kOpen},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 6 */ {"{|Fault inception, elimination, autoreclosing, restrike and final clearance|}",
        {kLoad, kForward, kClearing, kOpen, kLoad, kForward, kOpen},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 7 */ {"{|Fault inception on feeder and clearance by shunt CB shot|}",
        {kLoad, kFault, kFault, kFault, kForward, kShot, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulShuntShot | Kind::kEvolving},
    /* 8 */ {"{|Fault inception, unsuccessful CB shot and unsuccessful autoreclosing|}",
        {kLoad, kForward, kShot, kFault, kOpen, kFault, kOpen},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing | Kind::kUnsuccessfulShuntShot},
    /* 9 */ {"{|Fault inception, unsuccessful CB shot and successful autoreclosing|}",
        {kLoad, kFault, kForward, kShot, kFault, kOpen, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulAutoreclosing | Kind::kUnsuccessfulShuntShot},
    /* 10 */ {"{|Several self-extinguishing faults on feeder|}",
        {kLoad, kOwn, kLoad, kFault, kLoad, kFault, kLoad}, Class::kFaultOnElement, Kind::kSelfExtinguishing},
    /* 11 */ {"{|Several self-extinguishing faults on feeder|}",
        {kLoad, kFault, kLoad, kOwn, kLoad, kFault, kLoad}, Class::kFaultOnElement, Kind::kSelfExtinguishing},
    /* 12 */ {"{|Several self-extinguishing faults on feeder|}",
        {kLoad, kFault, kLoad, kFault, kLoad, kOwn, kLoad}, Class::kFaultOnElement, Kind::kSelfExtinguishing},
    /* 13 */ {"{|Several self-extinguishing faults, somewhere|}",
        {kLoad, kFault, kLoad, kFault, kLoad, kFault, kLoad}, Class::kFaultInSystem, Kind::kSelfExtinguishing},

    // Six states
    /* 14 */ {"{|Fault inception, tripping and successful autoreclosing|}",
        {kLoad, kMaybeForward, kClearing, kClearing, kOpen, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulAutoreclosing | Kind::kEvolving},
    /* 15 */ {"{|Fault clearance by breaker operation and successful autoreclosing|}",
        {kFault, kFault, kFault, kFault, kOpen, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulAutoreclosing | Kind::kEvolving},
    /* 16 */ {"{|Fault inception, unsuccessful autoreclosing and 2nd tripping|}",
        {kLoad, kForward, kClearing, kOpen, kFault, kOpen},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 17 */ {"{|Fault inception, elimination, autoreclosing, restrike and final clearance|}",
        {kLoad, kForward, kOpen, kLoad, kForward, kOpen},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 18 */ {"{|Fault inception and clearance by local breaker|}",
        {kLoad, kForward, kBurning, kBurning, kBurning, kOpen}, Class::kFaultOnElement, Kind::kEvolving},
    /* 19 */ {"{|Fault inception and clearance by local breaker|}",
        {kLoad, kFault, kForward, kBurning, kBurning, kOpen}, Class::kFaultOnElement, Kind::kEvolving},
    /* 20 */ {"{|Fault inception on feeder and clearance by shunt CB shot|}",
        {kLoad, kFault, kFault, kForward, kShot, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulShuntShot | Kind::kEvolving},
    /* 21 */ {"{|Fault inception on feeder and clearance by shunt CB shot|}",
        {kLoad, kFault, kForward, kFault, kShot, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulShuntShot | Kind::kEvolving},
    /* 22 */ {"{|Fault inception on feeder and clearance by shunt CB shot|}",
        {kLoad, kForward, kFault, kFault, kShot, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulShuntShot | Kind::kEvolving},
    /* 23 */ {"{|Fault inception on feeder and shunt CB shot|}",
        {kLoad, kFault, kFault, kFault, kForward, kShot}, Class::kFaultOnElement, Kind::kEvolving},
    /* 24 */ {"{|Fault clearance by shunt CB shot|}",
        {kFault, kFault, kFault, kForward, kShot, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulShuntShot | Kind::kEvolving},
    /* 25 */ {"{|Self-extinguishing fault on feeder and subsequent shunt CB shot|}",
        {kLoad, kOwn, kFault, kLoad, kShot, kLoad}, Class::kFaultOnElement, Kind::kSelfExtinguishing | Kind::kEvolving},
    /* 26 */ {"{|Self-extinguishing fault on feeder and subsequent shunt CB shot|}",
        {kLoad, kFault, kOwn, kLoad, kShot, kLoad}, Class::kFaultOnElement, Kind::kSelfExtinguishing | Kind::kEvolving},
    /* 27 */ {"{|Self-extinguishing fault on feeder and subsequent shunt CB shot|}",
        {kLoad, kOwn, kFault, kFault, kLoad, kShot},
        Class::kFaultOnElement, Kind::kSelfExtinguishing | Kind::kEvolving},
    /* 28 */ {"{|Self-extinguishing fault on feeder and subsequent shunt CB shot|}",
        {kLoad, kOwn, kLoad, kLoad, kShot, kLoad}, Class::kFaultOnElement, Kind::kSelfExtinguishing},
    /* 29 */ {"{|Evolving, self-extinguishing fault on feeder|}",
        {kLoad, kOwn, kFault, kFault, kFault, kLoad},
        Class::kFaultOnElement, Kind::kSelfExtinguishing | Kind::kEvolving},
    /* 30 */ {"{|Evolving, self-extinguishing fault on feeder|}",
        {kLoad, kFault, kOwn, kFault, kFault, kLoad},
        Class::kFaultOnElement, Kind::kSelfExtinguishing | Kind::kEvolving},
    /* 31 */
    {"{|Reclosure on sound feeder, fault restrike, unsuccessful shunt CB shot and clearance by local breaker|}",
        {kOpen, kLoad, kForward, kShot, kFault, kOpen},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing | Kind::kUnsuccessfulShuntShot},
    /* 32 */ {"{|Reclosure on sound feeder, fault restrike and unsuccessful shunt CB shot|}",
        {kOpen, kLoad, kFault, kForward, kShot, kFault},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing | Kind::kUnsuccessfulShuntShot},
    /* 33 */ {"{|Reclosure on sound feeder, fault restrike and clearance by local breaker|}",
        {kOpen, kLoad, kForward, kBurning, kBurning, kOpen},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 34 */ {"{|Feeder fault, unsuccessful CB shot and unsuccessful autoreclosing|}",
        {kForward, kShot, kFault, kOpen, kFault, kOpen},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing | Kind::kUnsuccessfulShuntShot},
    /* 35 */ {"{|Feeder fault, unsuccessful CB shot and successful autoreclosing|}",
        {kLive, kForward, kShot, kFault, kOpen, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulAutoreclosing | Kind::kUnsuccessfulShuntShot},

    // Five states
    /* 36 */ {"{|Fault inception, unsuccessful autoreclosing and 2nd tripping|}",
        {kLoad, kForward, kOpen, kFault, kOpen},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 37 */ {"{|Fault inception, tripping and successful autoreclosing|}",
        {kLoad, kOwn, kFault, kOpen, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulAutoreclosing | Kind::kEvolving},
    /* 38 */ {"{|Fault inception, tripping and successful autoreclosing|}",
        {kLoad, kFault, kOpenFault, kOpen, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulAutoreclosing | Kind::kEvolving},
    /* 39 */ {"{|Fault clearance by breaker operation and successful autoreclosing|}",
        {kLive, kBurningMaybeForward, kClearing, kOpen, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulAutoreclosing | Kind::kEvolving},
    /* 40 */ {"{|Fault inception on feeder|}",
        {kLoad, kOwn, kFault, kFault, kFault}, Class::kFaultOnElement, Kind::kEvolving},
    /* 41 */ {"{|Fault inception on feeder|}",
        {kLoad, kFault, kOwn, kFault, kFault}, Class::kFaultOnElement, Kind::kEvolving},
    /* 42 */ {"{|Fault inception and clearance by local breaker|}",
        {kLoad, kForward, kBurning, kBurning, kOpen}, Class::kFaultOnElement, Kind::kEvolving},
    /* 43 */ {"{|Fault inception and clearance by local breaker|}",
        {kLoad, kFault, kForward, kBurning, kOpen}, Class::kFaultOnElement, Kind::kEvolving},
    /* 44 */ {"{|Fault inception on feeder and clearance by shunt CB shot|}",
        {kLoad, kFault, kForward, kShot, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulShuntShot | Kind::kEvolving},
    /* 45 */ {"{|Fault inception on feeder and clearance by shunt CB shot|}",
        {kLoad, kForward, kFault, kShot, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulShuntShot | Kind::kEvolving},
    /* 46 */ {"{|Fault inception on feeder and shunt CB shot|}",
        {kLoad, kFault, kFault, kForward, kShot}, Class::kFaultOnElement, Kind::kEvolving},
    /* 47 */ {"{|Fault inception on feeder and shunt CB shot|}",
        {kLoad, kFault, kForward, kFault, kShot}, Class::kFaultOnElement, Kind::kEvolving},
    /* 48 */ {"{|Fault inception on feeder and shunt CB shot|}",
        {kLoad, kForward, kFault, kFault, kShot}, Class::kFaultOnElement, Kind::kEvolving},
    /* 49 */ {"{|Fault clearance by shunt CB shot|}",
        {kFault, kFault, kForward, kShot, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulShuntShot | Kind::kEvolving},
    /* 50 */ {"{|Fault clearance by shunt CB shot|}",
        {kFault, kForward, kFault, kShot, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulShuntShot | Kind::kEvolving},
    /* 51 */ {"{|Fault clearance by shunt CB shot|}",
        {kForward, kFault, kFault, kShot, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulShuntShot | Kind::kEvolving},
    /* 52 */ {"{|Self-extinguishing fault on feeder and subsequent shunt CB shot|}",
        {kLoad, kOwn, kLoad, kShot, kLoad}, Class::kFaultOnElement, Kind::kSelfExtinguishing},
    /* 53 */ {"{|Self-extinguishing fault on feeder and subsequent shunt CB shot|}",
        {kLoad, kOwn, kFault, kLoad, kShot}, Class::kFaultOnElement, Kind::kSelfExtinguishing | Kind::kEvolving},
    /* 54 */ {"{|Self-extinguishing fault on feeder and subsequent shunt CB shot|}",
        {kLoad, kFault, kOwn, kLoad, kShot}, Class::kFaultOnElement, Kind::kSelfExtinguishing | Kind::kEvolving},
    /* 55 */ {"{|Self-extinguishing fault on feeder and subsequent breaker opening and autoreclosing|}",
        {kLoad, kOwn, kLoad, kOpen, kLoad},
        Class::kFaultOnElement, Kind::kSelfExtinguishing | Kind::kSuccessfulAutoreclosing},
    /* 56 */ {"{|Self-extinguishing fault on feeder and subsequent breaker opening and autoreclosing|}",
        {kFault, kOwn, kLoad, kOpen, kLoad},
        Class::kFaultOnElement, Kind::kSelfExtinguishing | Kind::kSuccessfulAutoreclosing | Kind::kEvolving},
    /* 57 */ {"{|Reclosure on fault and clearance by local breaker|}",
        {kOpen, kFault, kBurning, kBurning, kOpen},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 58 */ {"{|Fault inception, elimination, autoreclosing and fault restrike|}",
        {kLoad, kForward, kOpen, kLoad, kForward},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 59 */ {"{|Evolving, self-extinguishing fault on feeder|}",
        {kLoad, kOwn, kFault, kFault, kLoad}, Class::kFaultOnElement, Kind::kSelfExtinguishing | Kind::kEvolving},
    /* 60 */ {"{|Several self-extinguishing faults on feeder|}",
        {kLoad, kOwn, kLoad, kFault, kLoad}, Class::kFaultOnElement, Kind::kSelfExtinguishing},
    /* 61 */ {"{|Several self-extinguishing faults on feeder|}",
        {kLoad, kFault, kLoad, kOwn, kLoad}, Class::kFaultOnElement, Kind::kSelfExtinguishing},
    /* 62 */ {"{|Several self-extinguishing faults, somewhere|}",
        {kLoad, kFault, kLoad, kFault, kLoad}, Class::kFaultInSystem, Kind::kSelfExtinguishing},
    /* 63 */ {"{|Reclosure on sound feeder, fault restrike and clearance by shunt CB shot|}",
        {kOpen, kLoad, kForward, kShot, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kUnsuccessfulAutoreclosing | Kind::kSuccessfulShuntShot},
    /* 64 */ {"{|Reclosure on sound feeder, fault restrike and unsuccessful shunt CB shot|}",
        {kOpen, kLoad, kForward, kShot, kFault},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing | Kind::kUnsuccessfulShuntShot},
    /* 65 */ {"{|Reclosure on sound feeder, fault restrike and shunt CB shot|}",
        {kOpen, kLoad, kFault, kForward, kShot}, Class::kFaultOnElement, Kind::kUnsuccessfulAutoreclosing},
    /* 66 */ {"{|Reclosure on sound feeder, fault restrike and clearance by local breaker|}",
        {kOpen, kLoad, kForward, kBurning, kOpen},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 67 */ {"{|Reclosure on fault and clearance by local breaker|}",
        {kOpen, kOpenFault, kFault, kBurning, kOpen},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},

    // Four states
    /* 68 */ {"{|Fault inception, tripping and successful autoreclosing|}",
        {kLoad, kForward, kOpen, kLoad}, Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulAutoreclosing},
    /* 69 */ {"{|Fault inception, tripping and unsuccessful autoreclosing|}",
        {kLoad, kForward, kOpen, kForward},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 70 */ {"{|Fault inception and clearance by evolving breaker position|}",
        {kLoad, kForward, kOpenFault, kOpen}, Class::kFaultOnElement},
    /* 71 */ {"{|Fault inception and clearance by local breaker|}",
        {kLoad, kForward, kFault, kOpen}, Class::kFaultOnElement, Kind::kEvolving},
    /* 72 */ {"{|Fault inception and clearance by local breaker|}",
        {kLoad, kFault, kBurningForward, kOpen}, Class::kFaultOnElement, Kind::kEvolving},
    /* 73 */ {"{|Fault inception on feeder and clearance by shunt CB shot|}",
        {kLoad, kForward, kShot, kLoad}, Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulShuntShot},
    /* 74 */ {"{|Fault inception on feeder and shunt CB shot|}",
        {kLoad, kFault, kForward, kShot}, Class::kFaultOnElement, Kind::kEvolving},
    /* 75 */ {"{|Fault inception on feeder and shunt CB shot|}",
        {kLoad, kForward, kFault, kShot}, Class::kFaultOnElement, Kind::kEvolving},
    /* 76 */ {"{|Backward fault inception|}",
        {kLoad, kBackward, kBackward, kBackward}, Class::kFaultInSystem, Kind::kEvolving},
    /* 77 */ {"{|Fault clearance by shunt CB shot|}",
        {kFault, kForward, kShot, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulShuntShot | Kind::kEvolving},
    /* 78 */ {"{|Fault clearance by shunt CB shot|}",
        {kForward, kFault, kShot, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulShuntShot | Kind::kEvolving},
    /* 79 */ {"{|Self-extinguishing fault on feeder and subsequent shunt CB shot|}",
        {kLoad, kOwn, kLoad, kShot}, Class::kFaultOnElement, Kind::kSelfExtinguishing},
    /* 80 */ {"{|Reclosure on fault and clearance by local breaker|}",
        {kOpen, kFault, kBurning, kOpen}, Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 81 */ {"{|Evolving fault cleared by breaker operation and successful autoreclosing|}",
        {kMaybeForward, kBurning, kOpen, kLoad},
        Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulAutoreclosing | Kind::kEvolving},
    /* 82 */ {"{|Fault elimination, autoreclosing and restrike|}",
        {kForward, kOpen, kLoad, kForward},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 83 */ {"{|Evolving, self-extinguishing fault on feeder|}",
        {kLoad, kOwn, kFault, kLoad}, Class::kFaultOnElement, Kind::kSelfExtinguishing | Kind::kEvolving},
    /* 84 */ {"{|Evolving, self-extinguishing fault on feeder|}",
        {kLoad, kFault, kOwn, kLoad}, Class::kFaultOnElement, Kind::kSelfExtinguishing | Kind::kEvolving},
    /* 85 */ {"{|Fault inception on feeder|}", {kLoad, kOwn, kFault, kFault}, Class::kFaultOnElement, Kind::kEvolving},
    /* 86 */ {"{|Fault inception and extinction/clearance, somewhere|}",
        {kLoad, kMaybeBackward, kMaybeBackward, kLoad}, Class::kFaultInSystem},
    /* 87 */ {"{|Fault extinction and subsequent breaker opening and autoreclosing|}",
        {kForward, kLoad, kOpen, kLoad},
        Class::kFaultOnElement, Kind::kSelfExtinguishing | Kind::kSuccessfulAutoreclosing},
    /* 88 */ {"{|Reclosure on sound feeder, fault restrike and shunt CB shot|}",
        {kOpen, kLoad, kForward, kShot}, Class::kFaultOnElement, Kind::kUnsuccessfulAutoreclosing},
    /* 89 */ {"{|Reclosure on sound feeder, fault restrike and clearance by local breaker|}",
        {kOpen, kLoad, kForward, kOpen}, Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 90 */ {"{|Reclosure on fault and clearance by local breaker|}",
        {kOpen, kOpenFault, kFault, kOpen},
        Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},

    // Three states
    /* 91 */ {"{|Fault inception on feeder and shunt CB shot|}", {kLoad, kForward, kShot}, Class::kFaultOnElement},
    /* 92 */ {"{|Fault inception on feeder|}", {kLoad, kOwn, kNoSwing}, Class::kFaultOnElement, Kind::kEvolving},
    /* 93 */ {"{|Fault inception on feeder|}", {kLoad, kNotOwn, kOwn}, Class::kFaultOnElement, Kind::kEvolving},
    /* 94 */ {"{|Fault inception on feeder, followed by power swing|}", {kLoad, kOwn, kSwing}, Class::kFaultOnElement},
    /* 95 */ {"{|Fault inception and clearance by local breaker, followed by power swing|}",
        {kLoad, kOwn, kOpenSwing}, Class::kFaultOnElement},
    /* 96 */ {"{|Distant fault inception|}", {kLoad, kDistant, kDistant}, Class::kFaultBeyondFeeder, Kind::kEvolving},
    /* 97 */ {"{|Backward fault inception|}", {kLoad, kBackward, kBackward}, Class::kFaultInSystem, Kind::kEvolving},
    /* 98 */ {"{|Manual shunt breaker shot (no fault)|}", {kLoad, kLoadInShot, kLoad}, Class::kUnknown},
    /* 99 */ {"{|Self-extinguishing fault on feeder|}",
        {kLoad, kOwn, kLoad}, Class::kFaultOnElement, Kind::kSelfExtinguishing},
    /* 100 */ {"{|Self-extinguishing distant fault|}",
        {kLoad, kDistant, kLoad}, Class::kFaultBeyondFeeder, Kind::kSelfExtinguishing},
    /* 101 */ {"{|Fault inception and extinction/clearance, somewhere|}",
        {kLoad, kMaybeBackward, kLoad}, Class::kFaultInSystem},
    /* 102 */ {"{|Fault inception and clearance by local breaker|}", {kLoad, kForward, kOpen}, Class::kFaultOnElement},
    /* 103 */ {"{|Reclosure on sound feeder and fault restrike|}",
        {kOpen, kLoad, kForward}, Class::kFaultOnElement, Kind::kUnsuccessfulAutoreclosing},
    /* 104 */ {"{|Reclosure on fault and clearance by local breaker|}",
        {kOpen, kFault, kOpen}, Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 105 */ {"{|Fault clearance by breaker operation and successful autoreclosing|}",
        {kMaybeForward, kOpen, kLoad}, Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulAutoreclosing},
    /* 106 */ {"{|Fault extinction and subsequent breaker opening|}",
        {kForward, kLoad, kOpen}, Class::kFaultOnElement, Kind::kSelfExtinguishing},
    /* 107 */ {"{|Fault clearance by breaker operation and unsuccessful autoreclosing|}",
        {kMaybeForward, kOpen, kFault}, Class::kFaultOnElement, Kind::kPermanent | Kind::kUnsuccessfulAutoreclosing},
    /* 108 */ {"{|Fault on feeder cleared by shunt CB shot|}",
        {kForward, kShot, kLoad}, Class::kFaultOnElement, Kind::kTransient | Kind::kSuccessfulShuntShot},
    /* 109 */ {"{|Fault on feeder and unsuccessful shunt CB shot|}",
        {kForward, kShot, kFault}, Class::kFaultOnElement, Kind::kUnsuccessfulShuntShot},

    // Two states
    /* 110 */ {"{|Fault inception on feeder|}", {kLoad, kOwn}, Class::kFaultOnElement},
    /* 111 */ {"{|Distant fault inception|}", {kLoad, kDistant}, Class::kFaultBeyondFeeder},
    /* 112 */ {"{|Backward fault inception|}", {kLoad, kBackward}, Class::kFaultInSystem},
    /* 113 */ {"{|Fault inception|}", {kLoad, kDetected}, Class::kFaultInSystem},
    /* 114 */ {"{|Fault on feeder and shunt CB shot|}", {kOwn, kShot}, Class::kFaultOnElement},
    /* 115 */ {"{|Distant fault on feeder and shunt CB shot|}", {kDistant, kShot}, Class::kFaultBeyondFeeder},
    /* 116 */ {"{|Shunt circuit breaker shot|}",
        {kFaultInShot, kLoad}, Class::kFaultInSystem, Kind::kSuccessfulShuntShot},
    /* 117 */ {"{|Shunt circuit breaker shot|}", {kLoadInShot, kLoad}, Class::kUnknown},
    /* 118 */ {"{|Fault extinction on feeder|}", {kOwn, kLoad}, Class::kFaultOnElement, Kind::kSelfExtinguishing},
    /* 119 */ {"{|Distant fault extinction|}", {kDistant, kLoad}, Class::kFaultBeyondFeeder, Kind::kSelfExtinguishing},
    /* 120 */ {"{|Backward fault extinction|}", {kBackward, kLoad}, Class::kFaultInSystem},
    /* 121 */ {"{|Fault extinction|}", {kDetected, kLoad}, Class::kFaultInSystem},
    /* 122 */ {"{|Breaker operation but fault remains|}", {kOwn, kOpenFault}, Class::kFaultOnElement},
    /* 123 */ {"{|Breaker operation but fault remains|}", {kNotOwn, kOpenNoSwing}, Class::kFaultInSystem},
    /* 124 */ {"{|Fault clearance by breaker operation|}", {kMaybeOwn, kOpen}, Class::kFaultOnElement},
    /* 125 */ {"{|Distant fault clearance by breaker operation|}", {kDistant, kOpen}, Class::kFaultBeyondFeeder},
    /* 126 */ {"{|Breaker reclosure on faulted feeder|}",
        {kOpen, kOwn}, Class::kFaultOnElement, Kind::kUnsuccessfulAutoreclosing},
    /* 127 */ {"{|Breaker reclosure on distant fault|}",
        {kOpen, kDistant}, Class::kFaultBeyondFeeder, Kind::kUnsuccessfulAutoreclosing},
    /* 128 */ {"{|Breaker reclosure on fault state|}",
        {kOpen, kMaybeBackward}, Class::kFaultInSystem, Kind::kUnsuccessfulAutoreclosing},
    /* 129 */ {"{|Fault inception while phase open|}", {kOpen, kOpenFault}, Class::kFaultInSystem},
    /* 130 */ {"{|Breaker reclosure on sound feeder|}", {kOpen, kNoFault}, Class::kNormal},
    /* 131 */ {"{|Breaker reclosure on fault state|}",
        {kOpenFault, kOwn}, Class::kFaultOnElement, Kind::kUnsuccessfulAutoreclosing},
    /* 132 */ {"{|Breaker reclosure on fault state|}",
        {kOpenFault, kNotOwn}, Class::kFaultInSystem, Kind::kUnsuccessfulAutoreclosing},
    /* 133 */ {"{|Breaker opening|}", {kLoad, kOpen}, Class::kNormal},
    /* 134 */ {"{|Evolving fault on feeder|}", {kOwn, kOwn}, Class::kFaultOnElement},
    /* 135 */ {"{|Evolving distant fault|}", {kDistant, kDistant}, Class::kFaultBeyondFeeder},
    /* 136 */ {"{|Evolving backward fault|}", {kBackward, kBackward}, Class::kFaultInSystem},
    /* 137 */ {"{|Evolving fault on feeder|}", {kOwn, kNotOwn}, Class::kFaultOnElement},
    /* 138 */ {"{|Evolving fault on feeder|}", {kDistant, kOwn}, Class::kFaultOnElement},
    /* 139 */ {"{|Evolving fault on feeder|}", {kMaybeBackward, kOwn}, Class::kFaultOnElement},
    /* 140 */ {"{|Fault cleared by breaker and power swing|}", {kOwn, kOpenSwing}, Class::kFaultOnElement},
    /* 141 */ {"{|Fault cleared by breaker and power swing|}", {kNotOwn, kOpenSwing}, Class::kFaultInSystem},
    /* 142 */ {"{|Evolving fault on feeder|}", {kOpenOwn, kOpenFault}, Class::kFaultOnElement},
    /* 143 */ {"{|Fault extinction and power swing|}", {kOwn, kSwing}, Class::kFaultOnElement},
    /* 144 */ {"{|Fault extinction and power swing|}", {kNotOwn, kSwing}, Class::kFaultInSystem},
    /* 145 */ {"{|Evolving backward fault|}", {kBackward, kDetected}, Class::kFaultInSystem},
    /* 146 */ {"{|Evolving backward fault|}", {kDetected, kBackward}, Class::kFaultInSystem},
    /* 147 */ {"{|Evolving fault|}", {kFault, kFault}, Class::kFaultInSystem},
    /* 148 */ {"{|Evolving cleared situation|}", {kOpen, kOpen}, Class::kUnknown, Kind::kDiscardable},
    /* 149 */ {"{|Cleared fault state|}", {kOpenFault, kOpenFault}, Class::kFaultInSystem},
    /* 150 */ {"{|Evolving no-fault|}", {kLoad, kLoad}, Class::kNormal, Kind::kDiscardable},

    // One state
    /* 151 */ {"{|Fault on feeder|}", {kOwn}, Class::kFaultOnElement},
    /* 152 */ {"{|Distant forward fault|}", {kDistant}, Class::kFaultBeyondFeeder},
    /* 153 */ {"{|Fault in backward direction|}", {kBackward}, Class::kFaultInSystem},
    /* 154 */ {"{|Shunt circuit breaker shot|}", {kFaultInShot}, Class::kFaultInSystem},
    /* 155 */ {"{|Fault detected|}", {kDetected}, Class::kFaultInSystem},
    /* 156 */ {"{|Power swing|}", {kSwing}, Class::kUnknown},
    /* 157 */ {"{|Abnormal no-fault state|}", {kAbnormalLoad}, Class::kAbnormal, Kind::kDiscardable},
    /* 158 */ {"{|Shunt circuit breaker shot|}", {kLoadInShot}, Class::kUnknown},
    /* 159 */ {"{|No-fault state|}", {kLoad}, Class::kNormal, Kind::kDiscardable},
    /* 160 */ {"{|Unbalanced power swing|}", {kOpenSwing}, Class::kUnknown},
    /* 161 */ {"{|Cleared fault state|}", {kOpenFault}, Class::kFaultInSystem},
    /* 162 */ {"{|Cleared sound state|}", {kOpen}, Class::kUnknown, Kind::kDiscardable},

    /* 163 */ {"{|Invalid state|}", {}, Class::kUnknown, Kind::kDiscardable},
    /* 164 */ {},
};
// clang-format on

}  // namespace

// constinit makes the compiler reject the table unless it can be built at compile time, so it is
// ready before any dynamic initialisation and can be used from there; kRules has to stay constexpr
// for this. The numbers beside the rows, 0 to 164, are their positions in the array but mere
// comments, so a row inserted in the middle means renumbering all that follow. Put a narrow row
// before the general one of the same length: rows 10 to 12, which require kOwn in one place,
// precede row 13, which fits the same states without it.
constinit RuleTable const FEEDER_RULES{kRules};

}  // namespace qxeva
