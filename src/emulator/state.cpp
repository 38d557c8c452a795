/*
 * Builds the printer's status bytes and status block from State, runs the simulated print job, and
 * converts tax rate tables between State::rates and three wire formats. The job works as a small
 * state machine. StartJob enters Printing or PaperOut, AdvanceJob counts polls down and may drop
 * to PaperOut, LoadPaper turns PaperOut into Stopped, and ResumeJob turns Stopped into Printing or
 * Idle. The status functions read the phase through JobActive and Stands, so their bits follow the
 * job as it advances. Rates are held in hundredths of a percent, with kRateUnused and kRateExempt
 * as marker values.
 */
#include "state.h"

#include <algorithm>

#include "codepage.h"
#include "texts.h"

namespace kolta::emu {

namespace {

// Gives bit n or 0, so each status byte is an OR of one Bit per flag.
constexpr uint8_t Bit(int n, bool on) {
    return on ? static_cast<uint8_t>(1u << n) : 0;
}

// Stopped is the phase after paper is loaded and before ResumeJob, so the printer still counts as
// standing.
bool Stands(const State &s) {
    return s.job.phase == PrintJob::Phase::PaperOut || s.job.phase == PrintJob::Phase::Stopped;
}

} // namespace

// Only model and tftDisplay are set; every other field keeps its default.
State State::For(Model model) {
    State s;
    s.model = model;
    s.tftDisplay = HasTft(model);
    return s;
}

uint8_t StatusModule(const State &s) {
    // The low nibble of moduleSoftware becomes the high nibble: software 0x13 with fiscal set
    // gives 0x30 | 0x08 = 0x38.
    return static_cast<uint8_t>(Bit(0, s.manufacturerData) | Bit(1, s.userData) |
                                Bit(2, s.readOnly) | Bit(3, s.fiscal) |
                                ((s.moduleSoftware & 0x0F) << 4));
}

uint8_t StatusController(const State &s) {
    // Bit 1 needs an active job as well, so documentFlag alone does not set it.
    return Bit(1, s.documentFlag && JobActive(s)) | Bit(3, s.dailyReportDue) |
           Bit(4, s.cmosErased) | Bit(6, !s.customerDisplay) | Bit(7, !s.controllerLink);
}

uint8_t StatusPrinter(const State &s) {
    // Bit 7: without the controller link the printer's state is unknown.
    return Bit(0, JobActive(s)) | Bit(1, !s.paper) | Bit(2, s.printerFailure) |
           Bit(3, s.lowBattery) | Bit(4, s.receiptCancelled) | Bit(6, Stands(s)) |
           Bit(7, !s.controllerLink);
}

uint8_t StatusJumpers(const State &s) {
    // Bit 3 set: drawer closed (or none connected).
    return Bit(3, !s.drawerOpen) | Bit(6, s.serviceJumper);
}

uint8_t Status95(const State &s) {
    return Bit(2, !s.paper);
}

uint8_t Status243(const State &s) {
    return Bit(1, s.lowBattery) | Bit(2, s.tftDisplay);
}

uint8_t Status93(const State &) {
    return 0;
} // the price buffer is empty

std::string PrintPattern(const State &s) {
    // Three characters: the document bit, job active, and standing. A stopped job with
    // documentFlag set gives "111", and a printing one gives "110".
    const uint8_t s148 = StatusController(s);
    const uint8_t s149 = StatusPrinter(s);
    std::string p;
    p += (s148 & 0x02) ? '1' : '0';
    p += (s149 & 0x01) ? '1' : '0';
    p += (s149 & 0x40) ? '1' : '0';
    return p;
}

std::time_t PrinterTime(const State &s) {
    // Read anew on each call: the host's current time plus clockOffset.
    return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + s.clockOffset);
}

bool JobActive(const State &s) {
    return s.job.phase != PrintJob::Phase::Idle;
}

void StartJob(State &s, int polls, int paperOutAfter) {
    PrintJob &job = s.job;
    // Negative poll counts count as 0.
    polls = std::max(polls, 0);
    if (JobActive(s)) {
        // The new document queues behind the one under way.
        job.remaining += polls;
        // A queued document ignores paperOutAfter.
        return;
    }
    job.remaining = polls;
    job.paperOutIn = -1;
    // With paper in and paperOutAfter negative, no paper-out is planned. Otherwise at least
    // paperOutAfter + 1 polls remain, so work is left when the paper runs out: polls 2 and
    // paperOutAfter 5 give remaining 6 and paperOutIn 5.
    if (paperOutAfter >= 0 || !s.paper) {
        // Something is left to print once the paper is back.
        job.remaining = std::max(job.remaining, std::max(paperOutAfter, 0) + 1);
        // A paper-out at 0, or no paper now, stops the job at once and clears paper.
        if (paperOutAfter <= 0 || !s.paper) {
            s.paper = false;
            job.phase = PrintJob::Phase::PaperOut;
            return;
        }
        job.paperOutIn = paperOutAfter;
    }
    // With 0 polls and no paper-out, the job stays Idle.
    job.phase = job.remaining > 0 ? PrintJob::Phase::Printing : PrintJob::Phase::Idle;
}

