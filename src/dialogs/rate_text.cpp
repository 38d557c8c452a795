/*
 * Converts tax rates between hundredths of a percent and the comma-decimal text of the rate
 * fields. It also checks that first-generation rates never rise, builds the text of the read-out
 * labels and filters what is typed into the fields. Text from RateFieldText parses back to the
 * same value as long as its integer part fits kMaxIntegerDigits.
 */
#include "dialogs/rate_text.h"

#include <QRegularExpression>

#include "shell/text.h"
#include "shell/texts.h"

namespace kolta::shell {

namespace {
// More integer digits than any rate has, so that an odd value read from a
// printer still reads back as itself (and is then refused by the range check).
constexpr int kMaxIntegerDigits = 6;
} // namespace

QString RateFieldText(uint32_t value) {
    QString text = QString::number(value / 100);
    const uint32_t cents = value % 100;
    if (cents != 0) {
        // Cents are zero-padded, so 5 gives ",05"; a trailing zero is then dropped, so 2250 gives
        // "22,50" and then "22,5".
        text += QChar(',') + QStringLiteral("%1").arg(cents, 2, 10, QChar('0'));
        if (text.endsWith(QChar('0')))
            text.chop(1);
    }
    return text;
}

std::optional<uint32_t> ParseRateField(const QString &text) {
    static const QRegularExpression number(
        QStringLiteral("^(\\d{1,%1})(?:[,.](\\d{0,2}))?$").arg(kMaxIntegerDigits));
    const auto m = number.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // Decimals are padded on the right: "22,5" gives 2200 + 50 = 2250, and both "22," and "22"
    // give an empty capture, padded to "00".
    uint32_t value = m.captured(1).toUInt() * 100;
    QString decimals = m.captured(2);
    decimals = decimals.leftJustified(2, QChar('0'));
    value += decimals.toUInt();
    return value;
}

bool RatesInOrder(const driver::Rates &rates) {
    std::optional<uint32_t> previous;
    for (std::size_t i = 0; i < 6; ++i) {
        const uint32_t v = rates[i];
        // Exempt and unused rates are skipped, so 23, exempt, 8 still counts as in order; equal
        // neighbours pass as well.
        if (v == driver::kRateExempt || v == driver::kRateUnused)
            continue;
        if (previous && v > *previous)
            return false;
        previous = v;
    }
    return true;
}

QString RateReadText(int letter, uint32_t value, int count) {
    QString text = Utf8(texts::kRateLabel) + QChar('A' + letter) + Utf8(texts::kRateLabelSeparator);
    if (value == driver::kRateUnused)
        return text + Utf8(texts::kRateReserve);
    if (value == driver::kRateExempt)
        return text + Utf8(texts::kRateExempt);
    // Count 4 shows whole percent, so 2250 reads "22" and the decimals are dropped.
    const QString number = count == 4 ? QString::number(value / 100) : RateFieldText(value);
    return text + number + Utf8(texts::kRatePercent);
}

QValidator::State RateValidator::validate(QString &input, int &) const {
    // The point is replaced inside the input itself, so the field shows the comma. Empty or
    // partial text such as "2," is Acceptable, and three integer digits are refused.
    input.replace(QChar('.'), QChar(','));
    static const QRegularExpression typing(QStringLiteral("^\\d{0,2}(,\\d{0,2})?$"));
    return typing.match(input).hasMatch() ? Acceptable : Invalid;
}

} // namespace kolta::shell
