// The protocol engine: reads ESC and a command byte from the line, lets the
// command's handler read the data it carries and write its answer, and plays
// the faults armed on the printer.
//
// A command is one entry in a table: command byte -> handler. Block reads
// (27 0xA0 n) and text frames (27 0xB0 word [27 0xB1 arguments] 27 0xB3) are
// taken in whole by the engine and go to tables of their own, by block number
// and by command word. Whatever has no entry is refused with NAK.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "printer.h"

namespace kolta::emu {

inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kAck = 6;
inline constexpr uint8_t kNak = 21;
inline constexpr uint8_t kBlockRead = 0xA0;
inline constexpr uint8_t kFrameBegin = 0xB0;
inline constexpr uint8_t kFrameSeparator = 0xB1;
inline constexpr uint8_t kFrameEnd = 0xB3;
// Longest text frame the printer takes (the driver's frame buffer).
inline constexpr std::size_t kMaxFrame = 512;

enum class ReadResult { Byte, TimedOut, Closed };

// The printer's end of the serial line.
class Line {
public:
    virtual ~Line() = default;
    // One byte within timeoutMs (< 0: for as long as it takes). Closed when the
    // line is gone or the emulator is stopping.
    virtual ReadResult Read(uint8_t &b, int timeoutMs) = 0;
    virtual bool Write(const uint8_t *data, std::size_t n) = 0;
};

enum class TraceDirection { Received, Sent };
using TraceHandler = std::function<void(TraceDirection, const Bytes &)>;

class Engine;

// One command as its handler sees it.
class Request {
public:
    uint8_t Command() const { return command_; }
    // Block reads: the block number.
    uint8_t Block() const { return block_; }
    // Text frames: the command word and the bytes after the separator.
    const std::string &Word() const { return word_; }
    const Bytes &Arguments() const { return arguments_; }

    // Reads n data bytes, each within the engine's data time-out. False when
    // they did not come; the command is then abandoned.
    bool ReadData(Bytes &out, std::size_t n);
    // For a command that may or may not carry data: one byte if it comes
    // within the engine's trailing-data wait. TimedOut leaves the command
    // alive; Closed abandons it.
    ReadResult ReadTrailingByte(uint8_t &b);
    // The byte read last was not this command's: the next command starts with it.
    void PutBack(uint8_t b);

    // Answers. Each goes out at once (data read afterwards may depend on it).
    void Send(const Bytes &bytes);
    void Ack(const Bytes &data = {});
    void Status(uint8_t value) { Send({value}); }
    // ACK, the records, and the 0xFF that ends the list.
    void AckRecords(const std::vector<Bytes> &records);
    // NAK (21), with the printer's explanation kept for block 111.
    void Nak(std::string_view reason);
    // Another refusal byte (1: service jumper, 101: no receipt begun, 200).
    void Refuse(uint8_t firstByte, std::string_view reason);
    // The answer frame 27 'r' lenHigh lenLow payload.
    void FrameAnswer(const Bytes &payload);

    Printer::Locked Lock() { return printer_.Lock(); }
    Model CurrentModel() { return Lock()->model; }
    // True once the answer was cut short or data did not come.
    bool Abandoned() const { return abandoned_; }

private:
    friend class Engine;
    Request(Engine &engine, Line &line, Printer &printer, uint8_t command)
        : engine_(engine), line_(line), printer_(printer), command_(command) {}

    Engine &engine_;
    Line &line_;
    Printer &printer_;
    uint8_t command_;
    uint8_t block_ = 0;
    std::string word_;
    Bytes arguments_;
    std::optional<std::size_t> cutAt_;
    std::size_t sent_ = 0;
    bool abandoned_ = false;
};

// Refuses the command with NAK on a model that does not keep it; true when it does.
bool Keeps(Request &r, bool kept);

class Engine {
public:
    using Handler = std::function<void(Request &)>;

    explicit Engine(Printer &printer) : printer_(printer) {}

    // The tables; an entry may be set or replaced at any time.
    void Register(uint8_t command, Handler handler);
    void RegisterBlock(uint8_t block, Handler handler);
    void RegisterFrame(std::string word, Handler handler);
    // Frames whose command word starts with the prefix and goes on with an
    // argument of its own ("pSd" and a date); a word of the frame table wins.
    void RegisterFramePrefix(std::string prefix, Handler handler);

    // How long the printer waits for each byte a command still owes it.
    void SetDataTimeout(int ms) { dataTimeoutMs_ = ms; }
    int DataTimeout() const { return dataTimeoutMs_; }
    // How long the printer waits after acknowledging a command that may carry
    // a data byte or not (0x5B) before it answers it as the one without.
    void SetTrailingDataWait(int ms) { trailingDataWaitMs_ = ms; }
    int TrailingDataWait() const { return trailingDataWaitMs_; }

    void SetTrace(TraceHandler trace);
    void Trace(TraceDirection direction, const Bytes &bytes);
    bool Tracing() const;

    enum class End { Closed, HangUp };
    // Serves the line until it closes (or the emulator stops: Closed) or a
    // hang-up is due (HangUp).
    End Serve(Line &line);

private:
    friend class Request;
    enum class Outcome { Served, HangUp };
    Outcome Handle(Line &line, uint8_t command);
    bool ReadFrame(Line &line, Request &request);
    Handler Lookup(const Request &request);

    Printer &printer_;
    std::atomic<int> dataTimeoutMs_{5000};
    std::atomic<int> trailingDataWaitMs_{100};
    // A byte a handler did not take, for the serving loop (its thread only).
    std::optional<uint8_t> putBack_;

    mutable std::mutex tableMutex_;
    std::array<Handler, 256> commands_{};
    std::map<uint8_t, Handler> blocks_;
    std::map<std::string, Handler, std::less<>> frames_;
    std::map<std::string, Handler, std::less<>> framePrefixes_;
    TraceHandler trace_;
};

// The commands every model answers, as far as the emulator knows them; each
// handler checks itself whether the model keeps its command.
void InstallStandardCommands(Engine &engine);
// The receipt's commands, from its begin to its close or cancel, and the
// totals since the daily report (part of the standard set).
void InstallReceiptCommands(Engine &engine);

} // namespace kolta::emu
