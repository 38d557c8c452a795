// The operating system's side of one serial device. The port object above it
// knows nothing of file descriptors or termios; one implementation file per OS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "event.h"

namespace kolta::serial {

// Why a device would not open, in the terms the port object reports.
enum class OpenFailure { None, NotFound, AccessDenied, NotATerminal, Other };

// How a one-byte transfer ended.
enum class IoStatus {
    Done,     // the byte moved
    TimedOut, // nothing moved within the time-out
    Aborted,  // the abort event was set while waiting
    Gone,     // the device went away (hang-up, end of file)
    Failed,   // the OS refused the transfer
};

// Line errors counted by the UART since the device was opened.
struct LineCounters {
    uint32_t frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
};

class NativePort {
public:
    NativePort() = default;
    ~NativePort();
    NativePort(const NativePort &) = delete;
    NativePort &operator=(const NativePort &) = delete;

    // Opens the device for exclusive use (another holder, even root, makes it
    // AccessDenied). On failure osError holds the OS error number.
    OpenFailure Open(const std::string &path, int &osError);
    bool IsOpen() const { return fd_ >= 0; }

    // Remembers the device's line settings so that Close can put them back.
    int SaveSettings();
    // Raw 8E1, CTS flow control on output, no XON/XOFF, modem lines left alone.
    // Returns 0 or the OS error number.
    int ApplySettings(uint32_t baudRate);

    // The transfers. timeoutMs < 0: no limit; 0: only what can move at once.
    // Writes all n bytes, each within the time-out; sent says how many went.
    IoStatus WriteAll(const uint8_t *buf, std::size_t n, std::size_t &sent, int timeoutMs,
                      const Event &abort, int &osError);
    // Reads at least one byte and at most max, as many as are there (got).
    // waitFirst: the bytes are not expected yet (an answer right after its
    // command), so wait for them before the first try.
    IoStatus ReadSome(uint8_t *buf, std::size_t max, std::size_t &got, int timeoutMs,
                      const Event &abort, int &osError, bool waitFirst = false);

    // Waits until every byte written has left the device (timeoutMs < 0: no
    // limit), or until abort is set (when given); true when it all left.
    bool DrainOutput(int timeoutMs, const Event *abort);
    // Discards what arrived and was not read yet. Returns 0 or the OS error number.
    int FlushInput();
    // Discards what was written and did not leave; only for a close after a failed drain.
    void DiscardOutput();

    // False when the device keeps no counters (a pseudo-terminal, for instance).
    bool ReadLineCounters(LineCounters &counters) const;

    // Restores the saved settings and closes the device.
    void Close();

    // True when the path opens and is a terminal; for the PC's own UART names
    // also only when a real UART answers behind it.
    static bool Exists(const std::string &path);

    // Raises the calling thread's scheduling priority if the OS allows it.
    static void RaiseThreadPriority(int level);

private:
    int fd_ = -1;
    bool settingsSaved_ = false;
    bool pseudoTerminal_ = false;
    unsigned char saved_[64] = {}; // the OS's own settings record, kept opaque
};

} // namespace kolta::serial
