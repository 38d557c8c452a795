/*
 * Converts between the communication window's speed items and baud rates, and between port numbers
 * and their "COM" texts. It also turns a failed port-open result into the text of an error box.
 */
#include "shell/ports.h"

#include "driver/results.h"
#include "serial/comm.h"
#include "shell/text.h"
#include "shell/texts.h"

namespace kolta::shell {

int SpeedIndex(uint32_t baudRate) {
    for (std::size_t i = 0; i < kSpeeds.size(); ++i)
        if (kSpeeds[i] == baudRate)
            return static_cast<int>(i);
    // An unknown speed falls back to item 0, so 14400 selects the 9600 entry.
    return 0;
}

QString PortItemText(uint8_t n) { return QStringLiteral("COM%1").arg(n); }

bool PortNumberOf(const QString &itemText, uint8_t &n) {
    bool ok = false;
    // mid(3) skips "COM", so "COM12" gives 12. "COM0", "COM256" and non-numbers return false and
    // leave n unchanged.
    const int v = itemText.mid(3).trimmed().toInt(&ok);
    if (!ok || v < 1 || v > 255)
        return false;
    n = static_cast<uint8_t>(v);
    return true;
}

QString OpenFailureText(int32_t r, uint8_t port) {
    const QString n = QString::number(port);
    if (r == serial::kOpenNotFound)
        return Utf8(texts::kNoPortCom) + n + Utf8(texts::kNoPortComTail);
    if (r == serial::kOpenAccessDenied)
        return Utf8(texts::kPortBusyCom) + n + Utf8(texts::kPortBusyTail);
    // Results other than the two port cases use the driver's own Windows-1250 message.
    return FromCp1250(driver::ErrMessage(r));
}

} // namespace kolta::shell
