// The command exchange: ESC, a command byte, an optional answer, optional data
// bytes and an optional second answer, every byte through the serial link.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "serial/comm.h"
#include "trace.h"

namespace kolta::driver {

inline constexpr std::size_t kBufferSize = 512;
// A framed answer is ESC 'r', two length bytes and the payload, all in 512 bytes.
inline constexpr std::size_t kMaxFramePayload = kBufferSize - 4;
inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kAck = 6;
inline constexpr uint8_t kNakByte = 21;

enum class CommandClass { Plain, Status, Record };

// How the printer answers a command byte; recordSize is set for record commands.
CommandClass ClassOf(uint8_t command, int &recordSize);

class Exchanger {
public:
    explicit Exchanger(serial::Link &link) : link_(link) {}
    ~Exchanger();
    Exchanger(const Exchanger &) = delete;
    Exchanger &operator=(const Exchanger &) = delete;

    // Copies data (dataLen bytes) to SendBuffer, runs ExchangeEx without a
    // second answer and copies the answer back. answer and data hold 512 bytes.
    uint8_t Exchange(uint8_t command, uint8_t answerLen, uint16_t dataLen, uint8_t *answer,
                     const uint8_t *data);
    // The full exchange from SendBuffer into AnswerBuffer; the result is LastResult.
    void ExchangeEx(uint8_t command, uint8_t answerLen, uint8_t afterLen, uint16_t dataLen);
    // The raw exported entry; answer and data are 512-byte buffers.
    int32_t RSSequence(uint8_t command, int32_t answerLen, int32_t dataLen, uint8_t *answer,
                       const uint8_t *data);
    // Sends a caller-built frame and reads an ACK, a NAK or a length-prefixed
    // answer frame; payload (room for kMaxFramePayload) gets what the frame carries.
    uint8_t BlockExchange(const uint8_t *frame, uint16_t frameLen, uint8_t *payload,
                          uint16_t &payloadLen);
    uint8_t ReadBlock(uint8_t n, uint8_t *payload, uint16_t &payloadLen);

    // Single bytes outside an exchange, for operations whose printer answers
    // after the exchange proper (a status byte after a parameter record).
    bool SendByte(uint8_t b);
    bool ReceiveByte(uint8_t &b);

    serial::Link &Link() { return link_; }

    // The exchange trace: off while the handler is empty.
    void SetTraceHandler(ExchangeTraceHandler handler);
    // The name trace records carry from now on (an exported function's; it
    // must outlive its use, as a literal does); returns the one it replaces.
    std::string_view SetOperation(std::string_view name);
    // Hands on the pending record of single bytes moved after the last exchange.
    void FlushTrace();

    std::array<uint8_t, kBufferSize> SendBuffer{};
    std::array<uint8_t, kBufferSize> AnswerBuffer{};
    uint8_t LastResult = 0;

private:
    bool Sent(bool ok) const;
    // Reads answer bytes k = 2..count into AnswerBuffer[k-2], stopping early at
    // the end mark of a record list. False when a byte did not come.
    bool ReadRest(int count, CommandClass cls, int recordSize);

    // Every byte of the driver moves through these, which trace it.
    bool Put(uint8_t b);
    std::size_t PutAll(const uint8_t *bytes, std::size_t n);
    // A command and its answer's first byte in one hand-off to the I/O thread.
    serial::WriteRead PutThenGet(const uint8_t *bytes, std::size_t n, uint8_t &b);
    bool Get(uint8_t &b);
    void Record(bool sent, uint8_t b);
    void OpenMore(TraceClock::time_point now);
    void TraceFailure(int32_t result);
    void BeginTrace(ExchangeTrace::Kind kind, uint8_t command);
    void EndTrace();
    friend class TraceScope;

    serial::Link &link_;
    ExchangeTraceHandler trace_;
    std::string_view operation_;
    uint8_t lastCommand_ = 0;
    // The exchange in progress, or single bytes after it waiting to be handed on.
    std::optional<ExchangeTrace> record_;
    bool inExchange_ = false;
};

// Names the operation on the trace records of the exchanges within a scope;
// its end hands on the operation's last record.
class OperationScope {
public:
    OperationScope(Exchanger &ex, std::string_view name)
        : ex_(ex), previous_(ex.SetOperation(name)) {}
    ~OperationScope() { ex_.SetOperation(previous_); }
    OperationScope(const OperationScope &) = delete;
    OperationScope &operator=(const OperationScope &) = delete;

private:
    Exchanger &ex_;
    std::string_view previous_;
};

} // namespace kolta::driver
