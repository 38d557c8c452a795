/*
 * Reads commands off the line and sends each to its handler. Serve waits for ESC and reads the
 * command byte; repeated ESCs collapse unless an open receipt makes the second ESC the discount
 * command. It passes the byte to Handle, which applies the faults armed on the printer, reads
 * block and text frames whole through ReadFrame, and finds the handler through Lookup or answers
 * NAK. Handlers read and answer through a Request, whose Send stops writing once the request is
 * abandoned or its cut-off point is reached. A byte a handler puts back is parked in putBack_ and
 * pushed into the line before the next command.
 */
#include "engine.h"

#include <optional>
#include <utility>

#include "texts.h"

namespace kolta::emu {

namespace {

// Passes everything through and shows it to the engine's trace: received bytes
// are gathered and shown as one line before the next answer or idle wait.
class TracingLine : public Line {
public:
    TracingLine(Line &line, Engine &engine) : line_(line), engine_(engine) {}

    // A pushed-back byte is returned without touching the line and is not gathered again, since
    // its first read already traced it.
    ReadResult Read(uint8_t &b, int timeoutMs) override {
        if (pushedBack_) {
            b = *std::exchange(pushedBack_, std::nullopt);
            return ReadResult::Byte;
        }
        ReadResult r = line_.Read(b, timeoutMs);
        // Bytes are gathered only while a trace handler is set, so a trace set in the middle of a
        // command shows only what follows.
        if (r == ReadResult::Byte && engine_.Tracing())
            received_.push_back(b);
        return r;
    }

    bool Write(const uint8_t *data, std::size_t n) override {
        if (engine_.Tracing()) {
            // Received bytes are flushed first, so the trace shows what came in before the answer
            // it got.
            Flush();
            engine_.Trace(TraceDirection::Sent, Bytes(data, data + n));
        }
        return line_.Write(data, n);
    }

    // The next Read gives this byte again.
    void PushBack(uint8_t b) { pushedBack_ = b; }

    // Serve calls this before every idle wait, so a command that gets no answer still shows in the
    // trace.
    void Flush() {
        if (!received_.empty())
            engine_.Trace(TraceDirection::Received, std::exchange(received_, {}));
    }

private:
    Line &line_;
    Engine &engine_;
    Bytes received_;
    std::optional<uint8_t> pushedBack_;
};

std::string Number(uint8_t n) {
    return std::to_string(static_cast<int>(n));
}

} // namespace

// ------------------------------------------------------------------- request

bool Request::ReadData(Bytes &out, std::size_t n) {
    // On failure, out keeps the bytes that did arrive. Once the request is abandoned no read is
    // tried, so every later ReadData of the same handler fails at once.
    out.clear();
    if (abandoned_)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        uint8_t b = 0;
        if (line_.Read(b, engine_.DataTimeout()) != ReadResult::Byte) {
            abandoned_ = true;
            return false;
        }
        out.push_back(b);
    }
    return true;
}

// Only Closed abandons the request; a time-out just means the optional byte did not come.
ReadResult Request::ReadTrailingByte(uint8_t &b) {
    if (abandoned_)
        return ReadResult::Closed;
    const ReadResult r = line_.Read(b, engine_.TrailingDataWait());
    if (r == ReadResult::Closed)
        abandoned_ = true;
    return r;
}

// The byte is parked on the engine because Serve pushes it into the line only after the handler
// returns. A second PutBack in the same command replaces the first.
void Request::PutBack(uint8_t b) {
    engine_.putBack_ = b;
}

void Request::Send(const Bytes &bytes) {
    if (abandoned_)
        return;
    std::size_t n = bytes.size();
    // cutAt_ counts bytes over every Send of this request. With cutAt 3, a 2-byte Send goes out
    // whole; a following 4-byte Send has room 1, writes 1 byte and abandons the request, so later
    // answers are dropped. A Send that exactly fills the room does not abandon it.
    if (cutAt_) {
        const std::size_t room = *cutAt_ > sent_ ? *cutAt_ - sent_ : 0;
        if (n > room) {
            n = room;
            abandoned_ = true;
        }
    }
    if (n > 0)
        line_.Write(bytes.data(), n);
    sent_ += n;
}

void Request::Ack(const Bytes &data) {
    Bytes answer;
    answer.reserve(data.size() + 1);
    answer.push_back(kAck);
    answer.insert(answer.end(), data.begin(), data.end());
    Send(answer);
}

// Records are joined with no separator. For example, two 3-byte records give 8 bytes: ACK, the six
// record bytes, then 0xFF.
void Request::AckRecords(const std::vector<Bytes> &records) {
    Bytes answer{kAck};
    for (const Bytes &r : records)
        answer.insert(answer.end(), r.begin(), r.end());
    answer.push_back(0xFF);
    Send(answer);
}

void Request::Nak(std::string_view reason) {
    Refuse(kNak, reason);
}

