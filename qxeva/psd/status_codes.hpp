/*
 * Gives the power-system description its status numbers, grouped by the kind of event that they
 * report. `for_each_table` pairs the codes for full tables with their tables, and `sort_all`
 * reports an unknown sort mode with one of the others. The groups do not follow the numbers
 * strictly, so search the whole list before giving a number to a new code: two constants with the
 * same value would still compile.
 */
#pragma once

#include "frame/status.hpp"

namespace qxeva {

// A table is full.
inline constexpr Status kPsdTooManyConfigurationVersions = 3013;
inline constexpr Status kPsdTooManyRegions = 3014;
inline constexpr Status kPsdTooManySpots = 3015;
inline constexpr Status kPsdTooManyStations = 3016;
inline constexpr Status kPsdTooManyBays = 3017;
inline constexpr Status kPsdTooManyCubicles = 3018;
inline constexpr Status kPsdTooManyLines = 3019;
// These numbers do not follow the order of the tables in `for_each_table`. Families are visited
// fourth, yet counting on from 3013 would give 3016, the code for stations. Take the code from
// `when_full` instead of computing it.
inline constexpr Status kPsdTooManyFamilies = 3020;
inline constexpr Status kPsdTooManyRelationships = 3021;
inline constexpr Status kPsdTooManyNetworks = 3022;
inline constexpr Status kPsdTooManyNodes = 3023;
inline constexpr Status kPsdTooManyBranches = 3024;
// A busbar or a feeder also has a node of its own, so it needs room in two tables, and 3023 can
// apply to it as well.
inline constexpr Status kPsdTooManyBusbars = 3025;
inline constexpr Status kPsdTooManyFeeders = 3026;
// Switches, loads and line sections likewise each need a branch besides their own record.
inline constexpr Status kPsdTooManySwitches = 3027;
inline constexpr Status kPsdTooManyLoads = 3028;
inline constexpr Status kPsdTooManyLineSections = 3029;
inline constexpr Status kPsdTooManySectionCouplings = 3030;
inline constexpr Status kPsdTooManyDevices = 3031;
inline constexpr Status kPsdTooManyAnalogChannels = 3032;
// The next number, 3034, is taken, so the code for a further table cannot continue this run.
inline constexpr Status kPsdTooManyBinaryChannels = 3033;

// A definition is incomplete.
inline constexpr Status kPsdNameMissing = 3034;
inline constexpr Status kPsdLabelMissing = 3035;
inline constexpr Status kPsdStationNameMissing = 3037;
inline constexpr Status kPsdNetworkNameMissing = 3038;
// A section coupling links two branches, and separate codes tell which of the two names is
// lacking.
inline constexpr Status kPsdBranch1NameMissing = 3039;
inline constexpr Status kPsdBranch2NameMissing = 3040;
// Feeder data ask for at least 1 A. The -1 that the delimited tables store for a value not given
// lies below that bound.
inline constexpr Status kPsdNominalCurrentTooLow = 3041;

// The record exists already.
inline constexpr Status kPsdDuplicateConfigurationVersion = 3043;
// Names are compared without regard to the case of A to Z, so "North" and "NORTH" are the same
// key.
inline constexpr Status kPsdDuplicateRegion = 3044;
inline constexpr Status kPsdDuplicateSpot = 3045;
inline constexpr Status kPsdDuplicateStation = 3046;
inline constexpr Status kPsdDuplicateBay = 3047;
inline constexpr Status kPsdDuplicateCubicle = 3048;
inline constexpr Status kPsdDuplicateLine = 3049;
inline constexpr Status kPsdDuplicateFamily = 3050;
// A relationship has no name to compare, but its two sides can be compared as values with the `==`
// of `PsdObjectReference`.
inline constexpr Status kPsdDuplicateRelationship = 3051;
inline constexpr Status kPsdDuplicateNetwork = 3052;
// Whether a node name may recur in another network depends on `node_names_global`; for branches it
// is `branch_names_global`.
inline constexpr Status kPsdDuplicateNode = 3053;
inline constexpr Status kPsdDuplicateBranch = 3054;
inline constexpr Status kPsdDuplicateLoad = 3057;
inline constexpr Status kPsdDuplicateSectionCoupling = 3058;
inline constexpr Status kPsdDuplicateDevice = 3059;
// A channel key is unique only within its device, so the same key in two devices is no duplicate.
inline constexpr Status kPsdDuplicateAnalogChannel = 3060;
inline constexpr Status kPsdDuplicateBinaryChannel = 3061;

// The bay's type does not suit the element.
inline constexpr Status kPsdBayUnfitForBusbar = 3062;
inline constexpr Status kPsdBayUnfitForFeeder = 3063;
inline constexpr Status kPsdBayUnfitForSwitch = 3064;

// A record that was named does not exist.
inline constexpr Status kPsdRegionNotFound = 3065;
inline constexpr Status kPsdSpotNotFound = 3066;
// Differs from `kPsdStationNameMissing`: there no name was given, here the name given matches no
// record.
inline constexpr Status kPsdStationNotFound = 3067;
inline constexpr Status kPsdBayNotFound = 3068;
inline constexpr Status kPsdCubicleNotFound = 3069;
inline constexpr Status kPsdLineNotFound = 3070;
inline constexpr Status kPsdFamilyNotFound = 3071;
inline constexpr Status kPsdRelationshipNotFound = 3072;
inline constexpr Status kPsdNetworkNotFound = 3073;
inline constexpr Status kPsdNodeNotFound = 3074;
inline constexpr Status kPsdBranchNotFound = 3076;
inline constexpr Status kPsdBusbarNotFound = 3077;
inline constexpr Status kPsdFeederNotFound = 3078;
inline constexpr Status kPsdSwitchNotFound = 3079;
inline constexpr Status kPsdLineSectionNotFound = 3080;
inline constexpr Status kPsdDeviceNotFound = 3081;
inline constexpr Status kPsdAnalogChannelNotFound = 3082;
inline constexpr Status kPsdBinaryChannelNotFound = 3083;
inline constexpr Status kPsdObjectNotFound = 3084;

// Scanning and sorting.
inline constexpr Status kPsdTopologyScanFailed = 3114;
// `sort_all` reports this as a warning and carries on, leaving the indexes in table order.
inline constexpr Status kPsdUnknownSortMode = 3168;

// Findings of the description check.
inline constexpr Status kPsdChecking = 3178;
inline constexpr Status kPsdUnusedRegion = 3115;
inline constexpr Status kPsdUnusedSpot = 3116;
inline constexpr Status kPsdUnusedStation = 3117;
inline constexpr Status kPsdUnusedBay = 3118;
inline constexpr Status kPsdLineWithoutSections = 3119;
inline constexpr Status kPsdLineWithoutNodes = 3120;
inline constexpr Status kPsdUnusedNetwork = 3121;
// `node_kind` decides which accessor may read `node_subtype`, so without a kind the subtype cannot
// be interpreted.
inline constexpr Status kPsdNodeKindUndefined = 3122;
inline constexpr Status kPsdFeederWithoutStation = 3123;
// Grouped by meaning, not by number: 3199 is the highest value in the list.
inline constexpr Status kPsdFeederWithoutLine = 3199;

// Findings on line parameters.
inline constexpr Status kPsdLengthTooLow = 3124;
inline constexpr Status kPsdLengthTooHigh = 3125;
inline constexpr Status kPsdR1TooLow = 3126;
inline constexpr Status kPsdR1TooHigh = 3127;
inline constexpr Status kPsdL1TooLow = 3128;
inline constexpr Status kPsdL1TooHigh = 3129;
inline constexpr Status kPsdC1TooLow = 3130;
inline constexpr Status kPsdC1TooHigh = 3131;
inline constexpr Status kPsdR0TooLow = 3132;
inline constexpr Status kPsdR0TooHigh = 3133;
inline constexpr Status kPsdL0TooLow = 3134;
inline constexpr Status kPsdL0TooHigh = 3135;
inline constexpr Status kPsdC0TooLow = 3136;
inline constexpr Status kPsdC0TooHigh = 3137;
// The speed of a lossless line is 1/sqrt(l*c), so it tests l and c together. With 0.001 H/km and
// 1.2e-8 F/km it is about 289000 km/s, a little below the speed of light.
inline constexpr Status kPsdSpeed1Implausible = 3138;
inline constexpr Status kPsdSpeed0Implausible = 3139;
inline constexpr Status kPsdLengthNotPositive = 3140;
inline constexpr Status kPsdCapacitanceRatioImplausible = 3141;

// Findings on couplings.
inline constexpr Status kPsdCouplingWithoutSection = 3142;
inline constexpr Status kPsdCouplingNotOverhead = 3143;
inline constexpr Status kPsdCoupledLengthsDiffer = 3144;
inline constexpr Status kPsdMutualInductanceImplausible = 3145;
inline constexpr Status kPsdMutualResistanceImplausible = 3146;
inline constexpr Status kPsdCouplingRepeated = 3147;
inline constexpr Status kPsdCouplingMissing = 3148;

// Findings on devices and channels.
inline constexpr Status kPsdRelayWithoutStation = 3149;
inline constexpr Status kPsdDeviceStationUnknown = 3150;
inline constexpr Status kPsdMonitorsOtherStation = 3152;
inline constexpr Status kPsdMonitorsOtherBay = 3153;
// The function flags of a device and its channels are stored apart and can disagree in either
// direction: a flag without channels here, channels without their flag in the next two codes.
inline constexpr Status kPsdFunctionWithoutChannels = 3154;
inline constexpr Status kPsdRecorderFunctionMissing = 3155;
inline constexpr Status kPsdMeterFunctionMissing = 3156;
inline constexpr Status kPsdDeviceKeyMissing = 3157;
inline constexpr Status kPsdDeviceKeyRepeated = 3158;
inline constexpr Status kPsdAnalogKeyMissing = 3159;
inline constexpr Status kPsdChannelKeyUnfit = 3160;
inline constexpr Status kPsdAnalogKeyRepeated = 3161;
inline constexpr Status kPsdBinaryKeyMissing = 3162;
inline constexpr Status kPsdBinaryKeyRepeated = 3163;
inline constexpr Status kPsdDeviceTypeUndefined = 3164;
inline constexpr Status kPsdDeviceWithoutStation = 3165;
inline constexpr Status kPsdDeviceTypeUnknown = 3166;
inline constexpr Status kPsdRelayRemoved = 3167;

// Defects, for which a run refuses the description.
inline constexpr Status kPsdChannelOfOtherStation = 3151;
// The group is formed by consequence, which is why 3151 stands here and not among the device
// findings around it in number.
inline constexpr Status kPsdSignalRepeated = 3172;
inline constexpr Status kPsdValueImpossible = 3181;

}  // namespace qxeva
