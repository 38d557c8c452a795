// The commands of the reports, the clock, the counters and identity, the
// drawers, and the SARO E family's settings: its option and counter frames
// and its named parameters (command 207).
//
// A printing command is refused with NAK before its acknowledgement when the
// printer will not print; once it has taken the data it can only leave the
// document unprinted (and say why in block 111), except command 0x31, which
// answers a result byte after its data.
#include <string>

#include "engine.h"
#include "report_texts.h"
#include "texts.h"

namespace kolta::emu {

namespace {

constexpr uint8_t kNamesRatesPrint = 0x51;
constexpr std::size_t kNameBytes = 28; // after the rate letter
constexpr uint8_t kSaroClockAlreadySet = 1;

using Kept = bool (*)(uint8_t type);

bool Everywhere(uint8_t) {
    return true;
}

Bytes Little16(uint16_t v) {
    return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
}

std::string_view ReceiptOpen(const State &s) {
    return s.receipt.open ? texts::kReceiptAlreadyOpen : std::string_view{};
}

// Data bytes after the ACK, taken from the state.
Engine::Handler Answer(Kept kept, Bytes (*data)(const State &)) {
    return [kept, data](Request &r) {
        Bytes answer;
        bool ok = false;
        {
            auto p = r.Lock();
            ok = kept(p->model.type);
            if (ok)
                answer = data(*p);
        }
        if (Keeps(r, ok))
            r.Ack(answer);
    };
}

// A report without data: printed as it is acknowledged.
Engine::Handler Report(Kept kept, std::string_view (*refusal)(const State &),
                       std::string (*print)(State &)) {
    return [kept, refusal, print](Request &r) {
        bool ok = false;
        std::string_view why;
        {
            auto p = r.Lock();
            ok = kept(p->model.type);
            why = ok ? refusal(*p) : std::string_view{};
            if (ok && why.empty())
                p.StartPrint(print(*p));
        }
        if (!Keeps(r, ok))
            return;
        if (!why.empty())
            r.Nak(why);
        else
            r.Ack();
    };
}

// Commands 0x28 (detailed) and 0x29 (short): the older periodic report by
// dates, with no answer after its data.
Engine::Handler PeriodByDates(bool detailed) {
    return [detailed](Request &r) {
        if (const std::string_view why = ReportRefusal(*r.Lock()); !why.empty()) {
            r.Nak(why);
            return;
        }
        r.Ack();
        Bytes block;
        if (!r.ReadData(block, 12))
            return;
        auto p = r.Lock();
        const Selection sel = SelectByDates(*p, block);
        if (sel.result != periodic::kOk) {
            p->lastRefusal = PeriodicRefusalText(sel.result);
            return;
        }
        p.StartPrint(PeriodicPrintout(
            *p, detailed ? texts::kPeriodicDetailed : texts::kPeriodicShort, sel, detailed));
    };
}

std::string_view PeriodicTitle(uint8_t mode) {
    switch (mode) {
    case 0:
    case 1:
        return texts::kPeriodicDetailed;
    case 2:
        return texts::kMonthlyDetailed;
    case 5:
        return texts::kMonthlyShort;
    default:
        return texts::kPeriodicShort;
    }
}

// Command 0x31: the mode byte and its payload, then the result byte.
void Periodic(Request &r) {
    bool kept = false;
    std::string_view why;
    {
        auto p = r.Lock();
        kept = HasPeriodicCommand(p->model.type);
        why = ReportRefusal(*p);
    }
    if (!Keeps(r, kept))
        return;
    if (!why.empty()) {
        r.Nak(why);
        return;
    }
    r.Ack();
    Bytes mode, payload;
    if (!r.ReadData(mode, 1))
        return;
    const std::size_t size = PeriodicPayloadSize(mode[0]);
    // With no mode there is no telling how much follows: what does is noise.
    if (size == 0) {
        r.Refuse(periodic::kOutOfRange, texts::kParameterOutOfRange);
        return;
    }
    if (!r.ReadData(payload, size))
        return;
    uint8_t result = periodic::kOk;
    {
        auto p = r.Lock();
        const Selection sel = SelectPeriodic(*p, mode[0], payload);
        result = sel.result;
        if (result == periodic::kOk)
            p.StartPrint(PeriodicPrintout(*p, PeriodicTitle(mode[0]), sel, mode[0] < 3));
        else
            p->lastRefusal = PeriodicRefusalText(result);
    }
    r.Status(result);
}

void PrintNamesRates(Request &r) {
    auto p = r.Lock();
    ReportsClock &rc = p->reportsClock;
    if (!rc.namesRatesOpen) {
        p->lastRefusal = texts::kNoNamesRatesList;
        return;
    }
    rc.namesRatesOpen = false;
    p.StartPrint(NamesRatesPrintout(*p));
}

// Command 0x3F: the records of the names-and-rates list follow it raw, 29
// bytes each without ESC and unanswered, until ESC 0x51 prints the list. A
// list the driver stops sending stays open for a later 0x51.
void NamesRatesBegin(Request &r) {
    if (const std::string_view why = ReceiptOpen(*r.Lock()); !why.empty()) {
        r.Nak(why);
        return;
    }
    {
        auto p = r.Lock();
        p->reportsClock.namesRates.clear();
        p->reportsClock.namesRatesOpen = true;
    }
    r.Ack();
    for (;;) {
        Bytes letter, name;
        if (!r.ReadData(letter, 1))
            return;
        if (letter[0] == kEsc) {
            // A record never starts with ESC: the list ends with a command,
            // and any but the print is lost on a printer taking a list.
            Bytes command;
            if (r.ReadData(command, 1) && command[0] == kNamesRatesPrint)
                PrintNamesRates(r);
            return;
        }
        if (!r.ReadData(name, kNameBytes))
            return;
        r.Lock()->reportsClock.namesRates.push_back({letter[0], std::move(name)});
    }
}

// ------------------------------------------------------------------- clock

bool KnowsLongClock(uint8_t type) {
    return HasPeriodicCommand(type); // the ORVIK II, ORVIK F, SARO, SARO F, other devices
}

bool SetsSeconds(uint8_t type) {
    return IsSaro(type) || IsSaroE(type);
}

// Commands 0x34 (10 digits) and 0x41 (12, with seconds). The SARO answers
// its refusals in place of the ACK and, after the data, a byte for each step
// of writing the fiscal memory and a 0 when it is done.
Engine::Handler SetClock(bool withSeconds) {
    return [withSeconds](Request &r) {
        bool kept = false, saro = false;
        std::string_view why;
        uint8_t saroRefusal = 0;
        {
            auto p = r.Lock();
            kept = SetsSeconds(p->model.type) == withSeconds;
            saro = IsSaro(p->model.type);
            why = ClockInitRefusal(*p);
            const uint8_t fault = p->reportsClock.clockInitRefusal;
            if (saro && why == texts::kClockAlreadySet) {
                saroRefusal = kSaroClockAlreadySet;
            } else if (saro && why.empty() && fault != 0) {
                saroRefusal = fault;
                why = fault == 2 ? texts::kBadSignature : texts::kFiscalMemoryMismatch;
            }
        }
        if (!Keeps(r, kept))
            return;
        if (saroRefusal != 0) {
            r.Refuse(saroRefusal, why);
            return;
        }
        if (!why.empty()) {
            r.Nak(why);
            return;
        }
        r.Ack();
        Bytes digits;
        if (!r.ReadData(digits, withSeconds ? 12 : 10))
            return;
        bool set = false;
        {
            auto p = r.Lock();
            why = InitClock(*p, digits);
            set = why.empty();
            if (set)
                p.StartPrint(ClockInitPrintout(*p));
            else
                p->lastRefusal = why;
        }
        if (saro)
            r.Send(set ? Bytes{1, 2, 3, 0} : Bytes{0});
    };
}

// Command 0x36: direction, minutes' tens and units.
void ShiftClockCommand(Request &r) {
    if (const std::string_view why = ClockShiftRefusal(*r.Lock()); !why.empty()) {
        r.Nak(why);
        return;
    }
    r.Ack();
    Bytes data;
    if (!r.ReadData(data, 3))
        return;
    auto p = r.Lock();
    if (const std::string_view why = ShiftClock(*p, data); !why.empty())
        p->lastRefusal = why;
}

// ------------------------------------------------------------------ drawers

Engine::Handler Drawer(uint8_t number) {
    return [number](Request &r) {
        bool kept = false;
        {
            auto p = r.Lock();
            kept = HasDrawer(p->model.type);
            if (kept) {
                p->drawerOpen = true;
                p->reportsClock.lastDrawer = number;
            }
        }
        if (Keeps(r, kept))
            r.Ack();
    };
}

// ----------------------------------------------------------- SARO E family

// Command 207: the record's kind (1 write, 2 read), the name and for a write
// the value, 40 bytes each; then the status byte and, for a read, the value.
void NamedParameter(Request &r) {
    if (!Keeps(r, IsSaroE(r.CurrentModel().type)))
        return;
    r.Ack();
    Bytes kind, name, value;
    if (!r.ReadData(kind, 1))
        return;
    if (kind[0] != 1 && kind[0] != 2) {
        r.Refuse(parameter::kOrder, texts::kParameterOutOfRange);
        return;
    }
    if (!r.ReadData(name, parameter::kField))
        return;
    if (kind[0] == 1 && !r.ReadData(value, parameter::kField))
        return;
    const uint8_t status = kind[0] == 1 ? WriteNamedParameter(*r.Lock(), name, value)
                                        : ReadNamedParameter(*r.Lock(), name, value);
    if (status != parameter::kOk) {
        r.Refuse(status,
                 std::string(texts::kUnknownOption) + std::string(name.begin(), name.end()));
        return;
    }
    if (kind[0] == 1) {
        r.Status(status);
        return;
    }
    value.insert(value.begin(), status);
    r.Send(value);
}

std::string Text(const Bytes &bytes) {
    return std::string(bytes.begin(), bytes.end());
}

Bytes BytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Text frames belong to the SARO E family.
Engine::Handler Frame(void (*serve)(Request &)) {
    return [serve](Request &r) {
        if (Keeps(r, HasFrames(r.CurrentModel().type)))
            serve(r);
    };
}

// "%s" key LF value.
void SetOption(Request &r) {
    const std::string args = Text(r.Arguments());
    const auto lf = args.find('\n');
    const std::string key = args.substr(0, lf);
    const bool ok = lf != std::string::npos &&
                    StageOption(*r.Lock(), key, std::string_view(args).substr(lf + 1));
    if (ok)
        r.Ack();
    else
        r.Nak(std::string(texts::kUnknownOption) + key);
}

// "%c" "s": the options set become the printer's.
void CommitOptionsFrame(Request &r) {
    if (Text(r.Arguments()) != "s") {
        r.Nak(texts::kBadCommit);
        return;
    }
    CommitOptions(*r.Lock());
    r.Ack();
}

// "%r" key: the value as the payload.
void ReadOptionFrame(Request &r) {
    const std::string key = Text(r.Arguments());
    const auto value = ReadOption(*r.Lock(), key);
    if (value)
        r.FrameAnswer(BytesOf(*value));
    else
        r.Nak(std::string(texts::kUnknownOption) + key);
}

// "J" operator SP terminal, all in the command word.
void SetCodes(Request &r) {
    if (SetFrameCodes(*r.Lock(), std::string_view(r.Word()).substr(1)))
        r.Ack();
    else
        r.Nak(texts::kBadCodes);
}

void ReadCodes(Request &r) {
    r.FrameAnswer(FrameCodesPayload(*r.Lock()));
}

void ReadUserLine(Request &r) {
    r.FrameAnswer(UserLinePayload(*r.Lock()));
}

void DayCounter(Request &r) {
    const auto payload = DayCounterPayload(*r.Lock(), r.Word());
    if (payload)
        r.FrameAnswer(*payload);
    else
        r.Nak(texts::kParameterOutOfRange);
}

// "pSd"/"pCd" start date, "pSn" start number, then the end after the separator:
// printouts of the electronic journal on the SD card.
void SdJournal(Request &r) {
    std::string why;
    {
        auto p = r.Lock();
        const auto out = SdJournalPrintout(*p, r.Word(), Text(r.Arguments()));
        if (p->sdState != 7)
            why = texts::kSdCardNotReady;
        else if (!out)
            why = texts::kParameterOutOfRange;
        else if (out->selection.result != periodic::kOk)
            why = PeriodicRefusalText(out->selection.result);
        else
            p.StartPrint(out->document);
    }
    if (why.empty())
        r.Ack();
    else
        r.Nak(why);
}

} // namespace

void InstallReportCommands(Engine &e) {
    // Reports.
    e.Register(0x25, Report(Everywhere, DailyReportRefusal, CloseDay));
    e.Register(0x2B, Report(HasFinancialReport, ReportRefusal,
                            [](State &s) { return FinancialReportPrintout(s); }));
    e.Register(0x22,
               Report(Everywhere, ReceiptOpen, [](State &s) { return LockedArticlesPrintout(s); }));
    e.Register(0x26,
               Report(Everywhere, ReceiptOpen, [](State &s) { return PrinterStatusPrintout(s); }));
    e.Register(0x30, Report(Everywhere, ReceiptOpen,
                            [](State &s) { return FixedDescriptionsPrintout(s); }));
    e.Register(0x28, PeriodByDates(true));
    e.Register(0x29, PeriodByDates(false));
    e.Register(0x31, Periodic);
    e.Register(0x3F, NamesRatesBegin);
    e.Register(kNamesRatesPrint, PrintNamesRates);

    // Clock.
    e.Register(0x35, Answer(Everywhere, [](const State &s) { return ClockDigits(s, false); }));
    e.Register(0x40, Answer(KnowsLongClock, [](const State &s) { return ClockDigits(s, true); }));
    e.Register(0x34, SetClock(false));
    e.Register(0x41, SetClock(true));
    e.Register(0x36, ShiftClockCommand);

    // Counters and identity.
    e.Register(0xD8, Answer(Everywhere, PrinterNumberData));
    e.Register(0xD9, Answer(Everywhere,
                            [](const State &s) { return Little16(LastDailyReportNumber(s)); }));
    e.Register(0xE4,
               Answer(Everywhere, [](const State &s) { return Little16(FiscalRecordCount(s)); }));
    e.Register(0x65, Answer(HasLongUniqueNumber,
                            [](const State &s) { return UniqueNumberData(s, true); }));
    e.Register(0x71, Answer(Everywhere, [](const State &s) { return UniqueNumberData(s, false); }));

    // Drawers.
    for (uint8_t drawer = 1; drawer <= 3; ++drawer)
        e.Register(static_cast<uint8_t>(0x56 + drawer), Drawer(drawer));

    // The SARO E family's settings and counters.
    e.Register(207, NamedParameter);
    e.RegisterFrame("%s", Frame(SetOption));
    e.RegisterFrame("%c", Frame(CommitOptionsFrame));
    e.RegisterFrame("%r", Frame(ReadOptionFrame));
    e.RegisterFramePrefix("J", Frame(SetCodes));
    e.RegisterFrame("Lo", Frame(ReadCodes));
    e.RegisterFrame("LR", Frame(ReadUserLine));
    for (const char *key : {"LTday_n.rcpt_canc", "LTday_n.inv_canc", "LTday_n.inv_clos"})
        e.RegisterFrame(key, Frame(DayCounter));
    for (const char *prefix : {"pSd", "pCd", "pSn"})
        e.RegisterFramePrefix(prefix, Frame(SdJournal));
}

} // namespace kolta::emu
