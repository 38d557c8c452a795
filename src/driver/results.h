// Result codes of every driver operation, and their Polish messages.
// The numbers are part of the exported interface: callers compare against them.
#pragma once

#include <cstdint>
#include <string>

namespace kolta::driver {

enum Result : int32_t {
    kOk = 0,
    kPortBusy = 5,
    kWriteTimeout = 20,
    kReadTimeout = 21,
    kInvalidAnswer = 23,
    kNak = 24,
    kPrinterError200 = 26,
    kNotInitialised = 99,
    kNoManufacturerData = 100,
    kServiceJumper = 101,
    kNoControllerLink = 102,
    kPrinterFailure = 103,
    kNoUserData = 104,
    kReadOnlyModule = 105,
    kNoCustomerDisplay = 106,
    kCmosErased = 107,
    kDailyReportDue = 108,
    kNoPaper = 109,
    kDocumentPending = 110,
    kPrintBufferPending = 111,
    kPrintStoppedNoPaper = 112,
    kNoRates = 113,
    kNoPortNumber = 114,
    kReceiptOpen = 200,
    kReceiptNotOpen = 201,
    kTooFewSignificant = 202,
    kBadStawka = 203,
    kBadKomunikat = 204,
    kBadIlosc = 205,
    kBadMP = 206,
    kBadJedn = 207,
    kBadCena = 208,
    kBadWartosc = 209,
    kReceiptCancelled = 210,
    kZeroReceiptCounter = 211,
    kBadDrawerNumber = 212,
    kCommandUnavailable = 213,
    kBadPackageParam = 214,
    kParameterOutOfRange = 215,
    kAllLinesTaken = 216,
    kRatesNotWritten = 217,
    kNonZeroReceiptCounter = 218,
    kBadReportDates = 219,
    kNoReportsInPeriod = 220,
    kBadReportNumbers = 221,
    kMonthNotFinished = 222,
    kParameterNOutOfRange = 223,
    kNotForThisDevice = 224,
    kNullBuffer = 225,
    kRateUndefined = 226,
    kItemValueTooHigh = 227,
    kTrainingMode = 228,
    kUserDataNotWritten = 229,
    kCmosNotErased = 230,
    kJumperNormal = 231,
    kCrcError = 232,
    kOrderError = 233,
    kRepeatedData = 234,
    kPrintPreviousData = 235,
    kControllerUnknown = 236,
    kEuroChangeDue = 237,
    kNoDisplayData = 238,
    kClockAlreadySet = 239,
    kBadSignature = 240,
    kFiscalMemoryMismatch = 241,
    kFiscalRule242 = 242,
    kFiscalRule243 = 243,
    kException = 999,
    kOperationFailed = 1000,
};

// The message of a result code in Windows-1250: empty for 0, a default text for
// codes without a message of their own.
const std::string &ErrMessage(int32_t code);

// The longest message, in bytes, without the terminating zero.
std::size_t LongestMessageLength();

} // namespace kolta::driver
