#include "exchange.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "results.h"

namespace kolta::driver {

// Traces one exchange from its first byte to its return, whichever return it takes.
class TraceScope {
public:
    TraceScope(Exchanger &ex, ExchangeTrace::Kind kind, uint8_t command) : ex_(ex) {
        ex_.BeginTrace(kind, command);
    }
    ~TraceScope() { ex_.EndTrace(); }
    TraceScope(const TraceScope &) = delete;
    TraceScope &operator=(const TraceScope &) = delete;

private:
    Exchanger &ex_;
};

CommandClass ClassOf(uint8_t command, int &recordSize) {
    recordSize = 0;
    switch (command) {
    case 94: case 96: case 144: case 148: case 149: case 150: case 155: case 159:
        return CommandClass::Status;
    case 162: case 163: case 165: recordSize = 11; return CommandClass::Record;
    case 173: case 174: recordSize = 16; return CommandClass::Record;
    case 231: recordSize = 4; return CommandClass::Record;
    case 233: case 238: recordSize = 20; return CommandClass::Record;
    case 234: recordSize = 8; return CommandClass::Record;
    default: return CommandClass::Plain;
    }
}

bool Exchanger::Sent(bool ok) const {
    // A line error recorded since the port was opened spoils every exchange.
    return ok && !link_.IoFailed() && link_.LastCommErrorCode() == 0;
}

bool Exchanger::ReadRest(int count, CommandClass cls, int recordSize) {
    for (int k = 2; k <= count; ++k) {
        uint8_t b = 0;
        if (!Get(b))
            return false;
        AnswerBuffer[static_cast<std::size_t>(k - 2)] = b;
        // 0xFF at the first byte of a record ends the list.
        if (cls == CommandClass::Record && b == 0xFF && (k - 1) % recordSize == 1)
            break;
    }
    return true;
}

void Exchanger::ExchangeEx(uint8_t command, uint8_t answerLen, uint8_t afterLen,
                           uint16_t dataLen) {
    LastResult = kOk;
    int recordSize = 0;
    const CommandClass cls = ClassOf(command, recordSize);
    TraceScope trace(*this, ExchangeTrace::Kind::Command, command);
    link_.PurgeBoth();

    if (link_.LastCommErrorCode() != 0) {
        // A line error recorded before the exchange stops it after its first byte.
        Put(kEsc);
        LastResult = kWriteTimeout;
        return;
    }
    // ESC, the command and the answer's first byte go to the I/O thread in one
    // hand-off; it stops after the command when a line error is recorded.
    const uint8_t head[2] = {kEsc, command};
    if (answerLen == 0 && !Sent(PutAll(head, 2) == 2)) {
        LastResult = kWriteTimeout;
        return;
    }
    if (answerLen > 0) {
        uint8_t first = 0;
        switch (PutThenGet(head, 2, first)) {
        case serial::WriteRead::NotSent:
        case serial::WriteRead::LineError: LastResult = kWriteTimeout; return;
        case serial::WriteRead::NotReceived: LastResult = kReadTimeout; return;
        case serial::WriteRead::Received: break;
        }
        AnswerBuffer[0] = first;
        if (first == kAck) {
            if (answerLen >= 2 && !ReadRest(answerLen, cls, recordSize)) {
                LastResult = kReadTimeout;
                return;
            }
        } else if (cls == CommandClass::Status) {
            return; // the byte is the status itself
        } else {
            switch (first) {
            case 1: LastResult = kServiceJumper; break;
            case kNakByte: LastResult = kNak; break;
            case 101: LastResult = kReceiptNotOpen; break;
            case 200: LastResult = kPrinterError200; break;
            default: LastResult = kInvalidAnswer; break;
            }
            return;
        }
    }
    // The data go to the I/O thread in one piece; it stops at the first byte that does not go.
    if (dataLen > 0 && PutAll(SendBuffer.data(), dataLen) != dataLen) {
        LastResult = kWriteTimeout;
        return;
    }
    if (afterLen > 0) {
        uint8_t first = 0;
        if (!Get(first)) {
            LastResult = kReadTimeout;
            return;
        }
        AnswerBuffer[0] = first;
        if (afterLen >= 2 && !ReadRest(afterLen, cls, recordSize)) {
            LastResult = kReadTimeout;
            return;
        }
    }
}

uint8_t Exchanger::Exchange(uint8_t command, uint8_t answerLen, uint16_t dataLen,
                            uint8_t *answer, const uint8_t *data) {
    if (dataLen > kBufferSize) {
        LastResult = kParameterOutOfRange;
        return LastResult;
    }
    if (dataLen > 0)
        std::memcpy(SendBuffer.data(), data, dataLen);
    ExchangeEx(command, answerLen, 0, dataLen);
    if (answerLen > 0)
        std::memcpy(answer, AnswerBuffer.data(), kBufferSize);
    return LastResult;
}

int32_t Exchanger::RSSequence(uint8_t command, int32_t answerLen, int32_t dataLen,
                              uint8_t *answer, const uint8_t *data) {
    if (data == nullptr || (answerLen > 0 && answer == nullptr))
        return kNullBuffer;
    // The caller's buffers hold 512 bytes and an answer is counted in a byte:
    // lengths beyond them are refused, never cut to their low bits.
    if (dataLen < 0 || dataLen > static_cast<int32_t>(kBufferSize) || answerLen < 0 ||
        answerLen > 255)
        return kParameterOutOfRange;
    if (dataLen > 0)
        std::memcpy(SendBuffer.data(), data, kBufferSize);
    ExchangeEx(command, static_cast<uint8_t>(answerLen), 0, static_cast<uint16_t>(dataLen));
    if (answerLen > 0)
        std::memcpy(answer, AnswerBuffer.data(), kBufferSize);
    return LastResult;
}

uint8_t Exchanger::BlockExchange(const uint8_t *frame, uint16_t frameLen, uint8_t *payload,
                                 uint16_t &payloadLen) {
    LastResult = kOk;
    TraceScope trace(*this, ExchangeTrace::Kind::Frame, frameLen > 1 ? frame[1] : 0);
    link_.PurgeBoth();
    if (frameLen > 0 && !Sent(PutAll(frame, frameLen) == frameLen)) {
        LastResult = kWriteTimeout;
        return LastResult;
    }
    // The printer needs a moment to take in a frame before it answers.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    std::size_t n = 0;
    std::size_t expected = 1;
    while (n < expected) {
        uint8_t b = 0;
        if (!Get(b)) {
            LastResult = kWriteTimeout; // a framed answer reports a missing byte as 20
            return LastResult;
        }
        AnswerBuffer[n++] = b;
        if (AnswerBuffer[0] != kEsc)
            break;
        if (n < 4) {
            expected = 4;
        } else if (n == 4) {
            expected = 4 + 256u * AnswerBuffer[2] + AnswerBuffer[3];
            if (expected > kBufferSize) {
                LastResult = kInvalidAnswer; // more than the frame buffer holds
                return LastResult;
            }
        }
    }
    if (AnswerBuffer[0] == kAck)
        LastResult = kOk;
    else if (AnswerBuffer[0] == kNakByte)
        LastResult = kNak;
    else if (AnswerBuffer[0] == kEsc && AnswerBuffer[1] == 'r')
        LastResult = kOk;
    else
        LastResult = kInvalidAnswer;

    payloadLen = 0;
    if (LastResult == kOk && n > 4) {
        std::memcpy(payload, AnswerBuffer.data() + 4, n - 4);
        payloadLen = static_cast<uint16_t>(n - 4);
    }
    return LastResult;
}

uint8_t Exchanger::ReadBlock(uint8_t n, uint8_t *payload, uint16_t &payloadLen) {
    const uint8_t frame[3] = {kEsc, 160, n};
    return BlockExchange(frame, sizeof frame, payload, payloadLen);
}

bool Exchanger::SendByte(uint8_t b) {
    const bool ok = Sent(Put(b));
    if (!ok)
        TraceFailure(kWriteTimeout);
    return ok;
}

bool Exchanger::ReceiveByte(uint8_t &b) {
    const bool ok = Get(b);
    if (!ok)
        TraceFailure(kReadTimeout);
    return ok;
}

// ---------------------------------------------------------------- the trace

Exchanger::~Exchanger() { FlushTrace(); }

bool Exchanger::Put(uint8_t b) {
    const bool ok = link_.WriteByte(b);
    if (ok)
        Record(true, b);
    return ok;
}

std::size_t Exchanger::PutAll(const uint8_t *bytes, std::size_t n) {
    const std::size_t sent = link_.WriteBytes(bytes, n);
    for (std::size_t i = 0; i < sent; ++i)
        Record(true, bytes[i]);
    return sent;
}

serial::WriteRead Exchanger::PutThenGet(const uint8_t *bytes, std::size_t n, uint8_t &b) {
    std::size_t sent = 0;
    const serial::WriteRead r = link_.WriteThenRead(bytes, n, sent, b);
    for (std::size_t i = 0; i < sent; ++i)
        Record(true, bytes[i]);
    if (r == serial::WriteRead::Received)
        Record(false, b);
    return r;
}

bool Exchanger::Get(uint8_t &b) {
    const bool ok = link_.ReadByte(b);
    if (ok)
        Record(false, b);
    return ok;
}

void Exchanger::OpenMore(TraceClock::time_point now) {
    // Bytes after the exchange proper (a status byte after a record, the rows
    // of a picture) gather in one record until the next exchange.
    if (record_)
        return;
    record_.emplace();
    record_->start = now;
    record_->operation = operation_;
    record_->kind = ExchangeTrace::Kind::More;
    record_->command = lastCommand_;
}

void Exchanger::Record(bool sent, uint8_t b) {
    if (!trace_)
        return;
    const TraceClock::time_point now = TraceClock::now();
    OpenMore(now);
    record_->bytes.push_back({sent, b});
    record_->took = now - record_->start;
}

void Exchanger::TraceFailure(int32_t result) {
    if (!trace_)
        return;
    const TraceClock::time_point now = TraceClock::now();
    OpenMore(now);
    record_->result = result;
    record_->took = now - record_->start;
    FlushTrace();
}

void Exchanger::BeginTrace(ExchangeTrace::Kind kind, uint8_t command) {
    lastCommand_ = command;
    if (!trace_)
        return;
    FlushTrace();
    record_.emplace();
    record_->start = TraceClock::now();
    record_->operation = operation_;
    record_->kind = kind;
    record_->command = command;
    inExchange_ = true;
}

void Exchanger::EndTrace() {
    if (!inExchange_)
        return;
    inExchange_ = false;
    if (record_) {
        record_->took = TraceClock::now() - record_->start;
        record_->result = LastResult;
        FlushTrace();
    }
}

void Exchanger::FlushTrace() {
    if (!record_)
        return;
    ExchangeTrace done = std::move(*record_);
    record_.reset();
    inExchange_ = false;
    if (!trace_)
        return;
    try {
        trace_(done);
    } catch (...) {
        // A trace that fails must not fail the exchange it describes.
    }
}

void Exchanger::SetTraceHandler(ExchangeTraceHandler handler) {
    FlushTrace();
    trace_ = std::move(handler);
}

std::string_view Exchanger::SetOperation(std::string_view name) {
    FlushTrace();
    return std::exchange(operation_, name);
}

} // namespace kolta::driver
