#include "payments.h"

#include <algorithm>

#include "codepage.h"
#include "receipts.h"
#include "results.h"

namespace kolta::driver {

namespace {

constexpr uint8_t kLineFeed = 0x0A;
constexpr int32_t kMaxKind = 15;

void PutLE32(std::vector<uint8_t> &f, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        f.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

} // namespace

int32_t FillPayment(Driver &d, int32_t numer, std::string_view nazwa, int32_t kwota1,
                    int32_t kwota2) {
    if (numer < 1 || numer > 4)
        return kParameterOutOfRange;
    // The printer takes the amounts unsigned: a negative one would print as a
    // huge sum on a fiscal receipt.
    if (kwota1 < 0 || kwota2 < 0)
        return kParameterOutOfRange;
    std::string name(nazwa.substr(0, kPaymentName));
    if (HasControlBytes(name))
        return kParameterOutOfRange;
    name.resize(kPaymentName, ' ');
    d.Receipt.Payments[static_cast<std::size_t>(numer - 1)] = {std::move(name), kwota1, kwota2};
    return kOk;
}

int32_t ErasePayments(Driver &d) {
    d.Receipt.Payments.fill({});
    return kOk;
}

int32_t FillLines(Driver &d, int32_t rodzaj, std::string_view tekst, int32_t &wolne) {
    tekst = tekst.substr(0, std::min(tekst.find('\0'), kMaxLineText));
    // Kinds are kept in a byte whose 255 marks a free slot: a negative kind
    // would lose the line.
    if (rodzaj < 0 || rodzaj > kMaxKind)
        return kParameterOutOfRange;
    // A line feed would end the line early on the printer; no control byte
    // belongs in a printed line.
    if (HasControlBytes(tekst))
        return kParameterOutOfRange;
    auto &lines = d.Receipt.Lines;
    wolne = static_cast<int32_t>(std::count_if(lines.begin(), lines.end(),
                                               [](const auto &l) { return l.Kind == kLineFree; }));
    if (wolne == 0)
        return kAllLinesTaken;
    // After a close that failed part-way the free slots are the first ones:
    // the first free slot never holds a line still waiting.
    auto slot =
        std::find_if(lines.begin(), lines.end(), [](const auto &l) { return l.Kind == kLineFree; });
    slot->Kind = static_cast<uint8_t>(rodzaj);
    slot->Text = std::string(tekst);
    --wolne;
    return kOk;
}

int32_t EraseLines(Driver &d) {
    d.Receipt.Lines.fill({});
    return kOk;
}

std::vector<uint8_t> PaymentFrame(int slot, std::string_view name, int32_t amount) {
    std::vector<uint8_t> f;
    f.push_back(static_cast<uint8_t>(slot));
    const std::string printerName = ToPrinterText(name);
    f.insert(f.end(), printerName.begin(), printerName.end());
    PutLE32(f, static_cast<uint32_t>(amount));
    return f;
}

std::vector<uint8_t> LineFrame(uint8_t kind, std::string_view text) {
    std::vector<uint8_t> f;
    f.push_back(static_cast<uint8_t>('0' + kind));
    const std::string printerText = ToPrinterText(text);
    f.insert(f.end(), printerText.begin(), printerText.end());
    f.push_back(kLineFeed);
    return f;
}

int32_t SendPayments(Driver &d) {
    for (std::size_t i = 0; i < d.Receipt.Payments.size(); ++i) {
        auto &p = d.Receipt.Payments[i];
        if (p.Name.empty())
            continue;
        const int slot = static_cast<int>(i + 1);
        if (int32_t r = SendData(d, kCmdPayment1, 0, PaymentFrame(slot, p.Name, p.Amount1));
            r != kOk)
            return r;
        if (int32_t r = SendData(d, kCmdPayment2, 0, PaymentFrame(slot, p.Name, p.Amount2));
            r != kOk)
            return r;
        p = {};
    }
    return kOk;
}

int32_t SendLines(Driver &d) {
    for (auto &line : d.Receipt.Lines) {
        if (line.Kind == kLineFree)
            continue;
        if (int32_t r = SendData(d, kCmdLine, 0, LineFrame(line.Kind, line.Text)); r != kOk)
            return r;
        line = {};
    }
    return kOk;
}

} // namespace kolta::driver