void AdvanceJob(State &s) {
    PrintJob &job = s.job;
    if (job.phase != PrintJob::Phase::Printing)
        return;
    // Each call is one poll. Starting from remaining 6 and paperOutIn 5, the fifth poll leaves
    // remaining 1 and switches to PaperOut. After LoadPaper and ResumeJob, one more poll ends the
    // job.
    --job.remaining;
    if (job.paperOutIn > 0 && --job.paperOutIn == 0) {
        job.paperOutIn = -1;
        job.remaining = std::max(job.remaining, 1);
        job.phase = PrintJob::Phase::PaperOut;
        s.paper = false;
        return;
    }
    if (job.remaining <= 0)
        job.phase = PrintJob::Phase::Idle;
}

void LoadPaper(State &s) {
    s.paper = true;
    // Loading paper does not restart printing; the job waits in Stopped for ResumeJob.
    if (s.job.phase == PrintJob::Phase::PaperOut)
        s.job.phase = PrintJob::Phase::Stopped;
}

void RunOutOfPaper(State &s) {
    s.paper = false;
    // Only a printing job is interrupted. It drops any planned paper-out and keeps at least one
    // poll for after the resume.
    if (s.job.phase == PrintJob::Phase::Printing) {
        s.job.phase = PrintJob::Phase::PaperOut;
        s.job.paperOutIn = -1;
        s.job.remaining = std::max(s.job.remaining, 1);
    }
}

bool ResumeJob(State &s) {
    // Returns false only while paper is out. Phases other than Stopped are left as they are, yet
    // the call still returns true.
    if (!s.paper)
        return false;
    if (s.job.phase == PrintJob::Phase::Stopped)
        s.job.phase = s.job.remaining > 0 ? PrintJob::Phase::Printing : PrintJob::Phase::Idle;
    return true;
}

Bytes EncodeRates(const State &s, RateFormat format) {
    Bytes out;
    const int count = RateCount(format);
    for (int i = 0; i < count; ++i) {
        const uint32_t v = s.rates[static_cast<std::size_t>(i)];
        switch (format) {
        case RateFormat::Seven: {
            // Big-endian word: 2300 goes out as 0x08 0xFC, exempt as 0x4000, unused as 0x8000, and
            // anything above 9999 as 9999.
            uint16_t w = v == kRateUnused   ? 0x8000
                         : v == kRateExempt ? 0x4000
                                            : static_cast<uint16_t>(std::min<uint32_t>(v, 9999));
            out.push_back(static_cast<uint8_t>(w >> 8));
            out.push_back(static_cast<uint8_t>(w & 0xFF));
            break;
        }
        case RateFormat::Six: {
            // The exempt value travels as itself in this format.
            uint16_t w =
                v == kRateUnused ? 0xFF00 : static_cast<uint16_t>(std::min<uint32_t>(v, 0xFEFF));
            out.push_back(static_cast<uint8_t>(w >> 8));
            out.push_back(static_cast<uint8_t>(w & 0xFF));
            break;
        }
        case RateFormat::Four:
            // Whole percent, truncated: 2300 gives 23 and 850 gives 8. Exempt 10000 gives 100,
            // which DecodeRates reads back as 10000.
            out.push_back(
                v == kRateUnused ? 255 : static_cast<uint8_t>(std::min<uint32_t>(v / 100, 254)));
            break;
        }
    }
    return out;
}

