// The commands of identification, status, counters, rates and status blocks.
#include <algorithm>
#include <string>

#include "engine.h"
#include "printouts.h"
#include "texts.h"

namespace kolta::emu {

namespace {

using StatusOf = uint8_t (*)(const State &);

// A one-byte status command: the status byte alone, no ACK.
Engine::Handler OneByteStatus(StatusOf status) {
    return [status](Request &r) {
        const uint8_t s = status(*r.Lock());
        r.Status(s);
    };
}

// The printing status moves a print job on by one poll each time it is answered.
uint8_t PollPrinter(Request &r) {
    auto p = r.Lock();
    const uint8_t s = StatusPrinter(*p);
    AdvanceJob(*p);
    return s;
}

bool AllModels(const Model &) {
    return true;
}

Engine::Handler RateTable(RateFormat format) {
    return [format](Request &r) {
        Bytes data;
        bool kept = false;
        {
            auto p = r.Lock();
            kept = RateFormatOf(p->model.type) == format;
            if (kept)
                data = EncodeRates(*p, format);
        }
        if (Keeps(r, kept))
            r.Ack(data);
    };
}

// Why the printer will not take new rates now; empty when it will. The rates
// change only at the start of a fiscal day, before its first receipt.
std::string_view RateWriteRefusal(const State &s) {
    if (s.receipt.open)
        return texts::kReceiptAlreadyOpen;
    if (s.receiptNumber != 0)
        return texts::kReceiptsSinceReport;
    if (s.readOnly)
        return texts::kReadOnlyModule;
    return {};
}

// Acknowledged before its data; the table is then stored and printed, or,
// when a value is no rate, kept as it was (the driver's read-back tells).
Engine::Handler RateWrite(RateFormat format) {
    return [format](Request &r) {
        std::string_view refusal;
        bool kept = false;
        {
            auto p = r.Lock();
            kept = RateFormatOf(p->model.type) == format;
            refusal = RateWriteRefusal(*p);
        }
        if (!Keeps(r, kept))
            return;
        if (!refusal.empty()) {
            r.Nak(refusal);
            return;
        }
        r.Ack();
        Bytes data;
        if (!r.ReadData(data, RateTableSize(format)))
            return;
        const auto rates = DecodeRates(data, format);
        auto p = r.Lock();
        if (!rates) {
            p->lastRefusal = texts::kBadRates;
            return;
        }
        std::copy(rates->begin(), rates->end(), p->rates.begin());
        p.StartPrint(RatesPrintout(*p, PrinterTime(*p)));
    };
}

// Blocks and text frames are the SARO E family's.
Engine::Handler FramePayload(Bytes (*payload)(const State &)) {
    return [payload](Request &r) {
        Bytes data;
        bool kept = false;
        {
            auto p = r.Lock();
            kept = HasFrames(p->model.type);
            if (kept)
                data = payload(*p);
        }
        if (Keeps(r, kept))
            r.FrameAnswer(data);
    };
}

// Command 0x5B is the status read 91 and, on the SARO E family, also the
// start of an SD-card printout, which carries one data byte after the
// acknowledgement. Only that byte tells them apart: the printer waits a moment
// for it after the ACK and, when none comes, answers the status byte.
void StatusOrSdPrintoutStart(Request &r) {
    const bool sdCard = IsSaroE(r.CurrentModel().type);
    if (!sdCard) {
        r.Ack({StatusModule(*r.Lock())});
        return;
    }
    r.Ack();
    uint8_t b = 0;
    switch (r.ReadTrailingByte(b)) {
    case ReadResult::Closed:
        return;
    case ReadResult::TimedOut:
        r.Status(StatusModule(*r.Lock()));
        return;
    case ReadResult::Byte:
        break;
    }
    // An ESC is the next command of a driver that stopped waiting for the status.
    if (b == kEsc)
        r.PutBack(b);
    else
        r.Lock()->sdPrintoutStart = b;
}

Bytes Little16(uint16_t v) {
    return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
}

} // namespace

void InstallStandardCommands(Engine &e) {
    // Identification.
    e.Register(255, [](Request &r) { r.Ack({IdentificationByte(r.CurrentModel().type)}); });
    e.Register(254, [](Request &r) {
        const Model m = r.CurrentModel();
        const auto c = ExtendedIdentificationByte(m.type);
        if (Keeps(r, c.has_value()))
            r.Ack({*c, static_cast<uint8_t>(m.version & 0xFF), 0});
    });
    // Asked before identification; the driver only needs it acknowledged.
    e.Register(35, [](Request &r) { r.Ack(); });

    // One-byte status commands.
    e.Register(155, OneByteStatus(StatusModule));
    e.Register(148, OneByteStatus(StatusController));
    e.Register(149, [](Request &r) { r.Status(PollPrinter(r)); });
    e.Register(150, OneByteStatus(StatusJumpers));
    e.Register(94, OneByteStatus([](const State &s) { return s.status94; }));
    e.Register(96, OneByteStatus([](const State &s) { return s.lockBits; }));
    e.Register(144, OneByteStatus([](const State &s) { return s.status144; }));
    e.Register(159, OneByteStatus([](const State &s) { return s.status159; }));

    // The status record, acknowledged.
    const auto acked = [&e](uint8_t command, StatusOf status, bool (*kept)(const Model &)) {
        e.Register(command, [status, kept](Request &r) {
            uint8_t s = 0;
            bool ok = false;
            {
                auto p = r.Lock();
                ok = kept(p->model);
                s = status(*p);
            }
            if (Keeps(r, ok))
                r.Ack({s});
        });
    };
    e.Register(91, StatusOrSdPrintoutStart);
    acked(84, StatusController, AllModels);
    acked(86, StatusJumpers, AllModels);
    e.Register(85, [](Request &r) { r.Ack({PollPrinter(r)}); });
    acked(95, Status95, HasExtendedStatus);
    acked(
        80, [](const State &s) { return s.cancelReason; }, HasExtendedStatus);
    acked(243, Status243, [](const Model &m) { return HasStatus243(m.type); });
    acked(93, Status93, [](const Model &m) { return HasStatus93(m.type); });

    // Receipt counter and fiscal rule.
    e.Register(102, [](Request &r) {
        const uint16_t n = r.Lock()->receiptNumber;
        r.Ack(Little16(n));
    });
    e.Register(247, [](Request &r) {
        uint16_t n = 0;
        bool kept = false;
        {
            auto p = r.Lock();
            kept = HasFiscalRule(p->model.type);
            n = p->receiptNumber;
        }
        if (!Keeps(r, kept))
            return;
        Bytes data = Little16(n);
        data.resize(7, 0);
        r.Ack(data);
    });
    e.Register(245, [](Request &r) {
        uint8_t rule = 0;
        bool kept = false;
        {
            auto p = r.Lock();
            kept = HasFiscalRule(p->model.type);
            rule = p->fiscalRule;
        }
        if (Keeps(r, kept))
            r.Ack({rule});
    });

    // Resume a print that stopped for want of paper.
    e.Register(42, [](Request &r) {
        if (ResumeJob(*r.Lock()))
            r.Ack();
        else
            r.Nak(texts::kNoPaper);
    });

    // Rate tables, one read command per generation.
    e.Register(209, RateTable(RateFormat::Seven));
    e.Register(208, RateTable(RateFormat::Six));
    e.Register(112, RateTable(RateFormat::Four));
    e.Register(0xD5, RateWrite(RateFormat::Seven));
    e.Register(0xD4, RateWrite(RateFormat::Six));
    e.Register(0x44, RateWrite(RateFormat::Four));

    InstallReceiptCommands(e);

    // Status blocks and the SD-card state frame.
    e.RegisterBlock(101, FramePayload(SdStatePayload));
    e.RegisterBlock(102, FramePayload(StatusBlock));
    e.RegisterBlock(111, FramePayload(RefusalBlock));
    e.RegisterFrame("LeS", FramePayload(SdStatePayload));
}

} // namespace kolta::emu
