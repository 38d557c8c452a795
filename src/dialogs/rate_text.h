// The tax rates as the rates dialogs show and take them: values in hundredths
// of a percent, written with the decimal comma and at most two decimals.
#pragma once

#include <QString>
#include <QValidator>
#include <cstdint>
#include <optional>

#include "driver/rates.h"

namespace kolta::shell {

// The highest rate a field may give (99.83 %): what is written stays below
// the printer's exempt mark 10000.
inline constexpr uint32_t kMaxRateValue = 9983;

// "23", "22,5", "0,05": the value / 100 without trailing zeros.
QString RateFieldText(uint32_t value);
// A field's number in hundredths: digits, then at most two decimals after a
// comma (a point is taken too); blanks around it are ignored. None when the
// text is no such number.
std::optional<uint32_t> ParseRateField(const QString &text);

// The rule of the first-generation printers: rates A..F, leaving out exempt
// and unused ones, never rise from one letter to the next (23, 8, 5).
bool RatesInOrder(const driver::Rates &rates);

// "Stawka PTU A : 23 %" and the like; count 4 shows whole percent.
QString RateReadText(int letter, uint32_t value, int count);

// Takes up to two digits, a decimal comma and two decimals; a typed point
// becomes the comma (the dialog's own separator, whatever the locale says).
class RateValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

} // namespace kolta::shell
