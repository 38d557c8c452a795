// The service commands: register number, feed count, rounding, settings
// blocks, dates, tests, switch-off, the user data, the advertising lines,
// the currency changeover, and the pictures and file of the display and the
// graphic header. Most take their data after the ACK and answer a result
// byte; the refusal's reason is kept for block 111 as with any other.
#include <algorithm>
#include <limits>
#include <string>

#include "emulator.h"
#include "engine.h"
#include "printouts.h"
#include "service_state.h"
#include "texts.h"

namespace kolta::emu {

namespace {

constexpr uint8_t kHeaderBlockBase = 0x3A;
constexpr std::size_t kHeaderBlockSize = 40;
constexpr uint8_t kPageRecordMark = 0x7F;
constexpr std::size_t kSwitchOffData = 5;

using Keeper = bool (*)(uint8_t type);

bool AllTypes(uint8_t) {
    return true;
}

// NAK unless the model keeps the command.
bool Kept(Request &r, Keeper keeps) {
    return Keeps(r, keeps(r.CurrentModel().type));
}

// ACK, then the command's n data bytes; false when they did not come.
bool AckAndRead(Request &r, Bytes &data, std::size_t n) {
    r.Ack();
    return r.ReadData(data, n);
}

// The result byte after a data frame; a refusal keeps its reason.
void Result(Request &r, uint8_t result, std::string_view why) {
    if (result == kAccepted)
        r.Send({kAccepted});
    else
        r.Refuse(result, why);
}

std::string_view ResultReason(uint8_t result) {
    switch (result) {
    case kBadXor:
        return texts::kBadChecksum;
    case kOutOfOrder:
        return texts::kBlockOutOfOrder;
    case kSentAgain:
        return texts::kBlockSentAgain;
    case kNotBeforeReport:
        return texts::kReceiptsSinceReport;
    default:
        return texts::kBadRecordNumber;
    }
}

// Data the printer answers no result byte to: what it will not take leaves
// the setting as it was, and only block 111 tells why.
void Ignore(Request &r, std::string_view why) {
    r.Lock()->lastRefusal = std::string(why);
}

uint32_t Little32(const uint8_t *b) {
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// ------------------------------------------------------------ settings

// Two digits of the register number and two characters of the operator
// code, which command 0xD8 answers.
void PrinterNumberWrite(Request &r) {
    Bytes d;
    if (!AckAndRead(r, d, 4))
        return;
    const auto digit = [](uint8_t b) { return b >= '0' && b <= '9'; };
    if (!digit(d[0]) || !digit(d[1]))
        return Ignore(r, texts::kBadRegisterNumber);
    auto p = r.Lock();
    p->reportsClock.registerNumber = static_cast<uint8_t>((d[0] - '0') * 10 + d[1] - '0');
    p->reportsClock.operatorCode = std::string{static_cast<char>(d[2]), static_cast<char>(d[3])};
}

// 0x46 on every model (also the exported line feed), 0xED on the SARO family.
Engine::Handler FeedCountWrite(Keeper keeps) {
    return [keeps](Request &r) {
        Bytes d;
        if (!Kept(r, keeps) || !AckAndRead(r, d, 1))
            return;
        if (d[0] > kMaxFeedCount)
            return Ignore(r, texts::kBadFeedCount);
        r.Lock()->service.feedCount = d[0];
    };
}

void RoundingWrite(Request &r) {
    Bytes d;
    if (!AckAndRead(r, d, 1))
        return;
    if (d[0] < '0' || d[0] > '9')
        return Ignore(r, texts::kBadRounding);
    r.Lock()->service.rounding = static_cast<uint8_t>(d[0] - '0');
}

// An ACK and one byte of the service state.
Engine::Handler ServiceByte(Keeper keeps, uint8_t ServiceState::*member) {
    return [keeps, member](Request &r) {
        if (!Kept(r, keeps))
            return;
        const uint8_t value = r.Lock()->service.*member;
        r.Ack({value});
    };
}

void SettingsRecordRead(Request &r) {
    Bytes d;
    if (!Kept(r, IsSaroFamily) || !AckAndRead(r, d, 1))
        return;
    if (d[0] >= kSettingsBlocks)
        return r.Refuse(kOutOfRange, texts::kBadSettingsBlock);
    const auto block = r.Lock()->service.settings[d[0]];
    r.Send({kAccepted, block[0], block[1], block[2]});
}

void SettingsRecordWrite(Request &r) {
    Bytes d;
    if (!Kept(r, IsSaroFamily) || !AckAndRead(r, d, 4))
        return;
    if (d[0] >= kSettingsBlocks)
        return r.Refuse(kOutOfRange, texts::kBadSettingsBlock);
    r.Lock()->service.settings[d[0]] = {d[1], d[2], d[3]};
    r.Send({kAccepted});
}

// Date kinds: 0 the change to the euro, 1 the next service review.
std::array<uint8_t, 3> *DateOfKind(ServiceState &s, uint8_t kind) {
    if (kind == 0)
        return &s.changeover.date;
    if (kind == 1)
        return &s.reviewDate;
    return nullptr;
}

void DateRecordRead(Request &r) {
    Bytes d;
    if (!AckAndRead(r, d, 1))
        return;
    Bytes answer(4, 0);
    {
        auto p = r.Lock();
        if (const auto *date = DateOfKind(p->service, d[0]))
            std::copy(date->begin(), date->end(), answer.begin() + 1);
        else
            answer[0] = kOutOfRange;
    }
    if (answer[0] != kAccepted)
        r.Lock()->lastRefusal = texts::kBadDate;
    r.Send(answer);
}

void DateRecordWrite(Request &r) {
    Bytes d;
    if (!AckAndRead(r, d, 4))
        return;
    const std::array<uint8_t, 3> date = {d[1], d[2], d[3]};
    bool taken = false;
    {
        auto p = r.Lock();
        auto *into = DateOfKind(p->service, d[0]);
        taken = into != nullptr && ValidBcdDate(date);
        if (taken)
            *into = date;
    }
    Result(r, taken ? kAccepted : kOutOfRange, texts::kBadDate);
}

// ---------------------------------------------------------- tests, power

void DisplayTest(Request &r) {
    Bytes d;
    if (!AckAndRead(r, d, 1))
        return;
    if (d[0] > 4)
        return Ignore(r, texts::kBadDisplayPattern);
    r.Lock()->service.displayTest = d[0];
}

void PriceBufferClear(Request &r) {
    if (!Kept(r, KeepsPriceBuffer))
        return;
    {
        auto p = r.Lock();
        p->service.priceBufferHeld = false;
        p->service.priceBufferFull = false;
    }
    r.Ack();
}

// Status 93: bit 0 the price buffer holds data, bit 1 it is full.
void PriceBufferStatus(Request &r) {
    bool kept = false;
    uint8_t s = 0;
    {
        auto p = r.Lock();
        kept = HasStatus93(p->model.type);
        s = static_cast<uint8_t>((p->service.priceBufferHeld ? 1 : 0) |
                                 (p->service.priceBufferFull ? 2 : 0));
    }
    if (Keeps(r, kept))
        r.Ack({s});
}

void PromTest(Request &r) {
    r.Ack();
    auto p = r.Lock();
    p.StartPrint(PromTestPrintout(*p, PrinterTime(*p)));
}

// Five '0' characters switch the printer off; from then on it answers nothing.
void RemoteSwitchOff(Request &r) {
    Bytes d;
    if (!AckAndRead(r, d, kSwitchOffData))
        return;
    if (std::any_of(d.begin(), d.end(), [](uint8_t b) { return b != '0'; }))
        return Ignore(r, texts::kBadSwitchOff);
    auto p = r.Lock();
    p->service.poweredOff = true;
    p.Faults().silent = std::numeric_limits<int>::max();
}

// ------------------------------------------------------------ user data

void UserLineRead(Request &r) {
    const uint8_t command = r.Command();
    const uint8_t type = r.CurrentModel().type;
    Bytes d;
    if (!Keeps(r, ReadsUserLines(type, command)) || !AckAndRead(r, d, 1))
        return;
    Bytes answer;
    if (d[0] >= 1 && d[0] <= kUserLineCount) {
        answer = UserLineAnswer(LineInUse(r.Lock()->service, d[0] - 1U));
    } else {
        answer = UserLineAnswer(UserLine{});
        answer[0] = kOutOfRange;
        r.Lock()->lastRefusal = texts::kBadUserLine;
    }
    r.Send(answer);
}

void UserLineWrite(Request &r) {
    Bytes head;
    Bytes text;
    if (!Kept(r, TakesUserLineFrames) || !AckAndRead(r, head, 2))
        return;
    const uint8_t line = head[0];
    const uint8_t attribute = head[1];
    if (!r.ReadData(text, (attribute & kShortLine) != 0 ? kShortUserLine : kUserLineWidth))
        return;
    std::string_view refusal;
    {
        auto p = r.Lock();
        refusal = UserLineRefusal(*p, line);
        if (refusal.empty()) {
            UserLine &l = p->service.userLines[line - 1U];
            l = UserLine{};
            l.attribute = attribute;
            std::copy(text.begin(), text.end(), l.text.begin());
            UserDataChanged(*p);
        }
    }
    Result(r, refusal.empty() ? kAccepted : kOutOfRange, refusal);
}

// Commands 0x3B..0x3E: line 1..4 of the older printers, no result byte.
void HeaderBlockWrite(Request &r) {
    const std::size_t line = r.Command() - kHeaderBlockBase;
    Bytes block;
    if (!Kept(r, TakesHeaderBlocks) || !AckAndRead(r, block, kHeaderBlockSize))
        return;
    auto p = r.Lock();
    if (const auto refusal = UserLineRefusal(*p, line); !refusal.empty()) {
        p->lastRefusal = refusal;
        return;
    }
    p->service.userLines[line - 1] = UserLineFromBlock(block);
    UserDataChanged(*p);
}

// Command 0xD7: the three lines of the second address, kept until 0x68 switches to it.
void SecondAddressWrite(Request &r) {
    Bytes data;
    if (!Kept(r, KeepsSecondAddress) || !AckAndRead(r, data, 3 * kHeaderBlockSize))
        return;
    std::array<UserLine, kSecondAddressLines> lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto from = data.begin() + static_cast<std::ptrdiff_t>(i * kHeaderBlockSize);
        lines[i] = UserLineFromBlock(Bytes(from, from + kHeaderBlockSize));
    }
    auto p = r.Lock();
    p->service.secondAddress = lines;
    UserDataChanged(*p);
}

Engine::Handler AddressSelect(bool second) {
    return [second](Request &r) {
        if (!Kept(r, KeepsSecondAddress))
            return;
        bool stored = false;
        {
            auto p = r.Lock();
            stored = p->service.secondAddress.has_value();
            if (stored) {
                p->service.secondAddressActive = second;
                UserDataChanged(*p);
            }
        }
        if (stored)
            r.Ack();
        else
            r.Nak(texts::kNoSecondAddress);
    };
}

// Command 0x33: four lines, each a flag (1: 20 characters, 0: 40) and its text.
void HeaderControlPrint(Request &r) {
    r.Ack();
    std::vector<std::string> lines;
    for (int i = 0; i < 4; ++i) {
        Bytes flag;
        Bytes text;
        if (!r.ReadData(flag, 1) ||
            !r.ReadData(text, flag[0] == 1 ? kShortUserLine : kUserLineWidth))
            return;
        UserLine line;
        line.attribute = flag[0] == 1 ? kShortLine : 0;
        std::copy(text.begin(), text.end(), line.text.begin());
        if (std::string printed = PrintedLine(line); !printed.empty())
            lines.push_back(std::move(printed));
    }
    auto p = r.Lock();
    p.StartPrint(HeaderControlPrintout(*p, lines, PrinterTime(*p)));
}

// Command 0xF1: the header the printer holds.
void HeldHeaderPrint(Request &r) {
    r.Ack();
    auto p = r.Lock();
    p.StartPrint(HeaderControlPrintout(*p, p->header, PrinterTime(*p)));
}

// ------------------------------------------------------------ advertising

// The first byte of block 0: bit 3 set, the printer takes Windows-1250 text.
void AdvertConfig(Request &r) {
    if (!Kept(r, IsSaroFamily))
        return;
    const auto block = r.Lock()->service.settings[0];
    r.Ack({block[0], block[1], block[2]});
}

void AdvertWrite(Request &r) {
    Bytes d;
    if (!Kept(r, IsSaroFamily) || !AckAndRead(r, d, 2 + kUserLineWidth))
        return;
    const uint8_t line = d[0];
    if (line >= kAdvertLines)
        return r.Refuse(kOutOfRange, texts::kBadAdvertLine);
    if (XorOf(d.data() + 1, kUserLineWidth) != d.back())
        return r.Refuse(kBadXor, texts::kBadChecksum);
    TextLine text;
    std::copy_n(d.begin() + 1, kUserLineWidth, text.begin());
    r.Lock()->service.advert[line] = text;
    r.Send({kAccepted});
}

void AdvertRead(Request &r) {
    Bytes d;
    if (!Kept(r, IsSaroFamily) || !AckAndRead(r, d, 1))
        return;
    if (d[0] >= kAdvertLines) {
        Bytes answer = AdvertAnswer(std::nullopt);
        answer[0] = kOutOfRange;
        r.Lock()->lastRefusal = texts::kBadAdvertLine;
        return r.Send(answer);
    }
    const auto line = r.Lock()->service.advert[d[0]];
    r.Send(AdvertAnswer(line));
}

void AdvertErase(Request &r) {
    if (!Kept(r, IsSaroFamily))
        return;
    r.Lock()->service.advert = {};
    r.Ack({kAccepted});
}

// ------------------------------------------------------------ pictures

// The screen saver (0x2D, 0x2F, 0x39) or the graphic header (0xEB, 0xEA, 0xEC).
// The header goes on every receipt's printout: it changes only right after a
// daily report.
struct PictureCommands {
    MonoPicture ServiceState::*picture;
    bool header;
};

void PictureWrite(Request &r, PictureCommands c) {
    Bytes d;
    if (!Kept(r, HoldsPictures) || !AckAndRead(r, d, 2 + kPictureRowBytes))
        return;
    const uint8_t record = d[0];
    uint8_t result = kAccepted;
    {
        auto p = r.Lock();
        if (record >= kPictureRows)
            result = kOutOfRange;
        else if (XorOf(d.data() + 1, kPictureRowBytes) != d.back())
            result = kBadXor;
        else if (c.header && p->receiptNumber != 0)
            result = kNotBeforeReport;
        if (result == kAccepted) {
            MonoPicture &picture = p->service.*c.picture;
            std::copy_n(d.begin() + 1, kPictureRowBytes, picture.rows[record].begin());
            picture.held.set(record);
        }
    }
    Result(r, result, ResultReason(result));
}

// A record back: 0, bit 0 set when it holds a picture, its 24 bytes; the
// SARO E family adds the row's XOR to the screen saver's records.
void PictureRead(Request &r, PictureCommands c) {
    Bytes d;
    if (!Kept(r, HoldsPictures) || !AckAndRead(r, d, 1))
        return;
    const uint8_t record = d[0];
    if (record >= kPictureRows)
        return r.Refuse(kOutOfRange, texts::kBadRecordNumber);
    Bytes answer{kAccepted, 0};
    {
        auto p = r.Lock();
        const MonoPicture &picture = p->service.*c.picture;
        if (picture.held.test(record)) {
            const auto &row = picture.rows[record];
            answer[1] = 1;
            answer.insert(answer.end(), row.begin(), row.end());
            if (!c.header && IsSaroE(p->model.type))
                answer.push_back(XorOf(row.data(), row.size()));
        }
    }
    r.Send(answer);
}

void PictureErase(Request &r, PictureCommands c) {
    if (!Kept(r, HoldsPictures))
        return;
    bool erased = false;
    {
        auto p = r.Lock();
        erased = !c.header || p->receiptNumber == 0;
        if (erased)
            p->service.*c.picture = MonoPicture{};
    }
    if (!erased)
        r.Lock()->lastRefusal = texts::kReceiptsSinceReport;
    r.Ack({erased ? kAccepted : kEraseRefused});
}

// ------------------------------------------------------------ command 0x89

// A page record: its number, 160 bytes of palette indices, their XOR.
void PageRecordWrite(Request &r) {
    Bytes d;
    if (!r.ReadData(d, 2 + kPageRowBytes))
        return;
    const uint8_t record = d[0];
    uint8_t result = kAccepted;
    {
        auto p = r.Lock();
        if (!HoldsPictures(p->model.type) || record >= kPageRows)
            result = kOutOfRange;
        else if (XorOf(d.data() + 1, kPageRowBytes) != d.back())
            result = kBadXor;
        if (result == kAccepted) {
            std::copy_n(d.begin() + 1, kPageRowBytes, p->service.pages[record].begin());
            p->service.pagesHeld.set(record);
        }
    }
    Result(r, result, ResultReason(result));
}

bool ValidTime(const uint8_t *t) {
    return t[0] <= 2 && t[1] <= 9 && t[0] * 10 + t[1] <= 23 && t[2] <= 5 && t[3] <= 9;
}

// "!": date (BCD), time (four digit values), currency, 0. The accounting
// currency changes only at the start of a fiscal day.
void ChangeoverWrite(Request &r) {
    Bytes d;
    if (!r.ReadData(d, 11))
        return;
    Changeover c;
    std::copy_n(d.begin(), 3, c.date.begin());
    std::copy_n(d.begin() + 3, 4, c.time.begin());
    std::copy_n(d.begin() + 7, 3, c.currency.begin());
    uint8_t result = kAccepted;
    {
        auto p = r.Lock();
        if (!ValidBcdDate(c.date) || !ValidTime(c.time.data()))
            result = kOutOfRange;
        else if (p->receiptNumber != 0)
            result = kNotBeforeReport;
        else
            p->service.changeover = c;
    }
    Result(r, result,
           result == kOutOfRange ? texts::kBadCurrencyData : texts::kReceiptsSinceReport);
}

// '"': 15 bytes: one unused, date, time, currency, four unused.
void ChangeoverRead(Request &r) {
    Bytes answer(15, 0);
    {
        auto p = r.Lock();
        const Changeover &c = p->service.changeover;
        std::copy(c.date.begin(), c.date.end(), answer.begin() + 1);
        std::copy(c.time.begin(), c.time.end(), answer.begin() + 4);
        std::copy(c.currency.begin(), c.currency.end(), answer.begin() + 8);
    }
    r.Send(answer);
}

// '1': rate, decimals, print flag; '/': 1, rate, decimals, currency.
void RateWrite(Request &r, bool withCurrency) {
    Bytes d;
    if (!r.ReadData(d, withCurrency ? 9 : 6))
        return;
    const uint8_t *rate = d.data() + (withCurrency ? 1 : 0);
    ConversionRate c;
    c.digits = Little32(rate);
    c.decimals = rate[4];
    const bool valid = c.digits != 0 && c.decimals <= 8;
    if (valid) {
        auto p = r.Lock();
        ConversionRate &kept = p->service.conversion;
        c.print = withCurrency ? kept.print : rate[5] != 0;
        if (withCurrency)
            std::copy_n(rate + 5, 3, c.currency.begin());
        else
            c.currency = kept.currency;
        kept = c;
    }
    Result(r, valid ? kAccepted : kOutOfRange, texts::kBadCurrencyData);
}

// '#': print flag, 0.
void RatePrintSwitch(Request &r) {
    Bytes d;
    if (!r.ReadData(d, 2))
        return;
    r.Lock()->service.conversion.print = d[0] != 0;
    r.Send({kAccepted});
}

// The first data byte chooses the function, and with it how many bytes follow.
void Command89(Request &r) {
    Bytes function;
    if (!Kept(r, KeepsCurrency) || !AckAndRead(r, function, 1))
        return;
    switch (function[0]) {
    case kPageRecordMark:
        return PageRecordWrite(r);
    case '!':
        return ChangeoverWrite(r);
    case '"':
        return ChangeoverRead(r);
    case '1':
        return RateWrite(r, false);
    case '/':
        return RateWrite(r, true);
    case '#':
        return RatePrintSwitch(r);
    default:
        // What follows is unknown: the rest of the frame passes as noise.
        r.Refuse(kOutOfRange,
                 std::string(texts::kBadCurrencyFunction) + std::to_string(function[0]));
    }
}

// ------------------------------------------------------------ display file

void DisplayFileBlock(Request &r) {
    Bytes d;
    if (!Kept(r, IsSaroE) || !AckAndRead(r, d, 3 + kFileBlock))
        return;
    const auto block = static_cast<uint16_t>(d[0] | d[1] << 8);
    const uint8_t *bytes = d.data() + 2;
    uint8_t result = kBadXor;
    if (XorOf(bytes, kFileBlock) == d.back())
        result = TakeFileBlock(r.Lock()->service.displayFile, block, bytes);
    Result(r, result, ResultReason(result));
}

} // namespace

void InstallServiceCommands(Engine &e) {
    e.Register(0x43, PrinterNumberWrite);
    e.Register(0x46, FeedCountWrite(AllTypes));
    e.Register(0xED, FeedCountWrite(IsSaroFamily));
    e.Register(0xEE, ServiceByte(IsSaroFamily, &ServiceState::feedCount));
    e.Register(0x74, RoundingWrite);
    e.Register(0xD2, ServiceByte(AllTypes, &ServiceState::rounding));
    e.Register(0xDF, SettingsRecordRead);
    e.Register(0xDE, SettingsRecordWrite);
    e.Register(0xFA, DateRecordRead);
    e.Register(0xF9, DateRecordWrite);

    e.Register(0x32, DisplayTest);
    e.Register(0x77, PriceBufferClear);
    // The price buffer is the service state's, so is its status byte.
    e.Register(93, PriceBufferStatus);
    e.Register(0x27, PromTest);
    e.Register(0xFD, RemoteSwitchOff);

    e.Register(0x9D, UserLineRead);
    e.Register(0x9E, UserLineRead);
    e.Register(0x9C, UserLineWrite);
    for (uint8_t line = 1; line <= 4; ++line)
        e.Register(static_cast<uint8_t>(kHeaderBlockBase + line), HeaderBlockWrite);
    e.Register(0xD7, SecondAddressWrite);
    e.Register(0x68, AddressSelect(true));
    e.Register(0x69, AddressSelect(false));
    e.Register(0x33, HeaderControlPrint);
    e.Register(0xF1, HeldHeaderPrint);

    e.Register(0xC3, AdvertConfig);
    e.Register(0x2E, AdvertWrite);
    e.Register(0x38, AdvertRead);
    e.Register(0x3A, AdvertErase);

    const PictureCommands screenSaver{&ServiceState::screenSaver, false};
    const PictureCommands header{&ServiceState::headerGraphic, true};
    e.Register(0x2D, [screenSaver](Request &r) { PictureWrite(r, screenSaver); });
    e.Register(0xEB, [header](Request &r) { PictureWrite(r, header); });
    e.Register(0x2F, [screenSaver](Request &r) { PictureRead(r, screenSaver); });
    e.Register(0xEA, [header](Request &r) { PictureRead(r, header); });
    e.Register(0x39, [screenSaver](Request &r) { PictureErase(r, screenSaver); });
    e.Register(0xEC, [header](Request &r) { PictureErase(r, header); });
    e.Register(0x89, Command89);
    e.Register(0xCC, DisplayFileBlock);
}

void PowerOn(Emulator &emulator) {
    auto p = emulator.Lock();
    p->service.poweredOff = false;
    p.Faults().silent = 0;
}

} // namespace kolta::emu
