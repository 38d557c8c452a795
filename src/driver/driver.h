// The driver's state: one connection to one printer, the exchange buffers, and
// the hooks through which it reaches the program that hosts it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "exchange.h"
#include "serial/comm.h"

namespace kolta::driver {

// What the driver needs of the program around it. A library used by a
// point-of-sale program gets this do-nothing version; the service tool puts
// its main window behind it.
class Shell {
public:
    virtual ~Shell() = default;
    // The short progress text shown before an operation talks to the printer.
    virtual void ShowProgress(const std::string & /*cp1250*/) {}
    // Lets the program handle pending window events during long waits.
    virtual void Processmessages() {}
    // The port and speed chosen in the service tool; 0 when not chosen.
    virtual uint8_t ComPort() const { return 0; }
    virtual uint32_t BaudRate() const { return 0; }
};

// What the driver keeps for the receipt being built: the per-rate counters of
// its items, the payments and the extra lines waiting for the receipt's close,
// and the further text entries. Opening the communication empties them, all
// but the item count, which belongs to the receipt still open on the printer.
struct ReceiptTables {
    // The value of the receipt per rate number 1..7, in the printer's money
    // unit; it wraps as the printer's 32-bit sum does.
    std::array<uint32_t, 7> RateCounters{};
    // Items sent since the receipt began. Wide enough never to wrap back to 0,
    // which would make a refused close of a receipt with items look harmless.
    uint32_t ItemCount = 0;
    struct Payment {
        std::string Name; // empty: slot free; otherwise 13 characters
        int32_t Amount1 = 0;
        int32_t Amount2 = 0;
    };
    std::array<Payment, 4> Payments{};
    struct Line {
        uint8_t Kind = 255; // 255: slot free, otherwise 0..15
        std::string Text;   // Windows-1250, at most 253 characters
    };
    std::array<Line, 6> Lines{};
    struct FurtherText {
        std::string Text;
        uint8_t Flag = 0;
    };
    std::array<FurtherText, 10> Texts{};

    void Clear() {
        const uint32_t items = ItemCount;
        *this = ReceiptTables{};
        ItemCount = items;
    }
};

// What became of a receipt whose end the program has not been told yet.
enum class ReceiptFate : uint8_t {
    None,        // nothing owed: the receipt is open as usual, or over and told
    Unknown,     // its end failed before the printer said whether it recorded it
    NotRecorded, // the printer gave it up or cancelled it: it may be issued again
    Recorded,    // the printer closed it into the fiscal memory
};

// Device types as identification reports them.
inline constexpr uint8_t kTypeOther = 9;

class Driver {
public:
    Driver() = default;
    Driver(const Driver &) = delete;
    Driver &operator=(const Driver &) = delete;

    serial::Link link;
    Exchanger ex{link};

    // Connection state.
    uint8_t DeviceType = kTypeOther;
    uint32_t DeviceVersion = 0;
    int32_t PortNumber = 0;
    int32_t DriverBaudRate = 9600;
    int32_t DriverTimeoutSec = 5;
    int32_t ToolWriteTimeoutSec = 3;
    int32_t ToolReadTimeoutSec = 5;
    bool Initialised = true;
    bool ReceiptOpen = false;
    // The port was opened on demand without identifying the printer: the next
    // operation that needs the device type identifies it first.
    bool Unidentified = false;

    ReceiptTables Receipt;
    // The printer's receipt counter (command 102) read as the receipt began:
    // one more means the printer closed the receipt into its fiscal memory.
    uint16_t ReceiptBaseline = 0;
    // Set when a receipt's end went wrong; ReceiptCancel answers it from the
    // printer's word and clears it.
    ReceiptFate Fate = ReceiptFate::None;

    // Set by ClosePort and CommunicationEnd before they wait for the library
    // lock, cleared when the program opens the port again: from then on no
    // call opens the port by itself. Read without the lock.
    std::atomic<bool> CloseRequested{false};

    void SetShell(Shell *shell) { shell_ = shell != nullptr ? shell : &noShell_; }
    Shell &Host() { return *shell_; }

private:
    Shell noShell_;
    Shell *shell_ = &noShell_;
};

} // namespace kolta::driver
