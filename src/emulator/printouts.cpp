/*
 * Builds the printed documents as text lines of kPaperWidth columns, each ending in '\n'. Width is
 * counted in UTF-8 characters, so a Polish letter takes one column. Row, Centre, Rule, Head and
 * Foot lay out single lines, and the three printout functions assemble header, body, totals and
 * foot from them. Amounts stay in integer grosz until Money formats them. Tax is worked out per
 * rate letter from the discounted totals with TaxOf.
 */
#include "printouts.h"

#include <cstdio>

#include "texts.h"

namespace kolta::emu {

namespace {

// Characters of a UTF-8 text (every byte but the continuation bytes).
std::size_t Columns(std::string_view utf8) {
    // For example, "SPOŻYWCZY" is ten bytes but nine columns, because "Ż" is a lead byte followed
    // by one continuation byte.
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string Spaces(std::size_t n) {
    return std::string(n, ' ');
}

std::string DateTime(std::time_t when) {
    std::tm t{};
    // localtime_r converts to the host's local time zone, so printouts show local time.
    localtime_r(&when, &t);
    char buf[32];
    // The formatted text is sixteen characters, well within buf.
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &t);
    return buf;
}

std::string Letter(std::size_t letter) {
    return std::string(1, LetterName(letter));
}

// A rule, then the left text with the date and time flush right, then the model name centred.
std::string Foot(const State &s, std::string_view left, std::time_t when) {
    return Rule() + Row(left, DateTime(when)) + Centre(ModelName(s.model.type));
}

} // namespace

// The left text and the right one flush with the edge; on a line of their own
// when they do not fit together.
std::string Row(std::string_view left, std::string_view right) {
    // With left 10 and right 6 columns, 10+1+6 fits, so 24 spaces go between them. With left 36,
    // 36+1+6 exceeds 40, so the right text moves to its own line after 34 spaces. At least one
    // space must separate the two texts, and an empty left text never breaks.
    const std::size_t l = Columns(left), r = Columns(right);
    std::string out(left);
    if (l + 1 + r > kPaperWidth && l > 0)
        out += '\n' + Spaces(kPaperWidth > r ? kPaperWidth - r : 0);
    else
        out += Spaces(kPaperWidth > l + r ? kPaperWidth - l - r : 1);
    out += right;
    return out + '\n';
}

std::string Centre(std::string_view text) {
    const std::size_t n = Columns(text);
    // An odd leftover goes to the right: nine columns get 15 leading spaces. Text as wide as the
    // paper or wider is printed unpadded, and no trailing spaces are added.
    return Spaces(n < kPaperWidth ? (kPaperWidth - n) / 2 : 0) + std::string(text) + '\n';
}

std::string Rule() {
    return std::string(kPaperWidth, '-') + '\n';
}

std::string Head(const State &s, std::string_view title) {
    std::string out;
    for (const std::string &line : s.header)
        out += Centre(line);
    out += Centre(title);
    return out + Rule();
}

// The tax within a gross amount at a rate in hundredths of a percent, an
// exact half rounded up.
uint64_t TaxOf(uint64_t gross, uint32_t rate) {
    // The gross amount already holds the tax, so tax is gross*rate/(10000+rate). For example, 405
    // at 2300 gives p 931500 and d 12300, so the quotient is 75 with remainder 9000. Since 2*9000
    // is at least 12300, the tax rounds up to 76.
    const uint64_t d = 10000 + rate;
    const uint64_t p = gross * rate;
    return p / d + (2 * (p % d) >= d ? 1 : 0);
}

namespace {

std::string Title(const State &s) {
    return std::string(s.fiscal ? texts::kReceiptTitle : texts::kTrainingTitle);
}

std::string ItemLines(const SoldItem &item) {
    // A wire rate with no letter prints as "?".
    const auto letter = LetterOfWireRate(item.wireRate);
    std::string detail = Quantity(item.quantity, item.decimals);
    if (!item.unit.empty())
        detail += ' ' + item.unit;
    detail += " x " + Money(item.price);
    const int64_t value = item.isVoid ? -int64_t{item.value} : int64_t{item.value};
    return (item.isVoid ? std::string(texts::kVoid) : std::string()) + item.name + '\n' +
           Row("  " + detail, Money(value) + ' ' + (letter ? Letter(*letter) : "?"));
}

std::string PackageLine(const Package &p) {
    std::string left = p.isVoid ? std::string(texts::kVoid) : std::string();
    left += std::string(texts::kPackage) + std::to_string(p.number) +
            std::string(p.returned ? texts::kPackageReturned : texts::kPackageIssued) +
            std::to_string(p.count) + std::string(texts::kPieces);
    // A package taken back is paid out; a void turns the sign again.
    const bool out = p.returned != p.isVoid;
    return Row(left, Money(out ? -int64_t{p.amount} : int64_t{p.amount}));
}

std::string Body(const Receipt &r) {
    std::string out;
    for (const Entry &e : r.entries) {
        switch (e.kind) {
        case Entry::Kind::Item:
            out += ItemLines(e.item);
            break;
        case Entry::Kind::Package:
            out += PackageLine(e.package);
            break;
        case Entry::Kind::Subtotal:
            out += Row(texts::kSubtotal, Money(static_cast<int64_t>(e.subtotal)));
            break;
        }
    }
    return out;
}


} // namespace

std::string Money(int64_t amount) {
    const bool negative = amount < 0;
    // The negation is done in unsigned arithmetic, so even the most negative int64_t converts.
    const uint64_t a = negative ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
    char cents[4];
    // %02u keeps two digits, so 5 prints as "0,05" and 450 as "4,50".
    std::snprintf(cents, sizeof cents, "%02u", static_cast<unsigned>(a % 100));
    return (negative ? "-" : "") + std::to_string(a / 100) + ',' + cents;
}

std::string Quantity(uint32_t quantity, uint8_t decimals) {
    std::string digits = std::to_string(quantity);
    if (decimals == 0)
        return digits;
    // Zeros are padded so that a digit stays before the comma: 5 with 3 decimals becomes "0005",
    // then "0,005".
    if (digits.size() <= decimals)
        digits.insert(0, decimals + 1 - digits.size(), '0');
    digits.insert(digits.size() - decimals, 1, ',');
    return digits;
}

std::string RateText(uint32_t rate) {
    if (rate == kRateExempt)
        return std::string(texts::kExempt);
    if (rate == kRateUnused)
        return std::string(texts::kUnused);
    // A rate is in hundredths of a percent, so Money prints 2300 as "23,00 %".
    return Money(rate) + " %";
}

std::string ReceiptPrintout(const State &s, const Receipt &r, std::time_t when) {
    std::string out = Head(s, Title(s)) + Body(r) + Rule();
    const uint64_t gross = GrossSum(r);
    const uint64_t sum = ReceiptSum(r);
    // The discount row is the discounted sum minus the gross, for example 405 - 450 = -45, printed
    // as "-0,45".
    if (r.discount > 0)
        out += Row(std::string(texts::kDiscount) + std::to_string(r.discount) + " %",
                   Money(static_cast<int64_t>(sum) - static_cast<int64_t>(gross)));
    const LetterTotals totals = DiscountedTotals(r);
    uint64_t taxSum = 0;
    for (std::size_t letter = 0; letter < kLetters; ++letter) {
        // Letters with no sales are left out. A letter whose rate RateOf cannot give is treated as
        // exempt.
        if (totals[letter] == 0)
            continue;
        const uint32_t rate = RateOf(s, letter).value_or(kRateExempt);
        const auto amount = static_cast<int64_t>(totals[letter]);
        if (rate == kRateExempt) {
            out += Row(std::string(texts::kExemptSales) + Letter(letter), Money(amount));
            continue;
        }
        // Tax is rounded once per letter, on that letter's total after the discount; the tax sum
        // adds these rounded values.
        const uint64_t tax = TaxOf(totals[letter], rate);
        taxSum += tax;
        out += Row(std::string(texts::kTaxedSales) + Letter(letter), Money(amount));
        out += Row(std::string(texts::kTax) + Letter(letter) + ' ' + RateText(rate),
                   Money(static_cast<int64_t>(tax)));
    }
    out += Row(texts::kTaxSum, Money(static_cast<int64_t>(taxSum)));
    out += Row(texts::kSum, Money(static_cast<int64_t>(sum)));
    // This block and its rule appear only when there are payments or extra lines.
    if (!r.payments.empty() || !r.lines.empty()) {
        out += Rule();
        for (const Payment &p : r.payments) {
            out += Row(p.name, Money(p.paid));
            if (p.change != 0)
                out += Row(texts::kChange, Money(p.change));
        }
        for (const ExtraLine &line : r.lines)
            out += line.text + '\n';
    }
    // The state's receiptNumber is printed as it stands; nothing here advances it.
    return out +
           Foot(s, std::string(texts::kReceiptNumber) + std::to_string(s.receiptNumber), when);
}

std::string CancelledReceiptPrintout(const State &s, const Receipt &r, std::time_t when) {
    // There are no totals or tax; the foot's left text is empty, so only the date and time show on
    // that line.
    return Head(s, Title(s)) + Body(r) + Rule() + Centre(texts::kCancelledTitle) +
           Foot(s, "", when);
}

std::string RatesPrintout(const State &s, std::time_t when) {
    std::string out = Head(s, texts::kRatesTitle);
    // Only the model's own count of rates is printed, for example four rows for the Four format,
    // even though the array may hold more.
    const int count = RateCount(RateFormatOf(s.model.type));
    for (std::size_t letter = 0; letter < static_cast<std::size_t>(count); ++letter)
        out += Row(std::string(texts::kTax) + Letter(letter), RateText(s.rates[letter]));
    return out + Foot(s, "", when);
}

} // namespace kolta::emu
