// kolta-soak: fiscal receipts through the exported functions against the
// printer emulator, one random fault armed at a random moment of each, the
// recovery the header documents after every failure, and each receipt judged
// against the printer's journal: printed once when the program was told it
// was recorded, never printed when it was told otherwise.
//
//   kolta-soak [N] [--seed S] [--type T] [--version V] [--report-every K]
//
// Prints a table and exits 1 on any disagreement, 3 on a call that hangs.
// --verbose shows every call and its result.
// The same seed gives the same receipts and faults, so a failure can be
// replayed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "driver/library.h"
#include "emulator/emulator.h"
#include "emulator/texts.h"
#include "koltadr.h"
#include "serial/comm.h"

namespace {

using Clock = std::chrono::steady_clock;
using kolta::emu::Emulator;
using kolta::emu::FaultControl;
using kolta::emu::Model;
using kolta::emu::State;

// The emulator is bound to this port number, and every CommunicationInit call passes the same
// number, so the two ends meet on one line.
constexpr uint8_t kPort = 1;
constexpr int32_t kTimeoutSec = 1; // per byte, both directions
// No call may take longer: a few failed exchanges of a second each and a
// printout of a few polls.
constexpr auto kCallLimit = std::chrono::seconds(15);
// A call still running after this is stuck for good.
constexpr auto kHangLimit = std::chrono::seconds(120);
// Commands a receipt takes from its begin to its printout, roughly: where a
// per-command fault may strike.
constexpr int kReceiptCommands = 40;

constexpr int32_t kOk = 0;
// Resolve takes a ReceiptCancel that answers 201 to mean that the receipt was already recorded, so
// there was nothing left to cancel.
constexpr int32_t kReceiptNotOpen = 201;
// After a ReceiptEnd with this result or kPrintStopped, Resolve has the operator fix the printer
// and calls PrintResume, because the printout may be unfinished.
constexpr int32_t kNoPaper = 109;
constexpr int32_t kPrintStopped = 112;

// ------------------------------------------------------------------ faults

enum class Fault {
    // Arm draws uniformly over every enumerator from None up to the one before Count, so Count
    // must stay last. Any new fault goes before it and needs a case in both FaultName and Arm.
    None,
    Nak,
    Silence,
    CutAnswer,
    WrongByte,
    StrayAck, // a lone 6 in place of a command's answer, the command not done
    HangUp,
    LineError,
    PaperOutAtItem,
    PaperOutInPrint,
    PrinterFailure,
    PrinterCancels,
    CloseRefused,
    Count
};

// This label appears in the verbose trace, in each disagreement line and in the table of armed
// faults.
const char *FaultName(Fault f) {
    switch (f) {
    case Fault::None: return "none";
    case Fault::Nak: return "NAK";
    case Fault::Silence: return "silence";
    case Fault::CutAnswer: return "answer cut short";
    case Fault::WrongByte: return "wrong first byte";
    case Fault::StrayAck: return "lone ACK for an answer";
    case Fault::HangUp: return "hang-up (printer restarted)";
    case Fault::LineError: return "line error";
    case Fault::PaperOutAtItem: return "paper out at an item";
    case Fault::PaperOutInPrint: return "paper out during the printout";
    case Fault::PrinterFailure: return "printer failure";
    case Fault::PrinterCancels: return "printer cancels the receipt";
    case Fault::CloseRefused: return "close refused";
    case Fault::Count: break;
    }
    return "?";
}

// ---------------------------------------------------------------- watchdog

// Times every call; a call that never returns ends the run.
class Watchdog {
public:
    // The thread starts here and polls until the destructor sets stop_ and joins it.
    Watchdog() : thread_([this] { Run(); }) {}
    ~Watchdog() {
        stop_ = true;
        thread_.join();
    }
    // Run reads name_ and started_ from the other thread, so both are atomics. A started_ of 0
    // marks no call in flight. longest_ and slow_ are touched only by the calling thread.
    template <typename F> int32_t Call(const char *name, F &&call) {
        name_ = name;
        const auto start = Clock::now();
        started_ = start.time_since_epoch().count();
        const int32_t r = call();
        started_ = 0;
        const auto took = Clock::now() - start;
        longest_ = std::max(longest_, took);
        // A slow call still returns its result, but every one counted here adds to the failures in
        // Judge.
        if (took > kCallLimit) {
            ++slow_;
            std::fprintf(stderr, "kolta-soak: %s took %.1f s\n", name,
                         std::chrono::duration<double>(took).count());
        }
        return r;
    }
    double LongestSeconds() const { return std::chrono::duration<double>(longest_).count(); }
    int Slow() const { return slow_; }

private:
    // Run wakes every 200 ms, so a hang is noticed between 120 and about 120.2 s after the call
    // began. _Exit(3) ends the process at once, because the stuck call's thread can never be
    // joined and no destructor may wait on it.
    void Run() {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const auto started = started_.load();
            if (started != 0 &&
                Clock::now().time_since_epoch() - Clock::duration(started) > kHangLimit) {
                std::fprintf(stderr, "kolta-soak: %s hangs\n", name_.load());
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<Clock::rep> started_{0};
    std::atomic<const char *> name_{""};
    Clock::duration longest_{};
    int slow_ = 0;
    // Members start in declaration order, so the thread is declared last. That way stop_, started_
    // and name_ already hold their values when Run starts.
    std::thread thread_;
};

// ------------------------------------------------------------------- shop

enum class Told { Recorded, NotRecorded, NotBegun, Unresolved };

// Unresolved prints as "nothing" because Resolve ran out of attempts without ReceiptCancel ever
// telling an outcome.
const char *ToldName(Told t) {
    switch (t) {
    case Told::Recorded: return "recorded";
    case Told::NotRecorded: return "not recorded";
    case Told::NotBegun: return "not begun";
    case Told::Unresolved: return "nothing";
    }
    return "?";
}

struct Options {
    long receipts = 10000;
    uint64_t seed = 0;
    // seeded separates an explicit --seed 0 from no seed at all. Only in the second case does main
    // draw one.
    bool seeded = false;
    Model model{7, 2};
    // A value of 0 turns the daily reports off, because Run checks for a value above zero.
    long reportEvery = 250;
    bool verbose = false; // every call and its result on standard error
};

class Soak {
public:
    // random_ is seeded only from the seed, so a replay repeats receipts and faults only while
    // every Uniform call happens in the same order. Adding or moving a draw changes every later
    // receipt.
    explicit Soak(const Options &o) : options_(o), random_(o.seed) {}

    int Run();

private:
    // The printer, started afresh with its state when it went off the line.
    void StartPrinter(const State &state);
    // Documents are moved into journal_ and the emulator's journal is emptied. Each document is
    // therefore counted once, even across restarts.
    void CollectJournal();
    // What a shop assistant does about a failure: the printer switched on
    // again, paper loaded, a fault cleared. Not always at once.
    void Operator(bool now);

    Fault Arm(int items);
    Told OneReceipt(unsigned tag, Fault fault, int items);
    Told Resolve(int32_t endResult);
    bool DailyReportChecks();
    int Judge();

    // Every driver call goes through here, so the watchdog times it and --verbose prints its name
    // and result.
    template <typename F> int32_t Timed(const char *name, F &&call) {
        const int32_t r = watchdog_.Call(name, std::forward<F>(call));
        if (options_.verbose)
            std::fprintf(stderr, "  %s %d\n", name, r);
        return r;
    }
    // Both bounds are inclusive, so Uniform(0, 1) gives 0 or 1.
    int Uniform(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    Options options_;
    std::mt19937_64 random_;
    Watchdog watchdog_;
    // Each restart replaces this object. FaultControl is always fetched again through Faults()
    // rather than kept.
    std::unique_ptr<Emulator> printer_;
    std::vector<std::string> journal_; // documents of printers since restarted
    int restarts_ = 0;
    // This counts the Operator calls with now false that found the printer off. A restart happens
    // on the second such call.
    int patience_ = 0;

    struct Receipt {
        unsigned tag;
        Fault fault;
        Told told;
    };
    std::vector<Receipt> receipts_;
    // These maps are ordered by key, so the tables Judge prints come out sorted by fault or result
    // code.
    std::map<Fault, long> faults_;
    std::map<int32_t, long> endResults_;
    std::map<int32_t, long> cancelResults_;
    long reinitialisations_ = 0;
    long reportMismatches_ = 0;
    // The next daily report counts journal documents from this index on.
    std::size_t reportedDocs_ = 0; // journal documents up to the last daily report
};

// The new emulator takes the given state. When it signals a line error, a framing error is
// injected into the driver library's link.
void Soak::StartPrinter(const State &state) {
    printer_ = std::make_unique<Emulator>(state);
    printer_->Bind(kPort);
    printer_->SetDataTimeout(1000);
    printer_->OnLineError(
        [] { kolta::driver::Library().link.InjectLineError(kolta::serial::CE_FRAME); });
}

void Soak::CollectJournal() {
    for (const std::string &doc : printer_->Journal().Documents())
        journal_.push_back(doc);
    printer_->Journal().Clear();
}

// When the printer is off, a call with now false does nothing the first time, and returns because
// the printer is not serving. The second such call restarts it. The snapshot is taken before the
// reset, so the new emulator keeps the old fiscal state, and the journal is collected before the
// old one is destroyed. Half of all restarts also arm the receipt to be cancelled. A serving
// printer then has any printer failure cleared and paper loaded.
void Soak::Operator(bool now) {
    if (!printer_->Serving() && (now || ++patience_ >= 2)) {
        patience_ = 0;
        State state = printer_->Snapshot();
        CollectJournal();
        printer_.reset();
        StartPrinter(state);
        ++restarts_;
        // A printer switched off and on mid-receipt may have given the receipt up.
        if (Uniform(0, 1) == 0)
            printer_->Faults().CancelReceipt();
    }
    if (!printer_->Serving())
        return;
    const State s = printer_->Snapshot();
    if (s.printerFailure)
        printer_->Faults().PrinterFailure(false);
    if (!s.paper)
        printer_->LoadPaper();
}

// at is drawn even for faults that ignore it. Command-level faults are delayed by 0 to 40
// commands, so they can strike anywhere from ReceiptBegin to the printout. Paper-out faults
// instead pick an item from 1 to items, or a moment 1 to 3 of the next print job.
Fault Soak::Arm(int items) {
    const auto fault = static_cast<Fault>(Uniform(0, static_cast<int>(Fault::Count) - 1));
    FaultControl f = printer_->Faults();
    const int at = Uniform(0, kReceiptCommands);
    switch (fault) {
    case Fault::None: break;
    case Fault::Nak: f.DelayNextCommandFaults(at), f.NakNext(Uniform(1, 2)); break;
    case Fault::Silence: f.DelayNextCommandFaults(at), f.SilentNext(); break;
    case Fault::CutAnswer:
        f.DelayNextCommandFaults(at), f.CutNextAnswer(static_cast<std::size_t>(Uniform(0, 2)));
        break;
    case Fault::WrongByte: f.DelayNextCommandFaults(at), f.WrongFirstByteNext(0x33); break;
    case Fault::StrayAck: f.DelayNextCommandFaults(at), f.WrongFirstByteNext(6); break;
    case Fault::HangUp: f.DelayNextCommandFaults(at), f.HangUpAtNextCommand(); break;
    case Fault::LineError: f.DelayNextCommandFaults(at), f.LineErrorAtNextCommand(); break;
    case Fault::PaperOutAtItem: f.PaperOutAtItem(Uniform(1, items)); break;
    case Fault::PaperOutInPrint: f.PaperOutDuringNextJob(Uniform(1, 3)); break;
    case Fault::PrinterFailure: f.DelayNextCommandFaults(at), f.PrinterFailureAtNextCommand(); break;
    case Fault::PrinterCancels: f.DelayNextCommandFaults(at), f.CancelReceiptAtNextCommand(); break;
    case Fault::CloseRefused: f.NakNextClose(); break;
    case Fault::Count: break;
    }
    return fault;
}

// The documented recovery after a ReceiptEnd other than 0 (or an item that
// failed): ReceiptCancel until it tells.
Told Soak::Resolve(int32_t endResult) {
    // There are at most 12 ReceiptCancel calls. An answer of 0 means the receipt was cancelled and
    // 201 means it was already recorded. Any other answer has the operator step in:
    // Operator(false) on the first attempt, so a printer that is off waits one more try, and at
    // once after that. Unresolved counts as a disagreement in Judge.
    for (int attempt = 0; attempt < 12; ++attempt) {
        // Some programs reconnect first; the outcome must survive that.
        if (attempt == 1 && Uniform(0, 9) == 0) {
            ++reinitialisations_;
            Timed("CommunicationInit", [] { return CommunicationInit(kPort, 9600, kTimeoutSec); });
        }
        const int32_t c = Timed("ReceiptCancel", [] { return ReceiptCancel(); });
        ++cancelResults_[c];
        if (c == kOk)
            return Told::NotRecorded;
        if (c == kReceiptNotOpen) {
            // endResult can also be the result of a failed item. A recorded receipt stopped for
            // paper may still be owed part of its printout, so PrintResume is tried up to 6 times,
            // with the operator acting before each try.
            if (endResult == kNoPaper || endResult == kPrintStopped) {
                Operator(true);
                for (int i = 0; i < 5 && Timed("PrintResume", [] { return PrintResume(); }) != kOk;
                     ++i)
                    Operator(true);
            }
            return Told::Recorded;
        }
        Operator(attempt > 0);
    }
    return Told::Unresolved;
}

Told Soak::OneReceipt(unsigned tag, Fault fault, int items) {
    (void)fault;
    int32_t r = -1;
    // ReceiptBegin gets up to 6 tries. The first failure waits for the operator's patience, and
    // later ones restart at once.
    for (int attempt = 0; attempt < 6 && r != kOk; ++attempt) {
        r = Timed("ReceiptBegin", [] { return ReceiptBegin(); });
        if (r != kOk)
            Operator(attempt > 0);
    }
    if (r != kOk)
        return Told::NotBegun;

    bool failed = false;
    for (int i = 1; i <= items && !failed; ++i) {
        char name[40];
        // Judge finds each receipt in the journal by exactly this form, "S", six digits, " poz ".
        // Changing it breaks the matching. The tag is below 1000000, so %06u always gives six
        // digits.
        std::snprintf(name, sizeof name, "S%06u poz %d", tag, i);
        uint32_t wartosc = 0;
        // stawka is drawn from 1 to 2, cena from 100 to 5000 and ilosc from 1 to 3. wartosc
        // receives a value back from the driver and is not read afterwards.
        const int32_t stawka = Uniform(1, 2);
        const uint32_t cena = static_cast<uint32_t>(Uniform(100, 5000));
        const uint32_t ilosc = static_cast<uint32_t>(Uniform(1, 3));
        const auto wersja = static_cast<int32_t>(options_.model.version);
        r = Timed("ReceiptItem", [&] {
            return pReceiptItem(1, name, stawka, 0, ilosc, 0, "szt", cena, &wartosc, wersja);
        });
        failed = r != kOk;
    }
    const uint8_t type = options_.model.type;
    // Only these types get PackageItem and PrintSubtotal, each with a 1-in-4 chance and each only
    // while no earlier step failed.
    const bool extras = type == 3 || type == 7 || type == 8 || type == 9;
    if (!failed && extras && Uniform(0, 3) == 0) {
        r = Timed("PackageItem", [] { return PackageItem(0, 12, 1, 50); });
        failed = r != kOk;
    }
    if (!failed && extras && Uniform(0, 3) == 0) {
        r = Timed("PrintSubtotal", [] { return PrintSubtotal(); });
        failed = r != kOk;
    }
    // r holds the result of the failing call, so Resolve can see a paper-out or print stop from an
    // item as well.
    if (failed) {
        Operator(false);
        return Resolve(r);
    }

    // These two calls do not go through Timed, so the watchdog does not time them and --verbose
    // does not show them.
    pFillPayment(1, "Gotowka", 100000, 0);
    int32_t wolne = 0;
    char line[40];
    std::snprintf(line, sizeof line, "Paragon S%06u", tag);
    pFillLines(0, line, &wolne);
    const int32_t rabat = Uniform(0, 3) == 0 ? 5 : 0;
    r = Timed("ReceiptEnd", [&] { return ReceiptEnd(rabat); });
    // Judge counts the entries under 0 as the receipts the driver said were printed.
    ++endResults_[r];
    if (r == kOk)
        return Told::Recorded;
    Operator(false);
    return Resolve(r);
}

// The daily report counts what the journal shows since the last one.
bool Soak::DailyReportChecks() {
    // Armed faults are cleared and the printer is brought up first, so the report itself runs
    // without a fault. A failed report leaves reportedDocs_ unchanged, so the next report counts
    // over the longer span.
    printer_->Faults().Clear();
    Operator(true);
    if (Timed("DailyReport", [] { return DailyReport(1); }) != kOk)
        return false;
    CollectJournal();
    long fiscal = 0, cancelled = 0;
    // The stop at size minus 1 leaves out the last document, which is this report itself.
    for (std::size_t i = reportedDocs_; i + 1 < journal_.size(); ++i) {
        fiscal += journal_[i].find(kolta::emu::texts::kReceiptNumber) != std::string::npos;
        cancelled += journal_[i].find(kolta::emu::texts::kCancelledTitle) != std::string::npos;
    }
    reportedDocs_ = journal_.size();
    const std::string &report = journal_.back();
    // The number is taken from the end of the labelled line. For a line "PARAGONY ANULOWANE 3\n",
    // the last non-digit before the newline is the space, and strtol reads 3. A missing label
    // gives -1, which never equals a count, so it shows as a mismatch.
    auto row = [&](const char *label) {
        const auto at = report.find(label);
        if (at == std::string::npos)
            return -1L;
        const auto end = report.find('\n', at);
        const auto digits = report.find_last_not_of("0123456789", end - 1);
        return std::strtol(report.c_str() + digits + 1, nullptr, 10);
    };
    // These labels must match the emulator's report text byte for byte, including the accented
    // letter.
    const long reportedFiscal = row("LICZBA PARAGONÓW");
    const long reportedCancelled = row("PARAGONY ANULOWANE");
    if (reportedFiscal != fiscal || reportedCancelled != cancelled) {
        std::fprintf(stderr,
                     "kolta-soak: the daily report counts %ld receipts and %ld cancelled, the "
                     "journal shows %ld and %ld\n",
                     reportedFiscal, reportedCancelled, fiscal, cancelled);
        ++reportMismatches_;
    }
    return true;
}

// A document counts as fiscal when it contains the receipt-number text. Each document is credited
// to one tag only, taken from the first item name that parses, so a receipt of three items printed
// once counts once.
int Soak::Judge() {
    CollectJournal();
    // Fiscal and cancelled documents per receipt, by the tag in its item names.
    std::map<unsigned, int> fiscal, cancelled;
    for (const std::string &doc : journal_) {
        const bool isFiscal = doc.find(kolta::emu::texts::kReceiptNumber) != std::string::npos;
        const bool isCancelled = doc.find(kolta::emu::texts::kCancelledTitle) != std::string::npos;
        // Item names are "S<six digits> poz <n>".
        for (std::size_t at = doc.find(" poz "); at != std::string::npos;
             at = doc.find(" poz ", at + 1)) {
            unsigned tag = 0;
            // For "S000042 poz 1", " poz " sits at index 7, doc[0] is 'S', and %6u reads 000042 as
            // tag 42. The at >= 7 test keeps the index from reaching before the start of the
            // document.
            if (at >= 7 && doc[at - 7] == 'S' &&
                std::sscanf(doc.c_str() + at - 6, "%6u", &tag) == 1) {
                if (isFiscal)
                    ++fiscal[tag];
                if (isCancelled)
                    ++cancelled[tag];
                break;
            }
        }
    }
    long toldRecorded = 0, toldZero = 0, toldLater = 0, notRecorded = 0, notBegun = 0,
         unresolved = 0, inJournal = 0, twice = 0, missing = 0, printedAnyway = 0;
    for (const Receipt &r : receipts_) {
        const int printed = fiscal.count(r.tag) ? fiscal[r.tag] : 0;
        inJournal += printed > 0;
        twice += printed > 1;
        // Printed more than once never agrees. Recorded needs exactly one fiscal document, while
        // NotRecorded and NotBegun need none.
        bool agrees = printed <= 1;
        switch (r.told) {
        case Told::Recorded:
            ++toldRecorded;
            missing += printed == 0;
            agrees = agrees && printed == 1;
            break;
        case Told::NotRecorded:
            ++notRecorded;
            printedAnyway += printed > 0;
            agrees = agrees && printed == 0;
            break;
        case Told::NotBegun:
            ++notBegun;
            printedAnyway += printed > 0;
            agrees = agrees && printed == 0;
            break;
        case Told::Unresolved:
            ++unresolved;
            agrees = false;
            break;
        }
        if (!agrees)
            std::fprintf(stderr, "kolta-soak: receipt %u (%s) told %s, printed %d times\n", r.tag,
                         FaultName(r.fault), ToldName(r.told), printed);
    }
    // Recorded receipts not told by ReceiptEnd 0 were told by a ReceiptCancel of 201. For example,
    // 100 told recorded with 90 ReceiptEnd zeros gives 10 told later.
    toldZero = endResults_.count(kOk) ? endResults_[kOk] : 0;
    toldLater = toldRecorded - toldZero;

    // Any item here makes the run fail with exit code 1.
    const long bad = twice + missing + printedAnyway + unresolved + watchdog_.Slow() +
                     reportMismatches_;
    std::printf("\n| | receipts |\n|---|---|\n");
    std::printf("| tried | %zu |\n", receipts_.size());
    std::printf("| the driver said printed (ReceiptEnd 0) | %ld |\n", toldZero);
    std::printf("| recorded, told by ReceiptCancel 201 | %ld |\n", toldLater);
    std::printf("| not recorded, told by ReceiptCancel 0 | %ld |\n", notRecorded);
    std::printf("| never begun | %ld |\n", notBegun);
    std::printf("| in the journal as fiscal receipts | %ld |\n", inJournal);
    std::printf("| printed twice | %ld |\n", twice);
    std::printf("| told recorded, not in the journal | %ld |\n", missing);
    std::printf("| told not recorded, in the journal | %ld |\n", printedAnyway);
    std::printf("| outcome never told | %ld |\n", unresolved);
    std::printf("| calls over %lld s | %d |\n", static_cast<long long>(kCallLimit.count()),
                watchdog_.Slow());
    std::printf("| daily reports disagreeing with the journal | %ld |\n", reportMismatches_);

    std::printf("\n| fault armed | receipts |\n|---|---|\n");
    for (const auto &[fault, n] : faults_)
        std::printf("| %s | %ld |\n", FaultName(fault), n);
    std::printf("\n| ReceiptEnd | times |\n|---|---|\n");
    for (const auto &[code, n] : endResults_)
        std::printf("| %d | %ld |\n", code, n);
    std::printf("\n| ReceiptCancel | times |\n|---|---|\n");
    for (const auto &[code, n] : cancelResults_)
        std::printf("| %d | %ld |\n", code, n);
    std::printf("\nprinter restarts %d, reconnections by the program %ld, longest call %.2f s\n",
                restarts_, reinitialisations_, watchdog_.LongestSeconds());
    if (bad != 0) {
        // The replay line gives the receipt count and seed. --type, --version and --report-every
        // also shape the run.
        std::printf("kolta-soak: FAILED (replay: kolta-soak %zu --seed %" PRIu64 ")\n",
                    receipts_.size(), options_.seed);
        return 1;
    }
    std::printf("kolta-soak: every receipt agrees with the journal\n");
    return 0;
}

// Each receipt in turn draws its item count, arms a fault, runs, clears any armed fault that did
// not strike, and has the operator restore the printer. Every reportEvery receipts a daily report
// is checked, and every 1000 receipts progress goes to standard error.
int Soak::Run() {
    std::printf("kolta-soak: %ld receipts, seed %" PRIu64 ", %s (type %d, version %u)\n",
                options_.receipts, options_.seed,
                std::string(kolta::emu::ModelName(options_.model.type)).c_str(),
                options_.model.type, options_.model.version);
    std::fflush(stdout);
    State initial = State::For(options_.model);
    initial.printPolls = 2;
    StartPrinter(initial);
    // Run uses the same port, speed and timeout as the reconnection in Resolve.
    if (int32_t r = CommunicationInit(kPort, 9600, kTimeoutSec); r != kOk) {
        std::fprintf(stderr, "kolta-soak: CommunicationInit gives %d\n", r);
        return 1;
    }
    const auto start = Clock::now();
    for (long n = 1; n <= options_.receipts; ++n) {
        // The tag wraps to fit the six digits of the item names, so receipt 1234567 gets tag
        // 234567.
        const unsigned tag = static_cast<unsigned>(n % 1000000);
        const int items = Uniform(1, 3);
        const Fault fault = Arm(items);
        ++faults_[fault];
        if (options_.verbose)
            std::fprintf(stderr, "receipt %ld: %s\n", n, FaultName(fault));
        receipts_.push_back({tag, fault, OneReceipt(tag, fault, items)});
        // What was armed and did not strike is not left for the next receipt.
        if (printer_->Serving())
            printer_->Faults().Clear();
        Operator(true);
        if (options_.reportEvery > 0 && n % options_.reportEvery == 0)
            DailyReportChecks();
        if (n % 1000 == 0) {
            std::fprintf(stderr, "kolta-soak: %ld receipts, %.0f s\n", n,
                         std::chrono::duration<double>(Clock::now() - start).count());
        }
    }
    // The port is closed before Judge, so the last documents reach the journal Judge collects.
    ClosePort();
    const int verdict = Judge();
    std::printf("%.0f s\n", std::chrono::duration<double>(Clock::now() - start).count());
    return verdict;
}

// value parses with strtoull, so text that is not a number gives 0. A bare number sets the receipt
// count, and a count of 0 fails the final check.
bool ParseArgs(int argc, char **argv, Options &o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](auto &out) {
            if (i + 1 >= argc)
                return false;
            out = std::strtoull(argv[++i], nullptr, 10);
            return true;
        };
        uint64_t v = 0;
        if (a == "--seed") {
            if (!value(o.seed))
                return false;
            o.seeded = true;
        } else if (a == "--type") {
            if (!value(v) || v > 12)
                return false;
            o.model.type = static_cast<uint8_t>(v);
        } else if (a == "--version") {
            if (!value(v))
                return false;
            o.model.version = static_cast<uint32_t>(v);
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--report-every") {
            if (!value(v))
                return false;
            o.reportEvery = static_cast<long>(v);
        } else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) {
            o.receipts = std::strtol(a.c_str(), nullptr, 10);
        } else {
            return false;
        }
    }
    return o.receipts > 0;
}

} // namespace

// A bad command line exits with 2. Otherwise the exit code is Run's verdict. A drawn seed is
// printed in Run's first line so the run can be replayed.
int main(int argc, char **argv) {
    Options options;
    if (!ParseArgs(argc, argv, options)) {
        std::fprintf(stderr, "usage: kolta-soak [N] [--seed S] [--type T] [--version V] "
                             "[--report-every K] [--verbose]\n");
        return 2;
    }
    if (!options.seeded)
        options.seed = std::random_device{}();
    Soak soak(options);
    return soak.Run();
}