void Request::Refuse(uint8_t firstByte, std::string_view reason) {
    // The reason is kept even when the request is already abandoned and the refusal byte is not
    // sent.
    Lock()->lastRefusal = std::string(reason);
    Send({firstByte});
}

void Request::FrameAnswer(const Bytes &payload) {
    // The payload length goes as two bytes, high byte first; a 300-byte payload gives 0x01 0x2C.
    Bytes answer{kEsc, 'r', static_cast<uint8_t>(payload.size() >> 8),
                 static_cast<uint8_t>(payload.size() & 0xFF)};
    answer.insert(answer.end(), payload.begin(), payload.end());
    Send(answer);
}

bool Keeps(Request &r, bool kept) {
    // The reason names the command byte in decimal.
    if (!kept)
        r.Nak(std::string(texts::kNotOnThisModel) + Number(r.Command()));
    return kept;
}

// -------------------------------------------------------------------- engine

void Engine::Register(uint8_t command, Handler handler) {
    // The tables are locked because Lookup reads them on the engine thread while other threads may
    // register.
    std::lock_guard lock(tableMutex_);
    commands_[command] = std::move(handler);
}

void Engine::RegisterBlock(uint8_t block, Handler handler) {
    std::lock_guard lock(tableMutex_);
    blocks_[block] = std::move(handler);
}

void Engine::RegisterFrame(std::string word, Handler handler) {
    std::lock_guard lock(tableMutex_);
    frames_[std::move(word)] = std::move(handler);
}

void Engine::RegisterFramePrefix(std::string prefix, Handler handler) {
    std::lock_guard lock(tableMutex_);
    framePrefixes_[std::move(prefix)] = std::move(handler);
}

void Engine::SetTrace(TraceHandler trace) {
    std::lock_guard lock(tableMutex_);
    trace_ = std::move(trace);
}

bool Engine::Tracing() const {
    std::lock_guard lock(tableMutex_);
    return static_cast<bool>(trace_);
}

// The handler is copied under the lock and called outside it, so a trace handler may call SetTrace
// or Tracing without deadlock.
void Engine::Trace(TraceDirection direction, const Bytes &bytes) {
    TraceHandler trace;
    {
        std::lock_guard lock(tableMutex_);
        trace = trace_;
    }
    if (trace)
        trace(direction, bytes);
}

Engine::End Engine::Serve(Line &rawLine) {
    TracingLine line(rawLine, *this);
    for (;;) {
        line.Flush();
        uint8_t b = 0;
        // A negative time-out waits as long as it takes, so any result other than a byte ends
        // serving as Closed.
        if (line.Read(b, -1) != ReadResult::Byte)
            return End::Closed;
        if (b != kEsc)
            continue; // noise between commands
        uint8_t command = kEsc;
        ReadResult r = line.Read(command, DataTimeout());
        // ESC is a command byte of its own, the receipt discount: ESC 0x1B and
        // the percent, 1..99, inside a receipt. Anywhere else a repeated ESC
        // is a stray one (the driver stops an exchange after its ESC once the
        // line has failed) and the command starts afresh.
        while (r == ReadResult::Byte && command == kEsc) {
            uint8_t next = kEsc;
            r = line.Read(next, DataTimeout());
            // With a receipt open, ESC ESC 5 pushes back 5 and dispatches ESC as the discount
            // command, whose handler then reads 5 as its percent. With no receipt open, the same
            // bytes dispatch command 5.
            if (r == ReadResult::Byte && next >= 1 && next <= 99 && printer_.Lock()->receipt.open) {
                line.PushBack(next);
                break;
            }
            command = next;
        }
        if (r == ReadResult::Closed)
            return End::Closed;
        // A time-out after ESC drops the partial command; the loop waits for the next ESC.
        if (r == ReadResult::TimedOut)
            continue;
        if (Handle(line, command) == Outcome::HangUp) {
            // The gathered bytes are traced before returning, so the last command does not go
            // missing from the trace.
            line.Flush();
            return End::HangUp;
        }
        // The parked byte goes back into the line, so the next turn reads it as if it had just
        // arrived.
        if (putBack_)
            line.PushBack(*std::exchange(putBack_, std::nullopt));
    }
}

bool Engine::ReadFrame(Line &line, Request &request) {
    // After 0xA0 comes one block number. It is read through the request, so if it does not arrive
    // the request is abandoned.
    if (request.command_ == kBlockRead) {
        Bytes n;
        if (!request.ReadData(n, 1))
            return false;
        request.block_ = n[0];
        return true;
    }
    // Text frame: the command word, then the arguments after the separator.
    bool inArguments = false;
    auto put = [&](uint8_t b) {
        if (inArguments)
            request.arguments_.push_back(b);
        else
            request.word_ += static_cast<char>(b);
    };
    // The count starts at 2 for the ESC and 0xB0 already read, and every byte after them counts,
    // including the ESC of each mark. The whole frame, ESC 0xB3 included, must therefore fit in
    // kMaxFrame bytes.
    std::size_t size = 2;
    for (;;) {
        uint8_t b = 0;
        if (line.Read(b, DataTimeout()) != ReadResult::Byte || ++size > kMaxFrame)
            return false;
        if (b != kEsc) {
            put(b);
            continue;
        }
        uint8_t mark = 0;
        if (line.Read(mark, DataTimeout()) != ReadResult::Byte || ++size > kMaxFrame)
            return false;
        // ESC 0xB3 ends the frame. ESC 0xB1 switches to arguments only the first time; any other
        // ESC pair, or a second separator, is kept as data, both bytes.
        if (mark == kFrameEnd)
            return true;
        if (mark == kFrameSeparator && !inArguments) {
            inArguments = true;
            continue;
        }
        put(b);
        put(mark);
    }
}

