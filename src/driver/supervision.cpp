#include "supervision.h"

#include <initializer_list>
#include <string>

#include "connection.h"
#include "results.h"
#include "texts.h"

namespace kolta::driver {

namespace {

constexpr uint8_t kBit0 = 1, kBit1 = 2, kBit2 = 4, kBit3 = 8, kBit4 = 16, kBit6 = 64, kBit7 = 128;

// The print-progress pattern: status 148 bit 1, status 149 bit 0, status 149 bit 6.
struct Pattern {
    bool a, b, c;
    bool Is(const char *p) const {
        return a == (p[0] == '1') && b == (p[1] == '1') && c == (p[2] == '1');
    }
};

Pattern PatternOf(uint8_t s148, uint8_t s149) {
    return {(s148 & kBit1) != 0, (s149 & kBit0) != 0, (s149 & kBit6) != 0};
}

// A failed exchange ends the operation with its result: each read says whether to go on.
#define KOLTA_READ(cmd, into)                                                                      \
    if (int32_t r_ = ReadStatus(d, cmd, into); r_ != kOk)                                          \
    return r_

// Polls until the printer reports the print complete. While resuming, a
// stopped print is waited out instead of being resumed again, and status 148
// is read on every model.
int32_t WaitForPrint(Driver &d, int32_t mode, uint8_t type, bool resuming) {
    Shell &host = d.Host();
    uint8_t s148 = 0, s149 = 0;
    for (;;) {
        host.Processmessages();
        KOLTA_READ(149, s149);
        if (s149 & kBit7)
            return kNoControllerLink;
        if (s149 & kBit1)
            return kNoPaper;
        if (s149 & kBit2)
            return kPrinterFailure;

        // The SARO and SARO F do not report printing in 148 while printing.
        if (!resuming && (type == 7 || type == 8) && mode == kModeWait)
            s148 = 0;
        else
            KOLTA_READ(148, s148);
        host.Processmessages();

        KOLTA_READ(149, s149);
        host.Processmessages();
        if (s149 & kBit2)
            return kPrinterFailure;
        if (s149 & kBit7)
            return kNoControllerLink;
        if (s149 & kBit1)
            return kNoPaper;

        const Pattern p = PatternOf(s148, s149);
        if (p.Is("000"))
            return kOk;
        const bool stopped = p.Is("011") || p.Is("111") || (p.Is("100") && mode == kModeCheck);
        if (p.Is("010") || p.Is("110") || (p.Is("100") && mode == kModeWait) ||
            (resuming && stopped)) {
            host.Processmessages();
            KOLTA_READ(149, s149);
            if (s149 & kBit1)
                return kNoPaper;
        } else if (stopped) {
            if (s149 & kBit1)
                return kNoPaper;
            return PrintResume(d);
        } else if (s149 & kBit1) {
            return kNoPaper;
        }
    }
}

struct FourStatuses {
    uint8_t s155 = 0, s148 = 0, s149 = 0, s150 = 0;
};

int32_t ReadFour(Driver &d, FourStatuses &s) {
    KOLTA_READ(155, s.s155);
    KOLTA_READ(148, s.s148);
    KOLTA_READ(149, s.s149);
    KOLTA_READ(150, s.s150);
    return kOk;
}

// One rule of the checks before printing: a status bit and the code it gives
// when set (or, for the bits that must be set, when clear).
struct Rule {
    uint8_t FourStatuses::*status;
    uint8_t bit;
    bool faultWhenSet;
    int32_t code;
};

constexpr Rule kManufacturerData{&FourStatuses::s155, kBit0, false, kNoManufacturerData};
constexpr Rule kUserData{&FourStatuses::s155, kBit1, false, kNoUserData};
constexpr Rule kReadOnly{&FourStatuses::s155, kBit2, true, kReadOnlyModule};
constexpr Rule kFiscal{&FourStatuses::s155, kBit3, false, kTrainingMode};
constexpr Rule kDailyDue{&FourStatuses::s148, kBit3, true, kDailyReportDue};
constexpr Rule kCmos{&FourStatuses::s148, kBit4, true, kCmosErased};
constexpr Rule kDisplay{&FourStatuses::s148, kBit6, true, kNoCustomerDisplay};
constexpr Rule kController{&FourStatuses::s148, kBit7, true, kNoControllerLink};
constexpr Rule kPaper{&FourStatuses::s149, kBit1, true, kNoPaper};
constexpr Rule kFailure{&FourStatuses::s149, kBit2, true, kPrinterFailure};
constexpr Rule kJumper{&FourStatuses::s150, kBit6, true, kServiceJumper};

// The code of the first rule that the statuses break, or 0.
int32_t FirstFault(const FourStatuses &s, std::initializer_list<Rule> rules) {
    for (const Rule &rule : rules)
        if (((s.*rule.status & rule.bit) != 0) == rule.faultWhenSet)
            return rule.code;
    return kOk;
}

// A receipt check: the device's own rules in the given order, then the rates,
// the paper and the printer.
int32_t JudgeReceipt(Driver &d, std::initializer_list<Rule> deviceRules) {
    FourStatuses s;
    if (int32_t r = ReadFour(d, s); r != kOk)
        return r;
    if (int32_t r = FirstFault(s, deviceRules); r != kOk)
        return r;
    uint8_t present = 0;
    if (int32_t r = RatesPresent(d, present); r != kOk)
        return r;
    if (present == 0)
        return kNoRates;
    if (int32_t r = FirstFault(s, {kPaper, kController, kFailure}); r != kOk)
        return r;
    return PrintControl(d, kModeCheck, d.DeviceType);
}

} // namespace

int32_t PrintControl(Driver &d, int32_t mode, uint8_t deviceType) {
    ShowProgress(d, mode == kModeCheck ? texts::kCheckingPrint.view() : texts::kPrinting.view());
    if (int32_t r = OpenGuard(d, false); r != kOk)
        return r;
    d.Host().Processmessages();
    uint8_t s149 = 0;
    KOLTA_READ(149, s149);
    if (s149 & kBit1)
        return kNoPaper;
    return WaitForPrint(d, mode, deviceType, false);
}

int32_t PrintResume(Driver &d) {
    if (int32_t r = StartOperation(d, texts::kResuming.view(), false); r != kOk)
        return r;
    uint8_t s149 = 0;
    KOLTA_READ(149, s149);
    if (s149 & kBit1)
        return kNoPaper;
    if (int32_t r = Ask(d, 42, 1); r != kOk)
        return r;
    return WaitForPrint(d, kModeWait, d.DeviceType, true);
}

int32_t ReceiptConditions(Driver &d) {
    if (int32_t r = StartOperation(d, texts::kReceiptConditions.view(), false); r != kOk)
        return r;
    uint8_t type = 0;
    uint32_t version = 0;
    if (int32_t r = IdentifyDevice(d, type, version); r != kOk)
        return r;
    if (type == 7 || type == 8 || (type >= 10 && type <= 12)) {
        uint8_t answer[kBufferSize] = {};
        const uint8_t data[kBufferSize] = {};
        // A printer that does not know the command has nothing to object.
        if (d.ex.RSSequence(245, 2, 0, answer, data) == kOk) {
            if ((type == 7 || type == 8) && answer[0] == 7)
                return kEuroChangeDue;
            if (type >= 10 && answer[0] == 13)
                return kFiscalRule242;
            if (type >= 10 && answer[0] == 14)
                return kFiscalRule243;
        }
    }
    return JudgeReceipt(d, {kManufacturerData, kReadOnly, kCmos, kJumper, kController, kFailure,
                            kUserData, kDisplay, kDailyDue});
}

int32_t CheckReceiptConditions(Driver &d) {
    if (int32_t r = StartOperation(d, texts::kReceiptConditions.view(), false); r != kOk)
        return r;
    return JudgeReceipt(d, {kManufacturerData, kCmos, kJumper, kController, kFailure, kUserData,
                            kReadOnly, kDisplay, kDailyDue});
}

int32_t CheckPeriodReportConditions(Driver &d) {
    ShowProgress(d, texts::kPeriodReportConditions.view());
    if (int32_t r = OpenGuard(d, false); r != kOk)
        return r;
    FourStatuses s;
    if (int32_t r = ReadFour(d, s); r != kOk)
        return r;
    if (int32_t r = FirstFault(s, {kManufacturerData, kFiscal, kCmos, kController, kFailure,
                                   kUserData, kDisplay, kPaper, kController, kFailure});
        r != kOk)
        return r;
    return PrintControl(d, kModeCheck, d.DeviceType);
}

int32_t IsFiscalMode(Driver &d, int32_t &fiscal) {
    ShowProgress(d, texts::kFiscalModeTest.view());
    if (int32_t r = OpenGuard(d, false); r != kOk)
        return r;
    uint8_t s155 = 0;
    KOLTA_READ(155, s155);
    fiscal = (s155 & kBit3) ? 1 : 0;
    return kOk;
}

int32_t RatesPresent(Driver &d, uint8_t &present) {
    ShowProgress(d, texts::kReadingRates.view());
    present = 0;
    const auto &a = d.ex.AnswerBuffer;
    // Seven-rate printers first, then six-rate ones, then the oldest four-rate table.
    int32_t r = Ask(d, 209, 15);
    if (r == kOk) {
        for (int i = 0; i <= 12; i += 2)
            if (a[static_cast<std::size_t>(i)] < 128) {
                present = 1;
                return kOk;
            }
        return kNoRates;
    }
    // Only a NAK says the printer keeps another table; a lost line is no lack of rates.
    if (r != kNak)
        return r;
    r = Ask(d, 208, 13);
    if (r == kOk) {
        for (int i = 0; i <= 10; i += 2)
            if (a[static_cast<std::size_t>(i)] < 255) {
                present = 1;
                return kOk;
            }
        return kNoRates;
    }
    if (r != kNak)
        return r;
    r = Ask(d, 112, 5);
    if (r != kOk)
        return r;
    // The four-rate answer carries one byte per rate.
    for (int i = 0; i < 4; ++i)
        if (a[static_cast<std::size_t>(i)] < 255) {
            present = 1;
            return kOk;
        }
    return kNoRates;
}

int32_t PrintCommand(Driver &d, uint8_t command) {
    if (int32_t r = ReceiptGuard(d); r != kOk)
        return r;
    if (int32_t r = PrintControl(d, kModeCheck, d.DeviceType); r != kOk)
        return r;
    if (int32_t r = Ask(d, command, 1); r != kOk)
        return r;
    return PrintControl(d, kModeWait, d.DeviceType);
}

#undef KOLTA_READ

} // namespace kolta::driver
