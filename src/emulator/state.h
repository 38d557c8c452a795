// The inner state of the emulated printer and everything derived from it: the
// status bytes, the print job, the rate table on the wire, the receipt under
// way with the day's totals, and the status blocks.
//
// The printer keeps one set of status bytes and reports it under two sets of
// command numbers: the one-byte status commands 155, 148, 149 and 150 answer
// the same bytes as the acknowledged commands 91, 84, 85 and 86.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "model.h"
#include "receipt.h"
#include "reports_clock.h"
#include "service_state.h"

namespace kolta::emu {

// Tax-rate values as the driver's callers see them (hundredths of a percent).
inline constexpr uint32_t kRateExempt = 10000;
inline constexpr uint32_t kRateUnused = 25500;

// A document on its way through the print mechanism. Each answered poll of the
// printing status (149 or 85) moves it on by one step.
struct PrintJob {
    enum class Phase {
        Idle,     // nothing to print
        Printing, // pattern 010 (110 with the document flag)
        PaperOut, // the paper ran out: status 149 bit 1 until paper is loaded
        Stopped,  // paper loaded, waiting for the resume command 42: pattern 011 (111)
    };
    Phase phase = Phase::Idle;
    int remaining = 0;   // polls still to print
    int paperOutIn = -1; // polls until the paper runs out; -1 never
};

struct State {
    Model model;

    // Fiscal module (status 155 / 91).
    bool manufacturerData = true;
    bool userData = true;
    bool fiscal = true; // false: training mode
    bool readOnly = false;
    uint8_t moduleSoftware = 1; // high nibble of status 91

    // Controller (status 148 / 84).
    bool dailyReportDue = false;
    bool cmosErased = false;
    bool customerDisplay = true;
    bool controllerLink = true;

    // Print mechanism (status 149 / 85).
    bool paper = true;
    bool printerFailure = false;
    bool lowBattery = false;
    bool receiptCancelled = false;
    uint8_t cancelReason = 0; // status 80: the character code of the last cancellation's reason

    // Jumpers and drawer (status 150 / 86, block 102).
    bool serviceJumper = false;
    bool clearRamJumper = false;
    bool clearAllJumper = false;
    bool drawerOpen = false;

    bool tftDisplay = false; // status 243 bit 2
    uint8_t lockBits = 0;    // status 96: why the device is locked (0: not locked)
    uint8_t status94 = 0;
    uint8_t status144 = 0;
    uint8_t status159 = 0;

    // Receipts issued since the last daily report (commands 102 and 247); the
    // last one's number on its printout.
    uint16_t receiptNumber = 0;
    // The receipt under way (command 0x21 to its close or cancel).
    Receipt receipt;
    // Sales per rate letter since the last daily report, after discounts (command 0xDA).
    LetterTotals totals{};
    // Answer of command 245: 7 = change to the euro due (SARO), 13 = cache memory
    // full, 14 = sales blocked (SARO E family).
    uint8_t fiscalRule = 0;
    // SD-card state number of the SARO E family (block 101); 7: waiting for data.
    uint8_t sdState = 7;
    // The data byte of the last SD-card printout start (command 0x5B with its
    // byte); none before the first.
    std::optional<uint8_t> sdPrintoutStart;

    // Rates A..G in the callers' values; a model keeps as many as its format holds.
    std::array<uint32_t, 7> rates = {2300, 800, 500, 0, kRateUnused, kRateUnused, kRateExempt};

    // The user data: the shop's name, address and tax number, UTF-8, printed
    // at the head of every document.
    std::vector<std::string> header = {"SKLEP SPOŻYWCZY \"POD LIPĄ\"", "ul. Długa 1", "90-001 Łódź",
                                       "NIP 725-000-00-00"};
    // The printer's clock less the machine's.
    std::chrono::seconds clockOffset{0};

    // How many polls of the printing status a document takes.
    int printPolls = 3;
    // Status 148 bit 1 (a document waits in memory) while a job is under way,
    // which makes the pattern 110 instead of 010.
    bool documentFlag = true;
    PrintJob job;

    // The printer's own words for its last refusal (block 111), UTF-8.
    std::string lastRefusal;

    // The fiscal memory, counters, identity, clock bookkeeping and settings.
    ReportsClock reportsClock;

    // What the service commands keep; the user data there prints as the header above.
    ServiceState service{header};

    // The state a freshly installed printer of this model starts in.
    static State For(Model model);
};

// Status bytes.
uint8_t StatusModule(const State &s);     // 155 and 91
uint8_t StatusController(const State &s); // 148 and 84
uint8_t StatusPrinter(const State &s);    // 149 and 85
uint8_t StatusJumpers(const State &s);    // 150 and 86
uint8_t Status95(const State &s);
uint8_t Status243(const State &s);
uint8_t Status93(const State &s);

// The print-progress pattern the driver builds from status 148 and 149 ("000" = done).
std::string PrintPattern(const State &s);

// The printer's clock.
std::time_t PrinterTime(const State &s);

// The print job.
bool JobActive(const State &s);
// Starts a document of `polls` polls (added to one under way); with
// paperOutAfter >= 0 the paper runs out after that many polls.
void StartJob(State &s, int polls, int paperOutAfter = -1);
// One poll of the printing status has been answered.
void AdvanceJob(State &s);
void LoadPaper(State &s);
// The paper runs out now; a document being printed stops.
void RunOutOfPaper(State &s);
// The resume command: false when there is no paper to go on with.
bool ResumeJob(State &s);

// The rate table as its read command answers it (data bytes after the ACK).
Bytes EncodeRates(const State &s, RateFormat format);
// The rates A.. that a write command's data bytes carry (RateTableSize of
// them), in the callers' values; none when a rate is no rate (100 % or more,
// or outside the format's markers). A 4-rate table keeps whole percent.
std::optional<std::vector<uint32_t>> DecodeRates(const Bytes &data, RateFormat format);
bool RatesDefined(const State &s);
// The rate an item of this letter (0..6) is booked at; none when the model
// has no such rate or it is not in use. Models whose table stops short of G
// sell exempt goods under G.
std::optional<uint32_t> RateOf(const State &s, std::size_t letter);

// Block payloads.
Bytes SdStatePayload(const State &s); // block 101 and the "LeS" frame
Bytes StatusBlock(const State &s);    // block 102
Bytes RefusalBlock(const State &s);   // block 111, code page 852

// Block 102 is longer than the 18 bytes the service tool reads; the rest is reserved.
inline constexpr std::size_t kStatusBlockSize = 64;

} // namespace kolta::emu