// A copy of the handler is returned so that it runs outside tableMutex_; a handler may therefore
// register entries.
Engine::Handler Engine::Lookup(const Request &request) {
    std::lock_guard lock(tableMutex_);
    if (request.command_ == kBlockRead) {
        auto it = blocks_.find(request.block_);
        return it == blocks_.end() ? Handler{} : it->second;
    }
    if (request.command_ == kFrameBegin) {
        if (auto it = frames_.find(request.word_); it != frames_.end())
            return it->second;
        // Of the prefixes that match, the longest sorts last.
        Handler found;
        // framePrefixes_ is sorted by string. Matching prefixes are all prefixes of the same word,
        // so they sort shortest first and the last assignment keeps the longest. The word must be
        // longer than the prefix, so a frame whose word is just "h" matches nothing and is
        // refused.
        for (const auto &[prefix, handler] : framePrefixes_)
            if (request.word_.size() > prefix.size() && request.word_.rfind(prefix, 0) == 0)
                found = handler;
        return found;
    }
    // The table has an entry for each of the 256 byte values; an unset entry gives an empty
    // handler, which leads to NAK.
    return commands_[request.command_];
}

Engine::Outcome Engine::Handle(Line &line, uint8_t command) {
    // Every command is logged, including those that faults then swallow or hang up on.
    printer_.LogCommand(command);
    bool lineError = false;
    bool hangUp = false;
    bool strike = true; // the faults armed for "the next command" meet this one
    {
        auto p = printer_.Lock();
        PendingFaults &f = p.Faults();
        // A delay also shields the command from the second group of faults below. With delay 2,
        // two commands pass untouched and the third meets every armed fault.
        if (f.delay > 0) {
            --f.delay;
            strike = false;
        } else {
            lineError = std::exchange(f.lineError, false);
            hangUp = std::exchange(f.hangUp, false);
            if (std::exchange(f.cancelReceipt, false))
                p.CancelReceipt(kCancelFault, texts::kCancelledByPrinter);
            if (std::exchange(f.failure, false))
                p->printerFailure = true;
        }
    }
    if (lineError) {
        // The hook runs after the printer lock is released and before any frame body is read or
        // any answer sent.
        if (auto hook = printer_.LineErrorHook())
            hook();
    }
    // The hang-up comes before a frame's body is read, so Serve ends with those bytes left unread.
    if (hangUp)
        return Outcome::HangUp;

    Request request(*this, line, printer_, command);
    if ((command == kBlockRead || command == kFrameBegin) && !ReadFrame(line, request))
        return Outcome::Served; // the frame never ended: nothing to answer

    bool silent = false;
    bool nak = false;
    std::optional<uint8_t> wrongByte;
    {
        auto p = printer_.Lock();
        PendingFaults &f = p.Faults();
        // At most one of these strikes per command, in this order. With both silent 1 and nak 1
        // armed, the next command gets no answer and the one after gets NAK.
        if (strike) {
            if (f.silent > 0) {
                --f.silent;
                silent = true;
            } else if (f.nak > 0) {
                --f.nak;
                nak = true;
            } else if (f.wrongByte) {
                wrongByte = std::exchange(f.wrongByte, std::nullopt);
            } else if (f.cutAt) {
                request.cutAt_ = std::exchange(f.cutAt, std::nullopt);
            }
        }
    }
    if (silent)
        return Outcome::Served;
    if (nak) {
        request.Nak(texts::kRefused);
        return Outcome::Served;
    }
    if (wrongByte) {
        // The stray byte replaces the handler, so the printer state is left unchanged.
        request.Send({*wrongByte});
        return Outcome::Served;
    }

    if (Handler handler = Lookup(request)) {
        // A cut-off taken above applies only to the answers this handler sends.
        handler(request);
    } else if (command == kBlockRead) {
        request.Nak(std::string(texts::kUnknownBlock) + Number(request.block_));
    } else if (command == kFrameBegin) {
        request.Nak(std::string(texts::kUnknownFrame) + request.word_);
    } else {
        request.Nak(std::string(texts::kUnknownCommand) + Number(command));
    }
    return Outcome::Served;
}

} // namespace kolta::emu
