/*
 * Implements the printer's locked operations, its mutex-guarded accessors and the FaultControl
 * setters. Each accessor holds the one mutex only while it copies or changes its member. Each
 * FaultControl call goes through Printer::Lock, so arming a fault is serialized with every other
 * holder of a Locked object. StartPrint is the path here into the journal and the print job, and
 * CancelReceipt ends in it.
 */
#include "printer.h"

#include <utility>

#include "printouts.h"
#include "texts.h"

namespace kolta::emu {

void Printer::Locked::StartPrint(std::string_view document) {
    // The journal is the paper: the document goes there as the job starts, so
    // that nothing is lost when the other side stops polling.
    printer_->journal_.Print(document);
    // paperOutAfter is one-shot: it is read and reset here, so only this job is affected; -1 is
    // passed when nothing is armed.
    PendingFaults &f = printer_->faults_;
    const int paperOutAfter = f.paperOutAfter.value_or(-1);
    f.paperOutAfter.reset();
    StartJob(printer_->state_, printer_->state_.printPolls, paperOutAfter);
}

void Printer::Locked::CancelReceipt(uint8_t reason, std::string_view why) {
    State &s = printer_->state_;
    // Without an open receipt nothing changes: no counter, no printout, no status.
    if (!s.receipt.open)
        return;
    // The state gets a fresh empty Receipt while the old one is kept for the printout, which still
    // shows what was taken.
    const Receipt dropped = std::exchange(s.receipt, Receipt{});
    s.receiptCancelled = true;
    s.cancelReason = reason;
    s.lastRefusal = std::string(why);
    // Begun and given up: a cancelled receipt for the day's count, even when
    // the printer refused the very first thing sent into it.
    ++s.reportsClock.receiptsCancelled;
    StartPrint(CancelledReceiptPrintout(s, dropped, PrinterTime(s)));
}

// The caller gets a copy; later changes to the printer do not reach it.
State Printer::Snapshot() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void Printer::LogCommand(uint8_t command) {
    std::lock_guard lock(mutex_);
    commands_.push_back(command);
}

std::vector<uint8_t> Printer::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

void Printer::ClearCommands() {
    std::lock_guard lock(mutex_);
    commands_.clear();
}

void Printer::SetLineErrorHook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    lineErrorHook_ = std::move(hook);
}

// A copy is returned, so the caller can run the hook after the lock is released.
std::function<void()> Printer::LineErrorHook() const {
    std::lock_guard lock(mutex_);
    return lineErrorHook_;
}

// Assigns rather than adds: a second call replaces the count.
void FaultControl::NakNext(int n) {
    printer_.Lock().Faults().nak = n;
}

void FaultControl::SilentNext(int n) {
    printer_.Lock().Faults().silent = n;
}

void FaultControl::WrongFirstByteNext(uint8_t byte) {
    printer_.Lock().Faults().wrongByte = byte;
}

void FaultControl::CutNextAnswer(std::size_t keep) {
    printer_.Lock().Faults().cutAt = keep;
}

void FaultControl::PaperOutDuringNextJob(int afterPolls) {
    printer_.Lock().Faults().paperOutAfter = afterPolls;
}

// Sets the state flag itself, not a pending fault, so it lasts until switched off.
void FaultControl::PrinterFailure(bool on) {
    printer_.Lock()->printerFailure = on;
}

void FaultControl::CancelReceipt(uint8_t reason) {
    printer_.Lock().CancelReceipt(reason, texts::kCancelledByPrinter);
}

void FaultControl::PaperOutAtItem(int n) {
    printer_.Lock().Faults().paperOutAtItem = n;
}

void FaultControl::NakNextClose() {
    printer_.Lock().Faults().nakClose = true;
}

void FaultControl::LineErrorAtNextCommand() {
    printer_.Lock().Faults().lineError = true;
}

void FaultControl::HangUpAtNextCommand() {
    printer_.Lock().Faults().hangUp = true;
}

void FaultControl::CancelReceiptAtNextCommand() {
    printer_.Lock().Faults().cancelReceipt = true;
}

void FaultControl::PrinterFailureAtNextCommand() {
    printer_.Lock().Faults().failure = true;
}

void FaultControl::DelayNextCommandFaults(int commands) {
    printer_.Lock().Faults().delay = commands;
}

// Only pending faults are reset; printerFailure in the state and a job already started stay as
// they are.
void FaultControl::Clear() {
    printer_.Lock().Faults() = PendingFaults{};
}

} // namespace kolta::emu
