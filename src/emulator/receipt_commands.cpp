// The commands of a receipt, its begin to its close or cancel, and the totals
// since the daily report. Only the begin, the package, the close and the
// cancel are answered; the rest the driver sends without reading a byte back,
// so their refusals show only in the status (see receipt.h).
#include <string>
#include <utility>

#include "engine.h"
#include "printouts.h"
#include "texts.h"

namespace kolta::emu {

namespace {

constexpr uint8_t kNotBegun = 101; // the printer's answer when no receipt is open

// Packages, subtotals and payments: the ORVIK II, the SARO, the SARO F and the
// other devices.
bool KeepsReceiptExtras(uint8_t type) {
    return type == 3 || type == 7 || type == 8 || type == 9;
}

// Command 0xDA: the printers whose totals the driver reads.
bool KeepsTotals(uint8_t type) {
    return type == 3 || type == 6 || type == 7 || type == 8 || type == 9;
}

// The item frame a model takes with the command: 0x06 is the short frame on
// the first models and the SARO, and the 51-byte frame on the pharmacy printers
// (which also take the long frame); 0x05 is the long frame everywhere else.
std::optional<ItemForm> ItemFormOf(uint8_t command, const Model &m) {
    const bool pharmacy = m.type == 5 || m.type == 6 || m.type == 8;
    if (command == 0x06) {
        if (pharmacy)
            return ItemForm::F;
        if (m.type <= 3 || m.type == 7)
            return ItemForm::Short;
        return std::nullopt;
    }
    if (m.type <= 3 || (m.type == 7 && m.version < 2))
        return std::nullopt;
    return ItemForm::Long;
}

// Why the printer will not begin a receipt now; empty when it will.
std::string_view BeginRefusal(const State &s) {
    const struct {
        bool fails;
        std::string_view why;
    } rules[] = {
        {s.receipt.open, texts::kReceiptAlreadyOpen},
        {s.readOnly, texts::kReadOnlyModule},
        {!s.userData, texts::kNoUserData},
        {s.cmosErased, texts::kCmosErased},
        {s.serviceJumper, texts::kServiceJumper},
        {s.printerFailure || !s.controllerLink, texts::kPrinterFailure},
        {s.dailyReportDue, texts::kDailyReportDue},
        {!RatesDefined(s), texts::kNoRates},
        {!s.paper, texts::kNoPaper},
        {IsSaroE(s.model.type) && s.fiscalRule == 14, texts::kSalesBlocked},
    };
    for (const auto &rule : rules)
        if (rule.fails)
            return rule.why;
    return {};
}

// Why the printer will not take the item into the open receipt; empty when it will.
std::string ItemRefusal(const State &s, const std::optional<SoldItem> &item) {
    if (!item)
        return std::string(texts::kBadItemFrame);
    const auto letter = LetterOfWireRate(item->wireRate);
    if (!letter || !RateOf(s, *letter))
        return std::string(texts::kRateNotInUse) +
               (letter ? std::string(1, LetterName(*letter)) : std::to_string(item->wireRate));
    if (item->quantity == 0 || item->price == 0 || item->decimals > 4)
        return std::string(texts::kBadQuantityOrPrice);
    if (item->value != ItemValue(item->quantity, item->decimals, item->price))
        return std::string(texts::kBadItemValue);
    if (item->isVoid && s.receipt.totals[*letter] < item->value)
        return std::string(texts::kVoidTooLarge);
    return {};
}

void Book(Receipt &r, const SoldItem &item) {
    uint64_t &total = r.totals[*LetterOfWireRate(item.wireRate)];
    total = item.isVoid ? total - item.value : total + item.value;
    ++r.items;
    r.totalConfirmed = false;
    r.entries.push_back({Entry::Kind::Item, item, {}, 0});
}

// An armed paper-out counts the item commands as they come.
void CountItemForPaper(Printer::Locked &p) {
    std::optional<int> &left = p.Faults().paperOutAtItem;
    if (left && --*left <= 0) {
        left.reset();
        RunOutOfPaper(*p);
    }
}

void TakeItem(Request &r) {
    const auto form = ItemFormOf(r.Command(), r.CurrentModel());
    if (!Keeps(r, form.has_value()))
        return;
    Bytes frame;
    if (!r.ReadData(frame, FrameSize(*form)))
        return;
    auto p = r.Lock();
    CountItemForPaper(p);
    if (!p->receipt.open) {
        p->lastRefusal = texts::kNoReceipt;
        return;
    }
    const auto item = ParseItemFrame(frame, *form);
    if (std::string why = ItemRefusal(*p, item); !why.empty()) {
        p.CancelReceipt(kCancelBadEntry, why);
        return;
    }
    Book(p->receipt, *item);
}

// A command without an answer: its data is taken in whole, then `act` works on
// the open receipt (a command outside a receipt is dropped).
using SilentAct = void (*)(Printer::Locked &, const Bytes &);

Engine::Handler Silent(std::size_t size, SilentAct act, bool (*kept)(uint8_t) = nullptr) {
    return [size, act, kept](Request &r) {
        if (kept != nullptr && !Keeps(r, kept(r.CurrentModel().type)))
            return;
        Bytes data;
        if (!r.ReadData(data, size))
            return;
        auto p = r.Lock();
        if (!p->receipt.open) {
            p->lastRefusal = texts::kNoReceipt;
            return;
        }
        act(p, data);
    };
}

void Discount(Printer::Locked &p, const Bytes &data) {
    if (data[0] < 1 || data[0] > 99) {
        p.CancelReceipt(kCancelBadEntry, texts::kBadDiscount);
        return;
    }
    p->receipt.discount = data[0];
    p->receipt.totalConfirmed = false;
}

// The driver's total against the printer's own sum.
void CheckTotal(Printer::Locked &p, const Bytes &data) {
    const uint32_t sent = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                          static_cast<uint32_t>(data[2]) << 16 |
                          static_cast<uint32_t>(data[3]) << 24;
    const uint64_t own = ReceiptSum(p->receipt);
    if (sent != own) {
        p.CancelReceipt(kCancelWrongTotal,
                        std::string(texts::kWrongTotal) + Money(static_cast<int64_t>(own)));
        return;
    }
    p->receipt.totalConfirmed = true;
}

Payment &SlotPayment(Receipt &r, const PaymentFrame &f) {
    for (Payment &p : r.payments)
        if (p.slot == f.slot)
            return p;
    r.payments.push_back({f.slot, f.name, 0, 0});
    return r.payments.back();
}

void PaymentPaid(Printer::Locked &p, const Bytes &data) {
    const auto f = ParsePaymentFrame(data);
    if (!f) {
        p.CancelReceipt(kCancelBadEntry, texts::kBadPayment);
        return;
    }
    SlotPayment(p->receipt, *f).paid = f->amount;
}

void PaymentChange(Printer::Locked &p, const Bytes &data) {
    const auto f = ParsePaymentFrame(data);
    if (!f) {
        p.CancelReceipt(kCancelBadEntry, texts::kBadPayment);
        return;
    }
    SlotPayment(p->receipt, *f).change = f->amount;
}

// Command 0x09: the line is as long as its text, up to its line feed.
void TakeLine(Request &r) {
    Bytes frame;
    Bytes b;
    for (;;) {
        if (!r.ReadData(b, 1))
            return;
        if (b[0] == '\n')
            break;
        frame.push_back(b[0]);
        if (frame.size() >= kMaxLineFrame) {
            r.Lock()->lastRefusal = texts::kBadLine;
            return;
        }
    }
    auto p = r.Lock();
    if (!p->receipt.open) {
        p->lastRefusal = texts::kNoReceipt;
        return;
    }
    const auto line = ParseLineFrame(frame);
    if (!line) {
        p.CancelReceipt(kCancelBadEntry, texts::kBadLine);
        return;
    }
    p->receipt.lines.push_back(*line);
}

enum class Verdict { Ack, Nak, NotBegun };

void Answer(Request &r, Verdict v, std::string_view why) {
    switch (v) {
    case Verdict::Ack:
        r.Ack();
        break;
    case Verdict::Nak:
        r.Nak(why);
        break;
    case Verdict::NotBegun:
        r.Refuse(kNotBegun, texts::kNoReceipt);
        break;
    }
}

void Close(Request &r) {
    Verdict verdict = Verdict::Ack;
    std::string why;
    {
        auto p = r.Lock();
        const bool refuse = std::exchange(p.Faults().nakClose, false);
        Receipt &receipt = p->receipt;
        if (!receipt.open) {
            verdict = Verdict::NotBegun;
        } else if (receipt.items == 0) {
            // An empty receipt is dropped unprinted.
            receipt = Receipt{};
            verdict = Verdict::Nak;
            why = texts::kEmptyReceipt;
        } else if (refuse || !receipt.totalConfirmed) {
            verdict = Verdict::Nak;
            why = refuse ? texts::kCloseRefused : texts::kTotalNotConfirmed;
            p.CancelReceipt(kCancelClose, why);
        } else {
            State &s = *p;
            const Receipt closed = std::exchange(s.receipt, Receipt{});
            ++s.receiptNumber;
            const LetterTotals sold = DiscountedTotals(closed);
            for (std::size_t i = 0; i < kLetters; ++i)
                s.totals[i] += sold[i];
            p.StartPrint(ReceiptPrintout(s, closed, PrinterTime(s)));
        }
    }
    Answer(r, verdict, why);
}

// Command 35 (0x23). The driver also sends it when it opens the line, to end
// whatever receipt a previous session left open: without a receipt there is
// nothing to do and it is acknowledged.
void Cancel(Request &r) {
    Verdict verdict = Verdict::Ack;
    {
        auto p = r.Lock();
        State &s = *p;
        if (!s.receipt.open) {
            verdict = Verdict::Ack;
        } else if (s.receipt.items == 0) {
            s.receipt = Receipt{};
            verdict = Verdict::Nak; // nothing to cancel
        } else {
            const Receipt dropped = std::exchange(s.receipt, Receipt{});
            ++s.reportsClock.receiptsCancelled; // the day counter the clock shift looks at
            p.StartPrint(CancelledReceiptPrintout(s, dropped, PrinterTime(s)));
        }
    }
    Answer(r, verdict, texts::kEmptyReceipt);
}

void Begin(Request &r) {
    std::string why;
    {
        auto p = r.Lock();
        why = BeginRefusal(*p);
        if (why.empty()) {
            p->receipt = Receipt{};
            p->receipt.open = true;
            p->receiptCancelled = false; // status 149 bit 4 told of the last receipt
        }
    }
    if (why.empty())
        r.Ack();
    else
        r.Nak(why);
}

// Command 0x17: answered after its data.
void TakePackage(Request &r) {
    if (!Keeps(r, KeepsReceiptExtras(r.CurrentModel().type)))
        return;
    Bytes data;
    if (!r.ReadData(data, 10))
        return;
    Verdict verdict = Verdict::Ack;
    {
        auto p = r.Lock();
        const auto package = ParsePackageFrame(data);
        if (!p->receipt.open)
            verdict = Verdict::NotBegun;
        else if (!package)
            verdict = Verdict::Nak;
        else
            p->receipt.entries.push_back({Entry::Kind::Package, {}, *package, 0});
    }
    Answer(r, verdict, texts::kBadPackage);
}

void Subtotal(Request &r) {
    if (!Keeps(r, KeepsReceiptExtras(r.CurrentModel().type)))
        return;
    auto p = r.Lock();
    if (!p->receipt.open) {
        p->lastRefusal = texts::kNoReceipt;
        return;
    }
    p->receipt.entries.push_back({Entry::Kind::Subtotal, {}, {}, GrossSum(p->receipt)});
}

// Command 0xDA: seven totals of 5 bytes, least significant first.
void Totals(Request &r) {
    Bytes data;
    bool kept = false;
    {
        auto p = r.Lock();
        kept = KeepsTotals(p->model.type);
        for (uint64_t t : p->totals)
            for (int k = 0; k < 5; ++k)
                data.push_back(static_cast<uint8_t>(t >> (8 * k)));
    }
    if (Keeps(r, kept))
        r.Ack(data);
}

} // namespace

void InstallReceiptCommands(Engine &e) {
    e.Register(0x21, Begin);
    e.Register(0x06, TakeItem);
    e.Register(0x05, TakeItem);
    e.Register(0x17, TakePackage);
    e.Register(0x80, Subtotal);
    e.Register(0x1B, Silent(1, Discount));
    e.Register(0x07, Silent(4, CheckTotal));
    e.Register(0x81, Silent(18, PaymentPaid, KeepsReceiptExtras));
    e.Register(0x82, Silent(18, PaymentChange, KeepsReceiptExtras));
    e.Register(0x09, TakeLine);
    e.Register(0x24, Close);
    e.Register(0x23, Cancel);
    e.Register(0xDA, Totals);
}

} // namespace kolta::emu
