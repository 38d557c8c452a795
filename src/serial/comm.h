// The serial link to the printer: one port at a time, every byte moved by a
// worker thread with per-byte time-outs, line errors recorded as they happen.
//
// A Link is what the driver talks through. The library keeps one for the
// process; tests make their own.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "event.h"
#include "hand_off.h"
#include "native_port.h"

namespace kolta::serial {

// Line error bits, numbered as the printer tools have always reported them.
inline constexpr uint32_t CE_RXOVER = 0x01;
inline constexpr uint32_t CE_OVERRUN = 0x02;
inline constexpr uint32_t CE_RXPARITY = 0x04;
inline constexpr uint32_t CE_FRAME = 0x08;
inline constexpr uint32_t CE_BREAK = 0x10;
inline constexpr uint32_t CE_TXFULL = 0x100;

// Communication event kinds.
inline constexpr uint32_t EV_RXCHAR = 0x01;
inline constexpr uint32_t EV_RXFLAG = 0x02;
inline constexpr uint32_t EV_TXEMPTY = 0x04;
inline constexpr uint32_t EV_CTS = 0x08;
inline constexpr uint32_t EV_DSR = 0x10;
inline constexpr uint32_t EV_RLSD = 0x20;
inline constexpr uint32_t EV_BREAK = 0x40;
inline constexpr uint32_t EV_ERR = 0x80;
inline constexpr uint32_t EV_RING = 0x100;

// Result codes of opening a port, as the callers know them.
inline constexpr int32_t kOpenNotFound = 2;
inline constexpr int32_t kOpenAccessDenied = 5;
inline constexpr int32_t kOpenBadHandle = 6;
inline constexpr int32_t kOpenBadDevice = 31;

enum class TraceDirection { Sent, Received };

// How Link::WriteThenRead ended.
enum class WriteRead {
    NotSent,     // a byte did not go
    LineError,   // all went, but a line error is recorded: nothing was read
    NotReceived, // no byte came within the read time-out
    Received,    // the byte is there
};
using TraceHandler = std::function<void(TraceDirection, uint8_t)>;

class Link;
class TComm;

// A read takes what has arrived, up to this many bytes; the link hands them
// out one by one without going back to the I/O thread.
inline constexpr std::size_t kReadAhead = 256;
// The most bytes one write hands to the I/O thread (a whole frame).
inline constexpr std::size_t kWriteChunk = 512;

// Performs each write or read on request of the calling thread (see HandOff).
class TZapisOdczytThread {
public:
    TZapisOdczytThread(Link &link, NativePort &port, uint16_t writeTimeoutSec,
                       uint16_t readTimeoutSec);
    ~TZapisOdczytThread();
    void Stop();
    void Wait();

    // The transfer's bytes and outcome. The caller writes TxBytes and TxCount
    // before it hands the transfer over, the thread writes TxSent, RxBytes,
    // RxCount, ReadTried and TransferOk before it reports it done: the link's
    // HandOff orders them.
    std::array<uint8_t, kWriteChunk> TxBytes{};
    std::size_t TxCount = 0;
    std::size_t TxSent = 0;
    std::array<uint8_t, kReadAhead> RxBytes{};
    std::size_t RxCount = 0;
    bool ReadTried = false;
    bool TransferOk = false;
    // Set when a WriteRead's write went and its read begins, for a caller that
    // an abort released before the transfer was over.
    std::atomic<bool> ReadBegun{false};

private:
    void Execute();
    bool DoWrite();
    // answerToWrite: the read follows the write of the same transfer.
    bool DoRead(bool answerToWrite = false);

    Link &link_;
    HandOff &handOff_;
    NativePort &port_;
    int writeTimeoutMs_;
    int readTimeoutMs_;
    std::thread thread_;
};

// Watches the line for errors and has them recorded on the port object.
class TZdarzeniaCommThread {
public:
    TZdarzeniaCommThread(TComm &comm, NativePort &port, uint16_t eventSet);
    ~TZdarzeniaCommThread();
    void Stop();
    void Wait();

    // Test seam: line errors that a pseudo-terminal cannot produce.
    void Inject(uint32_t ceBits);

private:
    void Execute();

    TComm &comm_;
    NativePort &port_;
    uint32_t evtMask_;
    Event stopEvent_{false};
    Event injectEvent_{false};
    Event injectDone_{false};
    std::atomic<uint32_t> injected_{0};
    std::thread thread_;
};

// The port object: opens and configures the device, sets its time-outs, closes it.
class TComm {
public:
    explicit TComm(Link &link);
    ~TComm();
    TComm(const TComm &) = delete;
    TComm &operator=(const TComm &) = delete;

    int32_t Setup();
    int32_t OpenHandle();
    int32_t ApplySettings();
    int32_t SetTimeouts(uint16_t writeTimeoutSec, uint16_t readTimeoutSec);
    int32_t Close();
    bool HandleValid() const { return port_.IsOpen(); }

    // Called by the event thread with the event mask and the line's error bits.
    void OnCommEvent(uint32_t evtMask, uint32_t errors);
    void HandleCommEvent(uint32_t kind);

