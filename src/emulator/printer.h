// The emulated printer as the engine thread and its owner share it: the state,
// the faults waiting to happen, the journal and the log of commands received.
// Everything but the journal (which locks itself) sits behind one mutex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "journal.h"
#include "state.h"

namespace kolta::emu {

// Faults armed for the commands to come. Each is used up when it strikes.
struct PendingFaults {
    int delay = 0; // commands that pass untouched before those armed for "the next command"
    int nak = 0;                       // answer NAK (21) to the next n commands
    int silent = 0;                    // answer nothing to the next n commands
    std::optional<uint8_t> wrongByte;  // answer this byte alone to the next command
    std::optional<std::size_t> cutAt;  // send only this many bytes of the next answer
    std::optional<int> paperOutAfter;  // the next print job runs out of paper after n polls
    std::optional<int> paperOutAtItem; // the paper runs out at the nth item command from now
    bool nakClose = false;             // refuse the next close of a receipt
    bool lineError = false;            // call the line-error hook at the next command
    bool hangUp = false;               // close the line at the next command
    bool cancelReceipt = false;        // give the receipt up as the next command arrives
    bool failure = false;              // fail (status 149 bit 2) as the next command arrives
};

class Printer {
public:
    explicit Printer(const State &initial) : state_(initial) {}

    // The state under the printer's lock, for as long as the object lives.
    class Locked {
    public:
        State *operator->() { return &printer_->state_; }
        State &operator*() { return printer_->state_; }
        PendingFaults &Faults() { return printer_->faults_; }
        // Starts printing a document (UTF-8): it goes to the journal and the
        // status bytes show it printing for the state's printPolls polls.
        void StartPrint(std::string_view document);
        // The printer gives the receipt under way up: it is dropped, status
        // 149 bit 4 and status 80 (the reason) tell the driver, and it is
        // printed as cancelled and counted among the day's cancelled receipts,
        // even when nothing in it was taken. Nothing happens without a receipt.
        void CancelReceipt(uint8_t reason, std::string_view why);

    private:
        friend class Printer;
        explicit Locked(Printer &p) : lock_(p.mutex_), printer_(&p) {}
        std::unique_lock<std::mutex> lock_;
        Printer *printer_;
    };

    Locked Lock() { return Locked(*this); }
    State Snapshot() const;

    PrintJournal &Journal() { return journal_; }

    void LogCommand(uint8_t command);
    std::vector<uint8_t> Commands() const;
    void ClearCommands();

    void SetLineErrorHook(std::function<void()> hook);
    std::function<void()> LineErrorHook() const;

private:
    mutable std::mutex mutex_;
    State state_;
    PendingFaults faults_;
    std::vector<uint8_t> commands_;
    std::function<void()> lineErrorHook_;
    PrintJournal journal_;
};

// The fault-injection controls, as tests and tools use them.
class FaultControl {
public:
    explicit FaultControl(Printer &printer) : printer_(printer) {}

    // Answer NAK to the next n commands (status commands included: they get 21
    // for a status byte, as from a printer that refuses them).
    void NakNext(int n = 1);
    // Answer nothing to the next n commands; a frame is taken in whole first.
    void SilentNext(int n = 1);
    // Answer this byte, and nothing else, to the next command.
    void WrongFirstByteNext(uint8_t byte = 0x33);
    // Send only the first keep bytes of the next command's answer; the printer
    // then abandons that command.
    void CutNextAnswer(std::size_t keep);
    // The next print job runs out of paper after this many polls of its status.
    void PaperOutDuringNextJob(int afterPolls = 1);
    void PrinterFailure(bool on);
    // The printer gives the receipt under way up now, as after a fault of its
    // own (see Printer::Locked::CancelReceipt). Items are sent unanswered and
    // may still be on the line: after an answered exchange they have been taken.
    void CancelReceipt(uint8_t reason = kCancelFault);
    // The paper runs out as the nth item command from now arrives. The printer
    // keeps taking the receipt; its printout stands until paper is loaded and
    // the print resumed (command 42).
    void PaperOutAtItem(int n = 1);
    // Refuse the next close command (0x24) with NAK; the receipt is given up.
    void NakNextClose();
    // Fire the line-error hook when the next command arrives (then answer it).
    void LineErrorAtNextCommand();
    // Close the line when the next command arrives, without answering it.
    void HangUpAtNextCommand();
    // The printer gives the receipt up (see CancelReceipt), or fails (see
    // PrinterFailure), as the next command arrives, before answering it.
    void CancelReceiptAtNextCommand();
    void PrinterFailureAtNextCommand();
    // What is armed for "the next command" (NAK, silence, a wrong byte, a cut
    // answer, a line error, a hang-up, a cancelled receipt, a failure) waits
    // until this many further commands have been answered as usual.
    void DelayNextCommandFaults(int commands);
    // Disarm everything armed above.
    void Clear();

private:
    Printer &printer_;
};

} // namespace kolta::emu
