/*
 * Decodes the printer's receipt command frames into plain values and redoes the printer's
 * arithmetic on them. Le reads little-endian integers and Text trims a field and converts it from
 * code page 852; item frames are read at byte offsets picked per form from a Layout. ItemValue and
 * Discounted round as the printer does, and the receipt sums build on Discounted.
 */
#include "receipt.h"

#include <numeric>

#include "codepage.h"

namespace kolta::emu {

namespace {

constexpr uint8_t kEscByte = 27;

// Least significant byte first, n at most 4: bytes 0x10 0x27 give 10000.
uint32_t Le(const Bytes &b, std::size_t at, std::size_t n) {
    uint32_t v = 0;
    for (std::size_t k = 0; k < n; ++k)
        v |= static_cast<uint32_t>(b[at + k]) << (8 * k);
    return v;
}

// Printer text without its padding, as UTF-8.
std::string Text(const Bytes &b, std::size_t at, std::size_t n) {
    std::size_t end = at + n;
    // Trailing spaces and NUL bytes are dropped without passing `at`, so an all-padding field
    // gives empty text.
    while (end > at && (b[end - 1] == ' ' || b[end - 1] == 0))
        --end;
    return Cp852ToUtf8(Bytes(b.begin() + static_cast<std::ptrdiff_t>(at),
                             b.begin() + static_cast<std::ptrdiff_t>(end)));
}

// Where the fields of each item frame lie.
struct Layout {
    // size is the frame length and nameWidth the name field's width (the name starts at byte 1);
    // the rest are byte offsets into the frame.
    std::size_t size, nameWidth, quantity, decimals, unit, price, esc, rate, value;
};

constexpr Layout kShort{49, 28, 30, 34, 35, 39, 43, 44, 45};
constexpr Layout kF{51, 28, 29, 33, 34, 40, 44, 45, 46};
constexpr Layout kLong{61, 40, 42, 46, 47, 51, 55, 56, 57};

const Layout &LayoutOf(ItemForm form) {
    switch (form) {
    case ItemForm::Short:
        return kShort;
    case ItemForm::F:
        return kF;
    case ItemForm::Long:
        // Breaking out of the switch makes the long layout the answer for any value not matched
        // above.
        break;
    }
    return kLong;
}

} // namespace

std::optional<std::size_t> LetterOfWireRate(uint8_t wire) {
    switch (wire) {
    case 1:
    case 2:
    case 3:
    case 4:
        return wire - 1u;
    case 5:
        return 6; // G
    case 6:
        return 4; // E
    case 7:
        return 5; // F
    default:
        return std::nullopt;
    }
}

std::size_t FrameSize(ItemForm form) {
    return LayoutOf(form).size;
}

std::optional<SoldItem> ParseItemFrame(const Bytes &frame, ItemForm form) {
    const Layout &l = LayoutOf(form);
    // The size is checked first, so frame[0] and frame[l.esc] are always inside the frame.
    if (frame.size() != l.size || (frame[0] != ' ' && frame[0] != '-') || frame[l.esc] != kEscByte)
        return std::nullopt;
    SoldItem item;
    item.isVoid = frame[0] == '-';
    item.name = Text(frame, 1, l.nameWidth);
    item.quantity = Le(frame, l.quantity, 4);
    item.decimals = frame[l.decimals];
    item.unit = Text(frame, l.unit, 4);
    item.price = Le(frame, l.price, 4);
    item.wireRate = frame[l.rate];
    item.value = Le(frame, l.value, 4);
    return item;
}

uint64_t ItemValue(uint32_t quantity, uint8_t decimals, uint32_t price) {
    static constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000};
    // Decimals above 4 are clamped to the divisor 10^4.
    const uint64_t divisor = kPow10[decimals < 5 ? decimals : 4];
    const uint64_t product = static_cast<uint64_t>(quantity) * price;
    const uint64_t q = product / divisor;
    // Quantity 1500 with 3 decimals at price 333: 499500 / 1000 is 499 remainder 500, and 2 × 500
    // ≥ 1000 gives 500.
    return 2 * (product % divisor) >= divisor ? q + 1 : q;
}

uint64_t Discounted(uint64_t total, int percent) {
    if (percent < 1 || percent > 99)
        return total;
    const uint64_t product = total * static_cast<uint64_t>(100 - percent);
    const uint64_t q = product / 100;
    // Only a remainder above 50 rounds up: 1001 at 50% is 50050, giving 500.
    return product % 100 > 50 ? q + 1 : q;
}

std::optional<Package> ParsePackageFrame(const Bytes &frame) {
    // The length is tested before frame[1] is read.
    if (frame.size() != 10 || (frame[0] != ' ' && frame[0] != '-') ||
        (frame[1] != 'S' && frame[1] != 'Z'))
        return std::nullopt;
    Package p;
    p.isVoid = frame[0] == '-';
    p.returned = frame[1] == 'Z';
    p.number = static_cast<uint16_t>(Le(frame, 2, 2));
    p.count = static_cast<uint16_t>(Le(frame, 4, 2));
    p.amount = Le(frame, 6, 4);
    return p;
}

std::optional<PaymentFrame> ParsePaymentFrame(const Bytes &frame) {
    if (frame.size() != 18 || frame[0] < 1 || frame[0] > 4)
        return std::nullopt;
    return PaymentFrame{frame[0], Text(frame, 1, 13), Le(frame, 14, 4)};
}

std::optional<ExtraLine> ParseLineFrame(const Bytes &frame) {
    // An empty frame returns none before frame[0] is read; the text is everything after the kind
    // byte.
    if (frame.empty() || frame[0] < '0' || frame[0] > '0' + 15)
        return std::nullopt;
    return ExtraLine{static_cast<uint8_t>(frame[0] - '0'),
                     Cp852ToUtf8(Bytes(frame.begin() + 1, frame.end()))};
}

LetterTotals DiscountedTotals(const Receipt &r) {
    LetterTotals t = r.totals;
    // Each letter is discounted and rounded on its own: letters of 1 and 1 at 50% give 0 each, a
    // sum of 0, where the gross 2 would give 1.
    for (uint64_t &v : t)
        v = Discounted(v, r.discount);
    return t;
}

uint64_t ReceiptSum(const Receipt &r) {
    const LetterTotals t = DiscountedTotals(r);
    return std::accumulate(t.begin(), t.end(), uint64_t{0});
}

uint64_t GrossSum(const Receipt &r) {
    return std::accumulate(r.totals.begin(), r.totals.end(), uint64_t{0});
}

} // namespace kolta::emu
