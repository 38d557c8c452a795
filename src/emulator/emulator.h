// A printer on a pseudo-terminal: the driver opens the slave side as its
// serial port; the engine plays the printer on the master side, on a thread of
// its own, from the moment the emulator is made until Stop.
//
//   kolta::emu::Emulator emu(kolta::emu::Model{10, 2});
//   link.OpenComm(emu.Bind(1), 9600, 2, 2);      // KOLTA_COM1 -> the slave
//   emu.Faults().NakNext();                      // the next command gets NAK
//   emu.StartPrintJob("PARAGON\n...");           // status shows it printing
//   emu.Journal().Text();                        // everything printed so far
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine.h"
#include "printer.h"

namespace kolta::emu {

class Emulator {
public:
    explicit Emulator(Model model = {});
    explicit Emulator(const State &initial);
    ~Emulator();
    Emulator(const Emulator &) = delete;
    Emulator &operator=(const Emulator &) = delete;

    // The device the driver opens.
    const std::string &SlavePath() const { return slavePath_; }
    // Points KOLTA_COM<port> at the slave side; returns the port number.
    uint8_t Bind(uint8_t port = 1) const;

    // Ends the engine thread (promptly, even inside a command) and closes the line.
    void Stop();
    // Closes the master side now: the driver sees the line hang up.
    void HangUp();
    // False once stopped or hung up.
    bool Serving() const;

    // The printer's state.
    State Snapshot() const { return printer_.Snapshot(); }
    void Update(const std::function<void(State &)> &change);
    Printer::Locked Lock() { return printer_.Lock(); }
    // Prints a document as a printing command would; see Printer::Locked::StartPrint.
    void StartPrintJob(std::string_view document);
    void LoadPaper();

    FaultControl Faults() { return FaultControl(printer_); }
    // Called on the engine thread when an armed line error strikes, before the
    // command is answered; a test wires it to kolta::serial::Link::InjectLineError.
    // The driver may stop waiting before the hook returns: whatever the hook
    // uses must live until it has.
    void OnLineError(std::function<void()> hook);

    PrintJournal &Journal() { return printer_.Journal(); }

    // Command bytes received, in order (frames as 0xA0 and 0xB0).
    std::vector<uint8_t> Commands() const { return printer_.Commands(); }
    std::size_t CountOf(uint8_t command) const;
    void ClearCommands() { printer_.ClearCommands(); }

    // The engine's tables, for commands of one's own.
    void Register(uint8_t command, Engine::Handler handler);
    void RegisterBlock(uint8_t block, Engine::Handler handler);
    void RegisterFrame(std::string word, Engine::Handler handler);
    void SetDataTimeout(int ms) { engine_.SetDataTimeout(ms); }
    void SetTrailingDataWait(int ms) { engine_.SetTrailingDataWait(ms); }
    void SetTrace(TraceHandler trace) { engine_.SetTrace(std::move(trace)); }

private:
    void OpenPty();
    void Run();
    void CloseLine();

    Printer printer_;
    Engine engine_{printer_};
    int master_ = -1;
    int keeper_ = -1; // our own open of the slave: keeps the master free of EIO between opens
    int wake_ = -1;   // eventfd: tells the engine thread to end
    std::string slavePath_;
    std::atomic<bool> serving_{false};
    std::thread thread_;
};

} // namespace kolta::emu
