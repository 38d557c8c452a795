// The command exchange: ESC, a command byte, an optional answer, optional data
// bytes and an optional second answer, every byte through the serial link.
#pragma once

#include <array>
#include <cstdint>

#include "serial/comm.h"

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

    std::array<uint8_t, kBufferSize> SendBuffer{};
    std::array<uint8_t, kBufferSize> AnswerBuffer{};
    uint8_t LastResult = 0;

private:
    bool Sent(bool ok) const;
    // Reads answer bytes k = 2..count into AnswerBuffer[k-2], stopping early at
    // the end mark of a record list. False when a byte did not come.
    bool ReadRest(int count, CommandClass cls, int recordSize);

    serial::Link &link_;
};

} // namespace kolta::driver
