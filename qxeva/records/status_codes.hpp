/*
 * Names the numbers with which record files, the file pool and the queue report why a step failed.
 * In the viewer model code a method returns kOk or one of these, and its callers mostly pass the
 * first failure on unchanged, so a number keeps its meaning through the layers. The blocks sort
 * the codes by kind of file or step but share one number space, so a new code must be free in all
 * of them and not just in its own.
 */
#pragma once

#include "frame/status.hpp"

namespace qxeva {

// JEV binary record file
inline constexpr Status kJevHeaderNotRead = 101;
inline constexpr Status kJevHeaderNotWritten = 102;
inline constexpr Status kJevChannelNotRead = 103;
inline constexpr Status kJevChannelNotWritten = 104;
inline constexpr Status kJevUnknownType = 105;
inline constexpr Status kJevTypeNotWritable = 106;
inline constexpr Status kJevBooleanCount = 107;
inline constexpr Status kJevSamplesNotRead = 108;
inline constexpr Status kJevSamplesNotWritten = 109;

// Viewer model file
inline constexpr Status kPvlWrongBanner = 201;
inline constexpr Status kPvlNotOpened = 202;
inline constexpr Status kPvlNotCreated = 203;
// Given when a header, table or signal ends before its full size, or when the file cannot be
// placed at a table. The header is read whole before its banner is compared, so a foreign file of
// fewer than 898 bytes ends with this code and not with kPvlWrongBanner.
inline constexpr Status kPvlCutShort = 204;
// Stands for a full table as well as for a failed write: adding a state or a listed signal gives
// it when no free place is left.
inline constexpr Status kPvlNotWritten = 205;
// Can be the result of a prescan that has already filled its queue entry, because closing the file
// is its last step.
inline constexpr Status kPvlNotClosed = 207;
inline constexpr Status kPvlEmptyState = 208;

// File pool
inline constexpr Status kPoolSourceNotDeleted = -6;
// The pool has codes on both sides of zero, so failure has to be tested by comparing with kOk. A
// test such as "status > 0" would miss the -6 above and the -99 of the delimited text.
inline constexpr Status kPoolDuplicatePath = 302;
inline constexpr Status kPoolPathTooLong = 303;
inline constexpr Status kPoolFileNotOpened = 304;
inline constexpr Status kPoolUnknownEntry = 305;
inline constexpr Status kPoolFileNotClosed = 306;
inline constexpr Status kPoolUnknownMode = 307;
inline constexpr Status kPoolSeekFailed = 308;
inline constexpr Status kPoolBadPath = 309;
inline constexpr Status kPoolFileNotDeleted = 310;
inline constexpr Status kPoolRenameFailed = 316;
inline constexpr Status kPoolSourceNotOpened = 317;
inline constexpr Status kPoolCopyNotCreated = 318;
inline constexpr Status kPoolCopyNotWritten = 320;
inline constexpr Status kPoolWasNotEmpty = 390;

// Delimited text
inline constexpr Status kDataFieldMissing = -99;
inline constexpr Status kDataUnreadable = 482;

// COMTRADE configuration file
inline constexpr Status kCfgCutShort = 1902;
inline constexpr Status kCfgBadFirstLine = 1903;
inline constexpr Status kCfgBadRevisionYear = 1904;
inline constexpr Status kCfgNoStationName = 1905;
inline constexpr Status kCfgNoRecorderId = 1906;
inline constexpr Status kCfgBadChannelTotal = 1907;
inline constexpr Status kCfgNoChannels = 1908;
inline constexpr Status kCfgBadChannelCount = 1909;
inline constexpr Status kCfgTextAfterCounts = 1910;
inline constexpr Status kCfgCountsDiffer = 1911;
inline constexpr Status kCfgBadLineFrequency = 1912;
inline constexpr Status kCfgBadRateCount = 1913;
inline constexpr Status kCfgSeveralRates = 1914;
inline constexpr Status kCfgBinary32NotRead = 1915;
inline constexpr Status kCfgBadRate = 1916;
inline constexpr Status kCfgRateTooLow = 1917;
inline constexpr Status kCfgRateTooHigh = 1918;
inline constexpr Status kCfgBadLastSample = 1919;
inline constexpr Status kCfgNoSamples = 1920;
inline constexpr Status kCfgBadFileType = 1921;
inline constexpr Status kCfgBadTimeMultiplier = 1922;
inline constexpr Status kCfgBadChannelNumber = 1923;
inline constexpr Status kCfgBadFactor = 1924;
inline constexpr Status kCfgBadOffset = 1925;
inline constexpr Status kCfgBadSkew = 1926;
inline constexpr Status kCfgBadMinimum = 1927;
inline constexpr Status kCfgBadMaximum = 1928;
inline constexpr Status kCfgBadPrimary = 1929;
inline constexpr Status kCfgBadSecondary = 1930;
inline constexpr Status kCfgBadPrimaryFlag = 1931;
inline constexpr Status kCfgBadNormalState = 1932;
inline constexpr Status kCfgNoRatio = 1933;
inline constexpr Status kCfgZeroSecondary = 1934;
inline constexpr Status kCfgBadTimeStamp = 1935;
inline constexpr Status kCfgFloat32NotRead = 1936;
inline constexpr Status kCfgNotOpened = 1937;
// From here the numbers jump, because the conversion block below uses the ones between. Together
// both blocks fill 1902 to 1955 without a gap, so the next code for either is 1956.
inline constexpr Status kCfgNotWritten = 1942;
inline constexpr Status kCfgLineTooLong = 1945;
inline constexpr Status kUnusedChannelsWithoutRatio = 1948;
inline constexpr Status kCfgChannelOutOfOrder = 1950;
inline constexpr Status kCffNotRead = 1951;
inline constexpr Status kNoRateFromTimeStamps = 1952;
inline constexpr Status kCfgTwoDigitYear = 1953;
inline constexpr Status kInfKeptLocked = 1954;

// Conversion
inline constexpr Status kDatNotOpened = 1938;
inline constexpr Status kBinNotWritten = 1939;
inline constexpr Status kDatShorterThanAnnounced = 1940;
inline constexpr Status kDatLongerThanAnnounced = 1943;
inline constexpr Status kSampleBeyondDeclaredRange = 1941;
inline constexpr Status kUnknownUnit = 1949;
inline constexpr Status kDataFieldNotWhole = 1944;
inline constexpr Status kSampleNumberSkips = 1946;
inline constexpr Status kSampleNumbersStop = 1947;
inline constexpr Status kSampleMissingByStamps = 1955;

// BIN series file; these travel in a BxetrException
inline constexpr Status kBinUndecodable = 2003;
inline constexpr Status kBinNoSuchSeries = 2004;

// Queue
inline constexpr Status kQueueOutOfMemory = 5101;
inline constexpr Status kQueueNoPath = 5102;
inline constexpr Status kQueueDuplicatePath = 5103;
inline constexpr Status kQueueUnknownKind = 5104;
inline constexpr Status kQueueCfgNotOpened = 5105;
inline constexpr Status kQueueJevNotOpened = 5106;
// The file could not be placed at a position taken from the signal table. If the position can be
// reached but the signal there is incomplete, the result is kPvlCutShort.
inline constexpr Status kQueueSignalUnreachable = 5108;
inline constexpr Status kQueueNoDeviceName = 5110;
inline constexpr Status kQueueNoKeyType = 5111;
inline constexpr Status kQueueBadKeyType = 5112;
inline constexpr Status kQueueNoKeyId = 5113;
inline constexpr Status kQueueNoStartTime = 5114;

}  // namespace qxeva
