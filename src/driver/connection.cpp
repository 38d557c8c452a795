/*
 * Manages the link to the printer: opening and closing the serial port, reopening it after a
 * failure, identifying the printer model, and the guards other operations run before sending a
 * command. CommunicationInit and OpenOnDemand both reach Connect, which resets the Driver's state,
 * opens the port and, when asked, identifies the printer. OpenGuard then works from that state: it
 * opens on demand, relinks a dropped line or identifies late. Each exchange here goes through Ask,
 * which leaves the answer in d.ex.AnswerBuffer. CloseRequested stops automatic reopening until
 * CommunicationInit clears it.
 */
#include "connection.h"

#include <algorithm>
#include <array>

#include "receipts.h"
#include "results.h"
#include "supervision.h"
#include "texts.h"

namespace kolta::driver {

namespace {

using text::Cp1250;

const std::array<std::string, 14> &Names() {
    // Indexed by device type 0 to 12, with 13 for anything unknown; the name lookups clamp larger
    // types to 13.
    static const std::array<std::string, 14> names = {
        Cp1250("QZ300A 5-stawkowa").str(),
        Cp1250("QZ300A 7-stawkowa").str(),
        Cp1250("ORVIK I generacji").str(),
        Cp1250("ORVIK II generacji").str(),
        Cp1250("QZ300B 5-st. (apteczna)").str(),
        Cp1250("QZ300B 7-st. (apteczna)").str(),
        Cp1250("ORVIK F (apteczna)").str(),
        Cp1250("KOLTA SARO").str(),
        Cp1250("KOLTA SARO F").str(),
        Cp1250("INNE URZĄDZENIE").str(),
        Cp1250("KOLTA SARO E").str(),
        Cp1250("KOLTA SARO EFV").str(),
        Cp1250("KOLTA SARO F E").str(),
        Cp1250("NIEZNANE").str(),
    };
    return names;
}

// The older exported form keeps the names of its time for the newer models.
const std::array<std::string, 14> &PNames() {
    static const std::array<std::string, 14> names = [] {
        // A copy of the current names with types 7 to 12 overwritten, built once on first use.
        auto n = Names();
        n[7] = "Nowa drukarka fiskalna";
        n[8] = "Nowa drukarka fiskalna (apteczna)";
        n[9] = "INNE URZADZENIE";
        n[10] = n[11] = n[12] = "NIEZNANE";
        return n;
    }();
    return names;
}

uint16_t ClampTimeout(int32_t seconds) {
    // The port takes 16-bit timeouts: negative seconds become 0, more than 65535 become 65535.
    return static_cast<uint16_t>(std::clamp<int32_t>(seconds, 0, 0xFFFF));
}

// The steps CommunicationInit and OpenOnDemand share.
int32_t Connect(Driver &d, uint8_t port, int32_t baudRate, int32_t timeoutSec, bool identify) {
    // State is reset before the port is touched, so a failed open leaves the driver uninitialised
    // with type kTypeOther.
    d.DriverTimeoutSec = timeoutSec;
    d.DriverBaudRate = baudRate;
    d.Initialised = false;
    d.Receipt.Clear();
    d.DeviceType = kTypeOther;
    d.Unidentified = false;
    if (int32_t r = d.link.CloseComm(); r != 0)
        return r;
    if (int32_t r = d.link.OpenComm(port, static_cast<uint32_t>(baudRate), ClampTimeout(timeoutSec),
                                    ClampTimeout(timeoutSec));
        r != 0)
        return r;
    // The port is open: the print wait below must not reopen it on demand.
    d.Initialised = true;
    if (!identify) {
        // The next OpenGuard that asks for identification will then run IdentifyDevice.
        d.Unidentified = true;
        return kOk;
    }
    // Command 35 ends a receipt left open on the printer, then lets it finish
    // what it may still be printing (a NAK: nothing to wait for).
    int32_t r = Ask(d, 35, 1);
    // The local receipt is recorded as cancelled on success, or on a NAK when it holds no items.
    if (r == kOk || (r == kNak && d.Receipt.ItemCount == 0))
        ReceiptCancelledByOpening(d);
    // Only a success waits for printing, and a NAK passes without waiting. Any other result skips
    // identification and leaves the driver uninitialised.
    if (r == kOk)
        r = PrintControl(d, kModeWait, d.DeviceType);
    else if (r == kNak)
        r = kOk;
    if (r == kOk)
        r = IdentifyDevice(d, d.DeviceType, d.DeviceVersion);
    d.Initialised = r == kOk;
    return r;
}

} // namespace

void ShowProgress(Driver &d, std::string_view text) { d.Host().ShowProgress(std::string(text)); }

int32_t Ask(Driver &d, uint8_t command, uint8_t answerLen) {
    // The result is the exchange's LastResult; the answerLen-byte answer stays in
    // d.ex.AnswerBuffer for the caller.
    d.ex.ExchangeEx(command, answerLen, 0, 0);
    return d.ex.LastResult;
}

int32_t ReadStatus(Driver &d, uint8_t command, uint8_t &value) {
    int32_t r = Ask(d, command, 1);
    value = d.ex.AnswerBuffer[0];
    // A NAK in place of status 149 has the bits of a printer failure and of a
    // cancelled receipt: asked once more, a second NAK is a refusal, not a status.
    if (r == kOk && command == kStatus149 && value == kNakByte) {
        r = Ask(d, command, 1);
        value = d.ex.AnswerBuffer[0];
        if (r == kOk && value == kNakByte)
            r = kNak;
    }
    return r;
}

bool MayOpenByItself(const Driver &d) { return !d.CloseRequested.load(); }

int32_t Relink(Driver &d) {
    if (!MayOpenByItself(d))
        return kNoPortNumber;
    // The remembered port number wins over the link's last settings, with the driver's baud rate
    // and timeout; with neither there is nothing to reopen.
    serial::OpenSettings s = d.link.LastOpen();
    if (d.PortNumber != 0)
        s = {static_cast<uint8_t>(d.PortNumber), static_cast<uint32_t>(d.DriverBaudRate),
             ClampTimeout(d.DriverTimeoutSec), ClampTimeout(d.DriverTimeoutSec)};
    if (s.port == 0)
        return kNoPortNumber;
    if (int32_t r = d.link.CloseComm(); r != 0)
        return r;
    return d.link.OpenComm(s.port, s.baudRate, s.writeTimeoutSec, s.readTimeoutSec);
}

int32_t OpenGuard(Driver &d, bool identify) {
    // Three cases: never opened, opened but the line dropped, or healthy; any failure returns
    // before identification.
    if (!d.Initialised) {
        if (int32_t r = OpenOnDemand(d, d.PortNumber, identify); r != kOk)
            return r;
    } else if (LineDown(d)) {
        if (int32_t r = Relink(d); r != kOk)
            return r;
    }
    // A connection made without identification is identified by the first guard that needs it, and
    // only once.
    if (identify && d.Unidentified) {
        if (int32_t r = IdentifyDevice(d, d.DeviceType, d.DeviceVersion); r != kOk)
            return r;
        d.Unidentified = false;
    }
    return kOk;
}

int32_t ReceiptGuard(const Driver &d) { return d.ReceiptOpen ? kReceiptOpen : kOk; }

int32_t StartOperation(Driver &d, std::string_view progress, bool identify, bool receiptGuard) {
    if (!progress.empty())
        ShowProgress(d, progress);
    if (int32_t r = OpenGuard(d, identify); r != kOk)
        return r;
    return receiptGuard ? ReceiptGuard(d) : kOk;
}

bool LineDown(const Driver &d) {
    if (d.link.NeedsReopen())
        return true;
    // A port that a failed reopen left closed; never one the program closed.
    return !d.link.IsOpen() && MayOpenByItself(d) &&
           (d.PortNumber != 0 || d.link.LastOpen().port != 0);
}

int32_t CommunicationInit(Driver &d, uint8_t port, int32_t baudRate, int32_t timeoutSec) {
    // Cleared so that guards may again reopen the port by themselves after a CommunicationEnd.
    d.CloseRequested = false;
    // Remember the port, so that a later operation can reopen it after a failure.
    d.PortNumber = port;
    return Connect(d, port, baudRate, timeoutSec, true);
}

int32_t CommunicationEnd(Driver &d) {
    // Set before closing, so even when the close fails no guard reopens the port by itself; on
    // such a failure Initialised and PortNumber stay as they were.
    d.CloseRequested = true;
    d.DeviceType = kTypeOther;
    if (int32_t r = d.link.CloseComm(); r != 0)
        return r;
    d.Initialised = false;
    d.PortNumber = 0;
    return kOk;
}

int32_t OpenOnDemand(Driver &d, int32_t port, bool identify) {
    if (port == 0 || !MayOpenByItself(d))
        return kNoPortNumber;
    return Connect(d, static_cast<uint8_t>(port), d.DriverBaudRate, d.DriverTimeoutSec, identify);
}

int32_t IdentifyDevice(Driver &d, uint8_t &type, uint32_t &version) {
    ShowProgress(d, texts::kIdentifying.view());
    if (int32_t r = Ask(d, 255, 2); r != kOk)
        return r;
    const uint8_t b = d.ex.AnswerBuffer[0];
    version = 0;
    // The first byte of command 255's answer fixes the type for 2, 5 and 17. Codes 18 and 44 need
    // command 254, and anything else gives kTypeOther with version 0.
    switch (b) {
    case 2: type = 0; return kOk;
    case 5: type = 4; return kOk;
    case 17: type = 1; return kOk;
    case 18:
    case 44: {
        int32_t r = Ask(d, 254, 4);
        // A NAK to 254 gives the older type: 18 becomes type 5, 44 becomes type 2.
        if (r == kNak) {
            type = b == 18 ? 5 : 2;
            return kOk;
        }
        if (r != kOk)
            return r;
        const uint8_t c = d.ex.AnswerBuffer[0];
        // Example: 44 then '|' gives type 7, 44 then 128 gives type 10, and 18 then 130 gives type
        // 12; the next answer byte is the version.
        if (b == 18)
            type = c == 130 ? 12 : c == '}' ? 8 : 6;
        else
            type = c == '|' ? 7 : c == 128 ? 10 : c == 129 ? 11 : 3;
        version = d.ex.AnswerBuffer[1];
        return kOk;
    }
    default: type = kTypeOther; return kOk;
    }
}

const std::string &DeviceNameText(uint8_t type) { return Names()[std::min<uint8_t>(type, 13)]; }

const std::string &PDeviceNameText(uint8_t type) { return PNames()[std::min<uint8_t>(type, 13)]; }

int32_t DeviceName(Driver &d, std::string &name) {
    name.clear();
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    name = DeviceNameText(d.DeviceType);
    return kOk;
}

int32_t PDeviceName(Driver &d, std::string &name) {
    name.clear();
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    name = PDeviceNameText(d.DeviceType);
    return kOk;
}

int32_t ReadStatusBytes(Driver &d, StatusRecord &status) {
    ShowProgress(d, texts::kReadingStatus.view());
    status.Has93 = false;
    if (int32_t r = OpenGuard(d, true); r != kOk)
        return r;
    uint8_t type = 0;
    uint32_t version = 0;
    if (int32_t r = IdentifyDevice(d, type, version); r != kOk)
        return r;
    auto read = [&](uint8_t command, uint8_t &into) {
        int32_t r = Ask(d, command, 2);
        if (r == kOk)
            into = d.ex.AnswerBuffer[0];
        return r;
    };
    for (auto [command, into] : {std::pair<uint8_t, uint8_t *>{91, &status.S91},
                                 {84, &status.S84}, {85, &status.S85}, {86, &status.S86}}) {
        if (int32_t r = read(command, *into); r != kOk)
            return r;
    }
    status.Count = 4;
    // Types 3 from version 3, 6 from version 6, and 7 to 12 read six bytes, and types 7 to 9 a
    // seventh; Count tells how many were read, while S93 has its own flag.
    if ((type == 3 && version >= 3) || (type == 6 && version >= 6) || (type >= 7 && type <= 12)) {
        status.Count = 6;
        if (int32_t r = read(95, status.S95); r != kOk)
            return r;
        if (int32_t r = read(80, status.S80); r != kOk)
            return r;
        if (type >= 7 && type <= 9) {
            status.Count = 7;
            if (int32_t r = read(243, status.S243); r != kOk)
                return r;
        }
    }
    if (type == 6 || type == 8) {
        if (int32_t r = read(93, status.S93); r != kOk)
            return r;
        status.Has93 = true;
    }
    return kOk;
}

int32_t ReadLastReceiptNumber(Driver &d, int32_t &number) {
    if (int32_t r = StartOperation(d, texts::kReadingLastReceipt.view(), true); r != kOk)
        return r;
    uint8_t type = 0;
    uint32_t version = 0;
    if (int32_t r = IdentifyDevice(d, type, version); r != kOk)
        return r;
    if (int32_t r = Ask(d, 102, 3); r != kOk)
        return r;
    // Low byte first. When types 7 and 8 answer 0, command 247 is asked and its first two bytes
    // replace the number.
    number = d.ex.AnswerBuffer[0] + 256 * d.ex.AnswerBuffer[1];
    if (number == 0 && (type == 7 || type == 8)) {
        if (int32_t r = Ask(d, 247, 8); r != kOk)
            return r;
        number = d.ex.AnswerBuffer[0] + 256 * d.ex.AnswerBuffer[1];
    }
    return kOk;
}

} // namespace kolta::driver