    std::string PortName;
    std::string DevicePath;
    uint16_t EventSet = 0x01FF;
    uint32_t Errors = 0;
    uint32_t BaudRate = 0;
    uint32_t Parity = 2;   // even
    uint32_t StopBits = 0; // one
    uint32_t ByteSize = 8;
    // Kept for the record: the Linux tty layer sizes its own buffers.
    uint32_t InBufferSize = 4096;
    uint32_t OutBufferSize = 2048;
    uint16_t WriteTimeoutSec = 0;
    uint16_t ReadTimeoutSec = 0;

    std::unique_ptr<TZdarzeniaCommThread> EventThread;
    std::unique_ptr<TZapisOdczytThread> IoThread;
    NativePort &Native() { return port_; }

private:
    Link &link_;
    NativePort port_;
};

// How a port was opened.
struct OpenSettings {
    uint8_t port = 0; // 0: never opened
    uint32_t baudRate = 0;
    uint16_t writeTimeoutSec = 0;
    uint16_t readTimeoutSec = 0;
};

class Link {
public:
    Link();
    ~Link();
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    // Opens port n (its device path: see DevicePath). 0 on success, otherwise
    // 2, 5, 6 or 31 (open failures) or an OS error number of the set-up.
    int32_t OpenComm(uint8_t port, uint32_t baudRate, uint16_t writeTimeoutSec,
                     uint16_t readTimeoutSec);
    int32_t CloseComm();
    bool IsOpen() const;
    // The port is open, but a hang-up, an I/O error or a line error has been
    // recorded since: every exchange fails until the port is opened again.
    bool NeedsReopen() const { return IsOpen() && LastCommErrorCode() != 0; }
    // The settings of the last successful open (the port may have been closed since).
    OpenSettings LastOpen() const { return lastOpen_; }
    // Lets what was written leave the device, then discards unread input
    // (also what was read ahead and not handed out).
    int32_t PurgeBoth();

    // One byte through the I/O thread; false when it did not move.
    bool WriteByte(uint8_t b);
    bool ReadByte(uint8_t &b);
    // Bytes in order, each with the write time-out, handed to the I/O thread
    // together; returns how many went (IoFailed when fewer than n).
    std::size_t WriteBytes(const uint8_t *bytes, std::size_t n);
    // A command and the first byte of its answer in one hand-off: writes the
    // bytes and then, when they all went and no line error is recorded, reads
    // one byte. sent: how many bytes went. IoFailed tells about the last
    // transfer tried.
    WriteRead WriteThenRead(const uint8_t *bytes, std::size_t n, std::size_t &sent, uint8_t &b);
    bool IoFailed() const { return ioFailed_; }

    // Releases a transfer that another thread is waiting on; any thread may call it.
    void Abort();

    int32_t LastCommErrorCode() const;
    std::string LastCommErrorText() const;
    // The OS error number behind the last failed open, for diagnosis.
    int LastOsError() const { return lastOsError_; }
    void RecordCommError(const std::string &text, int32_t code);
    // A time-out or an interrupted transfer: recorded for diagnosis, but it does
    // not make later exchanges fail, and it never hides a line error.
    void RecordTransient(const std::string &text);
    // Records several line errors at once, the last one set winning.
    void RecordLineErrors(uint32_t ceBits);

    // Test seam: have the event thread report these CE_ bits as if the UART had
    // counted them. Returns once they are recorded; false when no port is open.
    // Any thread may call it, even while another opens or closes the port.
    bool InjectLineError(uint32_t ceBits);

    void SetTraceHandler(TraceHandler handler);

    // "Com" + n, and the device behind it: $KOLTA_COM<n>, else /dev/ttyS<n-1>.
    static std::string PortName(uint8_t n);
    static std::string DevicePath(uint8_t n);
    static bool PortExists(uint8_t n);

    Event &AbortEvent() { return hAbortEvent_; }
    HandOff &Transfers() { return handOff_; }
    // For a new set of worker threads: no abort, no transfer.
    void ClearAbort();
    void SetLastOsError(int e) { lastOsError_ = e; }

private:
    std::unique_ptr<TComm> CommPort;
    bool CommCreated = false;
    // Held while the port object and its threads are made or ended, and while
    // InjectLineError uses them from another thread.
    std::mutex portMutex_;
    OpenSettings lastOpen_;
    // The abort is both: the event wakes the I/O thread's waits for the
    // device, the hand-off the caller's wait for the I/O thread.
    Event hAbortEvent_{false};
    HandOff handOff_;
    bool ioFailed_ = false;
    // The I/O thread, when the port is open and not aborted.
    TZapisOdczytThread *IdleIoThread();
    // Keeps what the I/O thread's read brought and hands out the first byte.
    uint8_t TakeRead(const TZapisOdczytThread &io);
    uint8_t NextReadAhead();
    // Bytes the last read brought beyond the one it was asked for.
    std::array<uint8_t, kReadAhead> rxAhead_{};
    std::size_t rxNext_ = 0;
    std::size_t rxEnd_ = 0;
    int lastOsError_ = 0;

    mutable std::mutex errorMutex_;
    std::string lastErrorText_;
    int32_t lastErrorCode_ = 0;

    std::mutex traceMutex_;
    TraceHandler trace_;
    void Trace(TraceDirection d, uint8_t b);
};

} // namespace kolta::serial