std::optional<std::vector<uint32_t>> DecodeRates(const Bytes &data, RateFormat format) {
    // A wrong length, or any entry out of range, rejects the whole table with no partial result.
    if (data.size() != RateTableSize(format))
        return std::nullopt;
    std::vector<uint32_t> rates;
    for (int i = 0; i < RateCount(format); ++i) {
        const auto at = static_cast<std::size_t>(i);
        uint32_t v = 0;
        switch (format) {
        case RateFormat::Seven: {
            const unsigned w = data[2 * at] * 256u + data[2 * at + 1];
            // Any word with the top bit set reads as unused, not just 0x8000. Words above
            // kRateExempt other than 0x4000 and below 0x8000 reject the table.
            if (w >= 0x8000)
                v = kRateUnused;
            else if (w == 0x4000)
                v = kRateExempt;
            else if (w <= kRateExempt)
                v = w; // 10000 itself reads as exempt too
            else
                return std::nullopt;
            break;
        }
        case RateFormat::Six: {
            const unsigned w = data[2 * at] * 256u + data[2 * at + 1];
            // Every word from 0xFF00 up reads as unused.
            if (w >= 0xFF00)
                v = kRateUnused;
            else if (w <= kRateExempt)
                v = w;
            else
                return std::nullopt;
            break;
        }
        case RateFormat::Four:
            // Whole percent; 100 is the exempt value as the driver sends it.
            if (data[at] == 255)
                v = kRateUnused;
            else if (data[at] <= 100)
                v = data[at] * 100u;
            else
                return std::nullopt;
            break;
        }
        rates.push_back(v);
    }
    return rates;
}

bool RatesDefined(const State &s) {
    // Only the letters the model's format carries are looked at; later entries are ignored.
    const auto count = static_cast<std::size_t>(RateCount(RateFormatOf(s.model.type)));
    return std::any_of(s.rates.begin(), s.rates.begin() + static_cast<std::ptrdiff_t>(count),
                       [](uint32_t v) { return v != kRateUnused; });
}

std::optional<uint32_t> RateOf(const State &s, std::size_t letter) {
    const auto count = static_cast<std::size_t>(RateCount(RateFormatOf(s.model.type)));
    // Letters beyond the format's count give none, except the last letter, which is always exempt.
    if (letter < count)
        return s.rates[letter] == kRateUnused ? std::nullopt : std::optional(s.rates[letter]);
    if (letter == kLetters - 1)
        return kRateExempt;
    return std::nullopt;
}

Bytes SdStatePayload(const State &s) {
    // Bytes 5 and 6 carry the state number as two decimal digits.
    const int n = s.sdState % 100;
    std::string text = "LeS: ";
    // Only the last two digits show: state 7 gives "LeS: 07" and 123 gives "LeS: 23".
    text += static_cast<char>('0' + n / 10);
    text += static_cast<char>('0' + n % 10);
    return Bytes(text.begin(), text.end());
}

Bytes StatusBlock(const State &s) {
    // Bytes not set below stay 0.
    Bytes b(kStatusBlockSize, 0);
    // Every sdState except 1 counts as a card. That sets byte 16 bit 0, and byte 12 bit 7 in
    // fiscal mode.
    const bool sdCard = s.sdState != 1;
    // Byte 0: memory, clock, display and power.
    b[0] = Bit(0, s.cmosErased) | Bit(1, s.cmosErased) | Bit(3, !s.customerDisplay) |
           Bit(6, s.lowBattery);
    // Byte 1: RAM and clock health, the jumpers.
    b[1] = Bit(3, s.serviceJumper);
    // Byte 2: the fiscal memory's contents.
    b[2] = Bit(0, s.readOnly) | Bit(1, !s.readOnly) | Bit(2, s.manufacturerData) |
           Bit(3, s.manufacturerData) | Bit(4, s.manufacturerData) | Bit(5, s.fiscal) |
           Bit(6, !s.manufacturerData);
    // Byte 3: the fiscal memory's format.
    b[3] = Bit(5, s.manufacturerData) | Bit(6, !s.fiscal) | Bit(7, !s.readOnly);
    // Byte 6: the print mechanism's link to the fiscal module.
    b[6] = Bit(5, !s.controllerLink) | Bit(7, !s.controllerLink);
    // Byte 7: paper; a printer failure shows as a jammed mechanism.
    b[7] = Bit(0, !s.paper) | Bit(7, s.printerFailure);
    b[9] = Bit(5, s.fiscal);
    // Byte 10: the ClearRAM jumper and the end of the start-up procedure.
    b[10] = Bit(5, s.clearRamJumper) | Bit(7, true);
    // Byte 11: the fiscal day is open once a receipt has been issued.
    b[11] = Bit(0, s.receiptNumber > 0);
    b[12] = Bit(7, s.fiscal && sdCard);
    // Repeats the user data flag of StatusModule and the RatesDefined check.
    b[13] = Bit(0, s.userData) | Bit(7, RatesDefined(s));
    b[16] = Bit(0, sdCard);
    b[17] = Bit(0, s.clearAllJumper);
    return b;
}

Bytes RefusalBlock(const State &s) {
    // With no refusal recorded, the fixed kNoRefusal text is sent. Either text goes out in code
    // page 852.
    return Utf8ToCp852(s.lastRefusal.empty() ? texts::kNoRefusal : std::string_view(s.lastRefusal));
}

} // namespace kolta::emu
