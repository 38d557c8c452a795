/*
 * Implements the serial link in three layers: Link is what callers use, TComm opens, configures
 * and closes the device and owns two worker threads, and NativePort makes the device calls. Each
 * transfer is handed from the calling thread to TZapisOdczytThread through the link's HandOff, and
 * the caller reads the outcome from that thread's fields once it is reported done.
 * TZdarzeniaCommThread polls the UART's error counters, or takes injected bits, and routes changes
 * through TComm::OnCommEvent into Link::RecordLineErrors. A recorded error code stops the read
 * half of later write-read exchanges until a reopen, while transient texts never replace a code.
 * The abort event and the hand-off abort together release a transfer under way, and Setup clears
 * both for a fresh pair of threads.
 */
#include "comm.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "texts.h"

namespace kolta::serial {

namespace {

// Inject returns after this long even if the event thread has not yet recorded the bits.
constexpr int kInjectWaitMs = 5000;
// How long the event thread sleeps between looks at the UART's error counters.
constexpr int kCounterPollMs = 20;
// A close waits this long for unsent bytes when the port has no write time-out.
constexpr int kCloseDrainMs = 5000;

// Safe in int: the largest uint16_t, 65535 s, gives 65,535,000 ms.
int SecondsToMs(uint16_t s) { return static_cast<int>(s) * 1000; }

} // namespace

// ---------------------------------------------------------------- I/O thread

TZapisOdczytThread::TZapisOdczytThread(Link &link, NativePort &port, uint16_t writeTimeoutSec,
                                       uint16_t readTimeoutSec)
    : link_(link), handOff_(link.Transfers()), port_(port),
      // No write time-out means a write may wait for as long as the line holds it.
      writeTimeoutMs_(writeTimeoutSec == 0 ? -1 : SecondsToMs(writeTimeoutSec)),
      // No read time-out means a read takes only what is already there.
      readTimeoutMs_(SecondsToMs(readTimeoutSec)), thread_([this] { Execute(); }) {}

// Stop must come first: the thread sits in AwaitRequest, and joining it without Stop would block
// forever.
TZapisOdczytThread::~TZapisOdczytThread() {
    Stop();
    Wait();
}

void TZapisOdczytThread::Stop() { handOff_.Stop(); }

void TZapisOdczytThread::Wait() {
    if (thread_.joinable())
        thread_.join();
}

void TZapisOdczytThread::Execute() {
    NativePort::RaiseThreadPriority(15);
    for (;;) {
        // None ends the thread; Stop goes through the hand-off to produce it.
        const Transfer t = handOff_.AwaitRequest();
        if (t == Transfer::None)
            return;
        // True for Read and WriteRead; a WriteRead overwrites it below once its write is known.
        ReadTried = t != Transfer::Write;
        if (t == Transfer::Read) {
            TransferOk = DoRead();
        } else {
            TransferOk = DoWrite();
            // A recorded line error spoils the exchange: its answer is not waited for.
            if (t == Transfer::WriteRead) {
                // Example: all bytes sent but the event thread recorded CE_FRAME meanwhile, so the
                // code is 8, ReadTried turns false, no read is made, and the caller sees
                // LineError.
                ReadTried = TransferOk && link_.LastCommErrorCode() == 0;
                // Release pairs with the acquire in Link::WriteThenRead, which reads this flag
                // when an abort freed it before Done.
                ReadBegun.store(ReadTried, std::memory_order_release);
                TransferOk = ReadTried && DoRead(true);
            }
        }
        // Only after every result field is written: the caller reads them as soon as this reports
        // the transfer done.
        handOff_.Done();
    }
}

bool TZapisOdczytThread::DoWrite() {
    bool ok = false;
    try {
        int osError = 0;
        switch (port_.WriteAll(TxBytes.data(), TxCount, TxSent, writeTimeoutMs_,
                               link_.AbortEvent(), osError)) {
        case IoStatus::Done: ok = true; break;
        // Time-outs and aborts are transient: they leave any recorded code alone, so later
        // exchanges are not blocked by them.
        case IoStatus::TimedOut: link_.RecordTransient(texts::kWriteTimeout.str()); break;
        case IoStatus::Aborted: link_.RecordTransient(texts::kWriteAborted.str()); break;
        case IoStatus::Gone:
        case IoStatus::Failed:
            // A failure or a vanished device records a code, which makes Link::NeedsReopen true.
            link_.RecordCommError(texts::kWriteToPortFailed.str(), osError);
            break;
        }
    } catch (...) {
        // Any exception from the port counts as a port not open, with code -1.
        link_.RecordCommError(texts::kNotOpen.str(), -1);
    }
    return ok;
}

bool TZapisOdczytThread::DoRead(bool answerToWrite) {
    bool ok = false;
    try {
        int osError = 0;
        switch (port_.ReadSome(RxBytes.data(), RxBytes.size(), RxCount, readTimeoutMs_,
                               link_.AbortEvent(), osError, answerToWrite)) {
        case IoStatus::Done: ok = true; break;
        case IoStatus::TimedOut: link_.RecordTransient(texts::kReadTimeout.str()); break;
        case IoStatus::Aborted: link_.RecordTransient(texts::kReadAborted.str()); break;
        case IoStatus::Gone:
        case IoStatus::Failed: link_.RecordCommError(texts::kReadFailed.str(), osError); break;
        }
    } catch (...) {
        link_.RecordCommError(texts::kNotOpen.str(), -1);
    }
    return ok;
}

// -------------------------------------------------------------- event thread

TZdarzeniaCommThread::TZdarzeniaCommThread(TComm &comm, NativePort &port, uint16_t eventSet)
    : comm_(comm), port_(port), thread_([this] { Execute(); }) {
    // The nine event kinds in set-bit order.
    static constexpr uint32_t kKinds[9] = {EV_BREAK, EV_CTS,    EV_DSR,    EV_ERR,    EV_RING,
                                           EV_RLSD,  EV_RXCHAR, EV_RXFLAG, EV_TXEMPTY};
    // Bit i of eventSet selects kKinds[i]; the default 0x01FF selects all nine, and 0x0008 selects
    // only EV_ERR.
    uint32_t mask = 0;
    for (int i = 0; i < 9; ++i)
        if (eventSet & (1u << i))
            mask |= kKinds[i];
    evtMask_ = mask;
}

TZdarzeniaCommThread::~TZdarzeniaCommThread() {
    Stop();
    Wait();
}

void TZdarzeniaCommThread::Stop() { stopEvent_.Set(); }

void TZdarzeniaCommThread::Wait() {
    if (thread_.joinable())
        thread_.join();
}

void TZdarzeniaCommThread::Inject(uint32_t ceBits) {
    // Reset before the bits are posted, so a Set left from an earlier injection cannot release
    // this wait early.
    injectDone_.Reset();
    // OR-ed in atomically, so bits from concurrent callers merge into one report.
    injected_ |= ceBits;
    injectEvent_.Set();
    WaitForAny({&injectDone_, &stopEvent_}, kInjectWaitMs);
}

void TZdarzeniaCommThread::Execute() {
    NativePort::RaiseThreadPriority(10);
    // Real UARTs count line errors; a pseudo-terminal has nothing to report.
    LineCounters last;
    // When counters cannot be read, the loop below waits with no time-out and only stops or
    // injections wake it.
    const bool counted = port_.ReadLineCounters(last);
    for (;;) {
        // Index 0 is the stop event, 1 the inject event; any other result is the poll time-out.
        int w = WaitForAny({&stopEvent_, &injectEvent_}, counted ? kCounterPollMs : -1);
        if (w == 0)
            return;
        uint32_t errors = 0;
        if (w == 1) {
            injectEvent_.Reset();
            // Takes every bit injected so far and leaves zero, so none is reported twice.
            errors |= injected_.exchange(0);
        }
        LineCounters now;
        if (counted && port_.ReadLineCounters(now)) {
            // Any change in a counter sets its bit once, however large: a frame counter going from
            // 4 to 6 yields one CE_FRAME.
            if (now.brk != last.brk)
                errors |= CE_BREAK;
            if (now.frame != last.frame)
                errors |= CE_FRAME;
            if (now.overrun != last.overrun)
                errors |= CE_OVERRUN;
            if (now.bufOverrun != last.bufOverrun)
                errors |= CE_RXOVER;
            if (now.parity != last.parity)
                errors |= CE_RXPARITY;
            last = now;
        }
        // Without EV_ERR in the set, errors, injected ones included, are dropped, though Inject is
        // still released below.
        if (errors != 0 && (evtMask_ & EV_ERR))
            comm_.OnCommEvent(EV_ERR, errors);
        if (w == 1)
            injectDone_.Set();
    }
}

// --------------------------------------------------------------- port object

TComm::TComm(Link &link) : link_(link) {}

TComm::~TComm() { Close(); }

int32_t TComm::Setup() {
    // Closes first, so a second Setup on the same object starts from a closed device.
    Close();
    // Clears the recorded code, which also ends any NeedsReopen state from the last port.
    link_.RecordCommError("", 0);
    if (int32_t r = OpenHandle(); r != 0)
        return r;
    if (int e = port_.SaveSettings(); e != 0) {
        link_.RecordCommError(texts::kReadTimesFailed.str(), e);
        Close();
        return e;
    }
    if (int32_t r = ApplySettings(); r != 0) {
        Close();
        return r;
    }
    if (int32_t r = SetTimeouts(WriteTimeoutSec, ReadTimeoutSec); r != 0) {
        Close();
        return r;
    }
    // Must precede the threads: an abort left set from the last Close would fail their first
    // transfers.
    link_.ClearAbort();
    EventThread = std::make_unique<TZdarzeniaCommThread>(*this, port_, EventSet);
    IoThread = std::make_unique<TZapisOdczytThread>(link_, port_, WriteTimeoutSec, ReadTimeoutSec);
    // Give the line and the threads a moment before the first byte.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}

int32_t TComm::OpenHandle() {
    int osError = 0;
    OpenFailure failure = port_.Open(DevicePath, osError);
    link_.SetLastOsError(osError);
    switch (failure) {
    case OpenFailure::None: return 0;
    case OpenFailure::NotFound:
        link_.RecordCommError(texts::kNotFound.str(), kOpenNotFound);
        return kOpenNotFound;
    case OpenFailure::AccessDenied:
        link_.RecordCommError(texts::kAccessDenied.str(), kOpenAccessDenied);
        return kOpenAccessDenied;
    case OpenFailure::NotATerminal:
        link_.RecordCommError(texts::kBadHandle.str(), kOpenBadHandle);
        return kOpenBadHandle;
    // Other and any unlisted value fall through to the bad-device code 31.
    case OpenFailure::Other: break;
    }
    link_.RecordCommError(texts::kBadDevice.str(), kOpenBadDevice);
    return kOpenBadDevice;
}

int32_t TComm::ApplySettings() {
    // Nothing to configure on a closed port, so it reports success.
    if (!port_.IsOpen())
        return 0;
    if (int e = port_.ApplySettings(BaudRate); e != 0) {
        link_.RecordCommError(texts::kSettingsFailed.str(), e);
        return e;
    }
    return 0;
}

// Only stores the values; the I/O thread copies its time-outs when it is built, so a later call
// changes Close's and PurgeBoth's drain but not a running thread.
int32_t TComm::SetTimeouts(uint16_t writeTimeoutSec, uint16_t readTimeoutSec) {
    // The time-outs are applied per byte by the I/O thread (see TZapisOdczytThread).
    WriteTimeoutSec = writeTimeoutSec;
    ReadTimeoutSec = readTimeoutSec;
    return 0;
}

int32_t TComm::Close() {
    if (!port_.IsOpen())
        return 0;
    // Release anything still waiting on the line before the threads are stopped.
    link_.Abort();
    if (EventThread) {
        EventThread->Stop();
        EventThread->Wait();
        EventThread.reset();
    }
    if (IoThread) {
        IoThread->Stop();
        IoThread->Wait();
        IoThread.reset();
    }
    // What was written must reach the printer even when the port closes right
    // after it; only what the line cannot take within the time-out is dropped.
    int drainMs = WriteTimeoutSec == 0 ? kCloseDrainMs : SecondsToMs(WriteTimeoutSec);
    if (!port_.DrainOutput(drainMs, nullptr))
        port_.DiscardOutput();
    port_.Close();
    return 0;
}

void TComm::OnCommEvent(uint32_t evtMask, uint32_t errors) {
    // Stored before dispatch, because HandleCommEvent takes the bits from Errors, not from an
    // argument.
    Errors = errors;
    // Every kind but EV_BREAK is passed on, in set-bit order.
    static constexpr uint32_t kPassed[8] = {EV_CTS,  EV_DSR,    EV_ERR,    EV_RING,
                                            EV_RLSD, EV_RXCHAR, EV_RXFLAG, EV_TXEMPTY};
    for (uint32_t kind : kPassed)
        if (evtMask & kind)
            HandleCommEvent(kind);
}

void TComm::HandleCommEvent(uint32_t kind) {
    if (kind == EV_ERR)
        link_.RecordLineErrors(Errors);
}

// ---------------------------------------------------------------------- link

// KOLTA_TRACE belongs to the driver, which traces whole exchanges.
Link::Link() = default;

Link::~Link() { CloseComm(); }

int32_t Link::OpenComm(uint8_t port, uint32_t baudRate, uint16_t writeTimeoutSec,
                       uint16_t readTimeoutSec) {
    std::lock_guard lock(portMutex_);
    // An earlier TComm that is closed falls through and is replaced below, its destructor closing
    // it.
    if (CommCreated && CommPort && CommPort->HandleValid()) {
        // Only the text: a recorded code would make every exchange on the port
        // that is open fail until it is reopened.
        RecordTransient(texts::kAlreadyOpen.str());
        return kOpenAccessDenied;
    }
    // Bytes read ahead on the last port must not be handed out on the new one.
    rxNext_ = rxEnd_ = 0;
    CommPort = std::make_unique<TComm>(*this);
    CommPort->BaudRate = baudRate;
    CommPort->PortName = PortName(port);
    CommPort->DevicePath = DevicePath(port);
    CommPort->WriteTimeoutSec = writeTimeoutSec;
    CommPort->ReadTimeoutSec = readTimeoutSec;
    int32_t r = CommPort->Setup();
    // Set even when Setup failed; lastOpen_, by contrast, keeps only successful opens.
    CommCreated = true;
    if (r == 0)
        lastOpen_ = {port, baudRate, writeTimeoutSec, readTimeoutSec};
    return r;
}

int32_t Link::CloseComm() {
    std::lock_guard lock(portMutex_);
    if (!IsOpen())
        return 0;
    // CommPort stays after closing, so IsOpen turns false but the object is reused by no one until
    // the next OpenComm replaces it.
    return CommPort->Close();
}

bool Link::IsOpen() const { return CommPort && CommPort->HandleValid(); }

int32_t Link::PurgeBoth() {
    if (!IsOpen())
        return 0;
    rxNext_ = rxEnd_ = 0;
    NativePort &native = CommPort->Native();
    uint16_t w = CommPort->WriteTimeoutSec;
    // Never discard output: on Linux a written byte may still sit in the queue.
    native.DrainOutput(w == 0 ? -1 : SecondsToMs(w), &hAbortEvent_);
    return native.FlushInput();
}

bool Link::WriteByte(uint8_t b) { return WriteBytes(&b, 1) == 1; }

TZapisOdczytThread *Link::IdleIoThread() {
    // Between transfers the I/O thread is idle, so there is nothing to wait for
    // first; only after an abort may it still be busy with the last one.
    if (!IsOpen() || handOff_.Aborted())
        return nullptr;
    return CommPort->IoThread.get();
}

std::size_t Link::WriteBytes(const uint8_t *bytes, std::size_t n) {
    // Set true first, so every early return below leaves IoFailed true; only the full run clears
    // it.
    ioFailed_ = true;
    TZapisOdczytThread *io = IdleIoThread();
    if (io == nullptr) {
        RecordTransient(texts::kWriteAborted.str());
        return 0;
    }
    std::size_t sent = 0;
    while (sent < n) {
        // Example: 1200 bytes go as chunks of 512, 512 and 176, each one hand-off.
        const std::size_t chunk = std::min(n - sent, io->TxBytes.size());
        std::copy_n(bytes + sent, chunk, io->TxBytes.begin());
        io->TxCount = chunk;
        if (!handOff_.Request(Transfer::Write) || !handOff_.AwaitDone()) {
            RecordTransient(texts::kWriteAborted.str());
            return sent;
        }
        // Only bytes the thread reports sent are traced, in order, even when the chunk fell short.
        for (std::size_t i = 0; i < io->TxSent; ++i)
            Trace(TraceDirection::Sent, bytes[sent + i]);
        sent += io->TxSent;
        if (!io->TransferOk)
            return sent;
    }
    ioFailed_ = false;
    return sent;
}

WriteRead Link::WriteThenRead(const uint8_t *bytes, std::size_t n, std::size_t &sent,
                               uint8_t &b) {
    // A command fits in one chunk; anything before its last chunk goes first.
    const std::size_t lead = n > kWriteChunk ? n - kWriteChunk : 0;
    sent = lead > 0 ? WriteBytes(bytes, lead) : 0;
    if (sent < lead)
        return WriteRead::NotSent;
    ioFailed_ = true;
    TZapisOdczytThread *io = IdleIoThread();
    if (io == nullptr) {
        RecordTransient(texts::kWriteAborted.str());
        return WriteRead::NotSent;
    }
    std::copy_n(bytes + lead, n - lead, io->TxBytes.begin());
    io->TxCount = n - lead;
    // Cleared before the request, so a true left from the last exchange cannot be misread after an
    // abort.
    io->ReadBegun = false;
    if (!handOff_.Request(Transfer::WriteRead) || !handOff_.AwaitDone()) {
        // The I/O thread may still be at it: only the flag tells how far it got.
        const bool reading = io->ReadBegun.load(std::memory_order_acquire);
        if (reading)
            sent = n;
        RecordTransient(reading ? texts::kReadAborted.str() : texts::kWriteAborted.str());
        return reading ? WriteRead::NotReceived : WriteRead::NotSent;
    }
    for (std::size_t i = 0; i < io->TxSent; ++i)
        Trace(TraceDirection::Sent, bytes[lead + i]);
    sent += io->TxSent;
    if (!io->ReadTried) {
        // ReadTried false with every byte sent means the event thread recorded a line error, so no
        // answer was awaited.
        ioFailed_ = sent < n;
        return ioFailed_ ? WriteRead::NotSent : WriteRead::LineError;
    }
    if (!io->TransferOk)
        return WriteRead::NotReceived;
    // Keeps the whole read in rxAhead_, so later ReadByte calls take the rest without a hand-off.
    b = TakeRead(*io);
    ioFailed_ = false;
    return WriteRead::Received;
}

bool Link::ReadByte(uint8_t &b) {
    ioFailed_ = true;
    // Checked even when bytes are read ahead: after an abort, those bytes are not handed out.
    TZapisOdczytThread *io = IdleIoThread();
    if (io == nullptr) {
        RecordTransient(texts::kReadAbortedWaiting.str());
        return false;
    }
    if (rxNext_ < rxEnd_) {
        b = NextReadAhead();
    } else {
        if (!handOff_.Request(Transfer::Read)) {
            RecordTransient(texts::kReadAbortedWaiting.str());
            return false;
        }
        if (!handOff_.AwaitDone()) {
            RecordTransient(texts::kReadAborted.str());
            return false;
        }
        if (!io->TransferOk)
            return false;
        b = TakeRead(*io);
    }
    ioFailed_ = false;
    return true;
}

uint8_t Link::TakeRead(const TZapisOdczytThread &io) {
    std::copy_n(io.RxBytes.begin(), io.RxCount, rxAhead_.begin());
    rxNext_ = 0;
    // Example: a read of 5 bytes hands out the first now and leaves rxNext_ 1, rxEnd_ 5 for four
    // more ReadByte calls.
    rxEnd_ = io.RxCount;
    return NextReadAhead();
}

uint8_t Link::NextReadAhead() {
    const uint8_t b = rxAhead_[rxNext_++];
    // Traced as each byte is handed out, not when the read brought it.
    Trace(TraceDirection::Received, b);
    return b;
}

void Link::Abort() {
    // The event wakes device waits in the I/O thread, the hand-off abort wakes the caller waiting
    // for it.
    hAbortEvent_.Set();
    handOff_.Abort();
}

void Link::ClearAbort() {
    hAbortEvent_.Reset();
    handOff_.Reset();
}

int32_t Link::LastCommErrorCode() const {
    std::lock_guard lock(errorMutex_);
    return lastErrorCode_;
}

std::string Link::LastCommErrorText() const {
    std::lock_guard lock(errorMutex_);
    return lastErrorText_;
}

void Link::RecordCommError(const std::string &text, int32_t code) {
    std::lock_guard lock(errorMutex_);
    lastErrorText_ = text;
    lastErrorCode_ = code;
}

void Link::RecordTransient(const std::string &text) {
    std::lock_guard lock(errorMutex_);
    // A recorded code keeps its own text, so a time-out never hides the error that makes the port
    // need reopening.
    if (lastErrorCode_ != 0)
        return;
    lastErrorText_ = text;
}

void Link::RecordLineErrors(uint32_t ceBits) {
    struct Entry {
        uint32_t bit;
        std::string_view text;
    };
    static constexpr Entry kOrder[] = {
        {CE_BREAK, texts::kBreak.view()},       {CE_FRAME, texts::kFrame.view()},
        {CE_OVERRUN, texts::kOverrun.view()},   {CE_RXOVER, texts::kRxOver.view()},
        {CE_RXPARITY, texts::kRxParity.view()}, {CE_TXFULL, texts::kTxFull.view()},
    };
    std::lock_guard lock(errorMutex_);
    // Applied in table order, so with 0x18 (frame and break) break is written first and frame
    // wins: text and code become 0x08.
    for (const Entry &e : kOrder) {
        if (ceBits & e.bit) {
            lastErrorText_ = std::string(e.text);
            lastErrorCode_ = static_cast<int32_t>(e.bit);
        }
    }
}

bool Link::InjectLineError(uint32_t ceBits) {
    // Held while Inject waits up to 5 s, so an open or close on another thread waits too, and the
    // threads cannot be destroyed mid-injection.
    std::lock_guard lock(portMutex_);
    if (!IsOpen() || !CommPort->EventThread)
        return false;
    CommPort->EventThread->Inject(ceBits);
    return true;
}

void Link::SetTraceHandler(TraceHandler handler) {
    std::lock_guard lock(traceMutex_);
    trace_ = std::move(handler);
}

void Link::Trace(TraceDirection d, uint8_t b) {
    // The handler runs with this mutex held, so calling SetTraceHandler from inside it would
    // deadlock.
    std::lock_guard lock(traceMutex_);
    if (trace_)
        trace_(d, b);
}

std::string Link::PortName(uint8_t n) { return "Com" + std::to_string(n); }

std::string Link::DevicePath(uint8_t n) {
    // Port 0 has no device; an empty path is what Open then receives.
    if (n == 0)
        return {};
    std::string var = "KOLTA_COM" + std::to_string(n);
    // Example: for n = 3, KOLTA_COM3 overrides the path when set, otherwise it is /dev/ttyS2.
    if (const char *path = std::getenv(var.c_str()); path != nullptr)
        return path;
    return "/dev/ttyS" + std::to_string(n - 1);
}

bool Link::PortExists(uint8_t n) { return NativePort::Exists(DevicePath(n)); }

} // namespace kolta::serial
