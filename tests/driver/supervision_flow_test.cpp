// The driver's connection and print supervision against the printer emulator:
// whole flows, where the scripted tests check the exact bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "driver/connection.h"
#include "driver/receipts.h"
#include "driver/results.h"
#include "driver/supervision.h"
#include "emulator/emulator.h"

namespace kolta::driver {
namespace {

using emu::Emulator;
using emu::Model;
using emu::State;

// Fixture that gives each test one Driver; Connect opens it on emulator port 1 at 9600 baud, and
// tests that loop over models build their own Driver so no iteration inherits another's
// identification.
class FlowTest : public ::testing::Test {
protected:
    // ASSERT_EQ inside a void helper ends only this helper on failure; the calling test keeps
    // running. The failure message carries the link's last error text, which says why the open
    // went wrong.
    void Connect(Emulator &e) {
        ASSERT_EQ(CommunicationInit(d, e.Bind(1), 9600, 2), kOk) << d.link.LastCommErrorText();
    }
    // The driver that Connect opens; tests read DeviceType and the link from it afterwards.
    Driver d;
};

// Each row pairs a model type and version with the name DeviceName must give. Each pass opens at
// 19200 baud, checks the identification CommunicationInit stored in the driver, then ends the
// session.
TEST_F(FlowTest, InitialisationIdentifiesEveryModel) {
    const struct {
        uint8_t type;
        uint32_t version;
        const char *name;
    } models[] = {
        {0, 0, "QZ300A 5-stawkowa"},       {1, 0, "QZ300A 7-stawkowa"},
        {2, 0, "ORVIK I generacji"},       {3, 4, "ORVIK II generacji"},
        {4, 0, "QZ300B 5-st. (apteczna)"}, {5, 0, "QZ300B 7-st. (apteczna)"},
        {6, 6, "ORVIK F (apteczna)"},      {7, 1, "KOLTA SARO"},
        {8, 2, "KOLTA SARO F"},            {9, 0, "INNE URZ\xA5" "DZENIE"},
        {10, 2, "KOLTA SARO E"},           {11, 1, "KOLTA SARO EFV"},
        {12, 3, "KOLTA SARO F E"},
    };
    for (const auto &m : models) {
        // Cast to int so a uint8_t type prints as a number rather than as a character in the
        // failure trace.
        SCOPED_TRACE(int(m.type));
        Emulator e(Model{m.type, m.version});
        // A fresh Driver per model, so the type and version read from one emulator cannot stand in
        // for the next.
        Driver drv;
        ASSERT_EQ(CommunicationInit(drv, e.Bind(1), 19200, 2), kOk);
        EXPECT_EQ(drv.DeviceType, m.type);
        EXPECT_EQ(drv.DeviceVersion, m.version);
        std::string name;
        EXPECT_EQ(DeviceName(drv, name), kOk);
        EXPECT_EQ(name, m.name);
        EXPECT_EQ(CommunicationEnd(drv), kOk);
    }
}

// The emulator already has a job printing when the driver connects. After Connect returns, the job
// must be Idle, and at least three command 149 exchanges show that initialisation polled
// repeatedly until the print ended.
TEST_F(FlowTest, InitialisationWaitsForAPrintUnderWay) {
    Emulator e(Model{3, 4});
    e.StartPrintJob("WYDRUK W TOKU\n");
    Connect(e);
    EXPECT_EQ(e.Snapshot().job.phase, emu::PrintJob::Phase::Idle) << "waited until it was done";
    EXPECT_GE(e.CountOf(149), 3u);
}

// NakNext(1) makes the emulator refuse the next command; per the test name, that is command 35
// during initialisation. Identification still succeeds, and command 149 is never sent, so no print
// wait took place.
TEST_F(FlowTest, NakTo35SkipsThePrintWait) {
    Emulator e(Model{10, 2});
    e.Faults().NakNext(1);
    Connect(e);
    EXPECT_EQ(d.DeviceType, 10);
    EXPECT_EQ(e.CountOf(149), 0u) << "no print wait after a NAK";
}

// For type 7, wait mode follows a running print with command 149 alone and never sends 148, yet
// the job still ends. Check mode on the same model does send 148, so mode, not model, decides
// whether 148 is read.
TEST_F(FlowTest, SaroIsWatchedWithoutStatus148WhilePrinting) {
    Emulator e(Model{7, 1});
    Connect(e);
    // Clearing before the job starts makes the later counts hold only PrintControl's exchanges,
    // not those of initialisation.
    e.ClearCommands();
    e.StartPrintJob("RAPORT\n");
    EXPECT_EQ(PrintControl(d, kModeWait, d.DeviceType), kOk);
    EXPECT_EQ(e.CountOf(148), 0u);
    EXPECT_GT(e.CountOf(149), 3u);
    EXPECT_FALSE(emu::JobActive(e.Snapshot()));

    // The same model checked before a print does read 148.
    EXPECT_EQ(PrintControl(d, kModeCheck, d.DeviceType), kOk);
    EXPECT_GT(e.CountOf(148), 0u);
}

// The job stops for lack of paper, so wait mode returns kNoPaper, and check mode returns it again
// while paper is still missing. After LoadPaper, check mode resumes the stopped print: one command
// 42 is sent, the job ends and the journal holds the report text.
TEST_F(FlowTest, PaperOutGives109ThenResumeFinishesThePrint) {
    Emulator e(Model{10, 2});
    Connect(e);
    e.Faults().PaperOutDuringNextJob(1);
    e.StartPrintJob("RAPORT DOBOWY\n");
    EXPECT_EQ(PrintControl(d, kModeWait, d.DeviceType), kNoPaper);
    EXPECT_EQ(PrintControl(d, kModeCheck, d.DeviceType), kNoPaper) << "109 at once, still no paper";

    e.LoadPaper();
    // Cleared here so CountOf(42) counts only the resume that this check sends.
    e.ClearCommands();
    EXPECT_EQ(PrintControl(d, kModeCheck, d.DeviceType), kOk) << "the stopped print is resumed";
    EXPECT_EQ(e.CountOf(42), 1u);
    EXPECT_FALSE(emu::JobActive(e.Snapshot()));
    EXPECT_NE(e.Journal().Text().find("RAPORT DOBOWY"), std::string::npos);
}

// While paper is out, PrintResume returns kNoPaper and sends no command 42; after LoadPaper it
// sends exactly one and returns kOk.
TEST_F(FlowTest, PrintResumeRefusesWithoutPaper) {
    Emulator e(Model{8, 2});
    Connect(e);
    e.Faults().PaperOutDuringNextJob(1);
    e.StartPrintJob("X\n");
    EXPECT_EQ(PrintControl(d, kModeWait, d.DeviceType), kNoPaper);
    EXPECT_EQ(PrintResume(d), kNoPaper);
    EXPECT_EQ(e.CountOf(42), 0u);
    e.LoadPaper();
    EXPECT_EQ(PrintResume(d), kOk);
    EXPECT_EQ(e.CountOf(42), 1u);
}

// Each case changes the emulator state after a healthy initialisation and names the code
// ReceiptConditions must return. The second case sets three faults at once and expects
// kNoManufacturerData, so that check is ranked before CMOS erased and no paper.
TEST_F(FlowTest, ReceiptConditionsFollowThePrintersState) {
    const struct {
        const char *what;
        void (*change)(State &);
        int32_t expected;
    } cases[] = {
        {"all well", [](State &) {}, kOk},
        {"no manufacturer data beats everything",
         [](State &s) {
             s.manufacturerData = false;
             s.cmosErased = true;
             s.paper = false;
         },
         kNoManufacturerData},
        {"read-only module", [](State &s) { s.readOnly = true; }, kReadOnlyModule},
        {"CMOS erased", [](State &s) { s.cmosErased = true; }, kCmosErased},
        {"service jumper", [](State &s) { s.serviceJumper = true; }, kServiceJumper},
        {"no controller link", [](State &s) { s.controllerLink = false; }, kNoControllerLink},
        {"printer failure", [](State &s) { s.printerFailure = true; }, kPrinterFailure},
        {"no user data", [](State &s) { s.userData = false; }, kNoUserData},
        {"no display", [](State &s) { s.customerDisplay = false; }, kNoCustomerDisplay},
        {"daily report due", [](State &s) { s.dailyReportDue = true; }, kDailyReportDue},
        {"no rates",
         [](State &s) { s.rates.fill(emu::kRateUnused); },
         kNoRates},
        {"no paper", [](State &s) { s.paper = false; }, kNoPaper},
        {"euro change due", [](State &s) { s.fiscalRule = 7; }, kEuroChangeDue},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new emulator and driver per case, so one case's change never carries into the next.
        Emulator e(Model{8, 2});
        Driver drv;
        ASSERT_EQ(CommunicationInit(drv, e.Bind(1), 9600, 2), kOk);
        // Applied after CommunicationInit, so initialisation always sees an unchanged printer.
        e.Update(c.change);
        EXPECT_EQ(ReceiptConditions(drv), c.expected);
    }
}

// Factory rates give present 1 and kOk; once every rate is kRateUnused, the same call gives
// present 0 and kNoRates. The fixture driver is reused, so each pass reconnects and ends the
// session.
TEST_F(FlowTest, RatesPresentOnEveryGeneration) {
    for (uint8_t type : {0, 1, 10}) { // four-, six- and seven-rate tables
        SCOPED_TRACE(int(type));
        Emulator e(Model{type, 1});
        Connect(e);
        uint8_t present = 0;
        EXPECT_EQ(RatesPresent(d, present), kOk);
        EXPECT_EQ(present, 1);
        e.Update([](State &s) { s.rates.fill(emu::kRateUnused); });
        EXPECT_EQ(RatesPresent(d, present), kNoRates);
        EXPECT_EQ(present, 0);
        CommunicationEnd(d);
    }
}

// In fiscal mode, the period report conditions pass. With fiscal turned off they return
// kTrainingMode, while IsFiscalMode still succeeds and reports 0.
TEST_F(FlowTest, PeriodReportNeedsFiscalMode) {
    Emulator e(Model{6, 6});
    Connect(e);
    EXPECT_EQ(CheckPeriodReportConditions(d), kOk);
    e.Update([](State &s) { s.fiscal = false; });
    EXPECT_EQ(CheckPeriodReportConditions(d), kTrainingMode);
    int32_t fiscal = -1;
    EXPECT_EQ(IsFiscalMode(d, fiscal), kOk);
    EXPECT_EQ(fiscal, 0);
}

// With fiscal mode set, model 8 gives a seven-byte status record that includes byte 93.
// ReadLastReceiptNumber then returns the number just set in the emulator, 42.
TEST_F(FlowTest, StatusRecordAndReceiptNumber) {
    Emulator e(Model{8, 2});
    Connect(e);
    e.Update([](State &s) {
        s.receiptNumber = 0;
        s.fiscal = true;
    });
    StatusRecord status;
    EXPECT_EQ(ReadStatusBytes(d, status), kOk);
    EXPECT_EQ(status.Count, 7);
    EXPECT_TRUE(status.Has93);
    EXPECT_TRUE(status.S91 & 0x08) << "fiscal mode";
    int32_t number = -1;
    e.Update([](State &s) { s.receiptNumber = 42; });
    EXPECT_EQ(ReadLastReceiptNumber(d, number), kOk);
    EXPECT_EQ(number, 42);
}

// SilentNext(1) leaves one command unanswered, so the first IsFiscalMode times out; the second
// gets an answer with no reconnect step in between.
TEST_F(FlowTest, AfterAFailureTheNextOperationReconnects) {
    Emulator e(Model{11, 1});
    Connect(e);
    e.Faults().SilentNext(1);
    int32_t fiscal = 0;
    EXPECT_EQ(IsFiscalMode(d, fiscal), kReadTimeout);
    // A timed-out exchange leaves the link usable: the next call works.
    EXPECT_EQ(IsFiscalMode(d, fiscal), kOk);
    EXPECT_EQ(fiscal, 1);
}

// The hook injects CE_OVERRUN into the driver's own link when the emulator reaches its line error.
// Depending on when the error lands, the first call returns either kOk or kWriteTimeout, and
// either way the link error code becomes 2. The next operation reopens the line, clears the code
// and keeps the identification.
TEST_F(FlowTest, LineErrorFailsTheExchangesOfItsCallAndTheNextCallReopens) {
    Emulator e(Model{10, 2});
    Connect(e);
    std::atomic<bool> hookDone{false};
    e.OnLineError([&] {
        d.link.InjectLineError(serial::CE_OVERRUN);
        hookDone = true;
    });
    e.Faults().LineErrorAtNextCommand();
    int32_t fiscal = 0;
    int32_t first = IsFiscalMode(d, fiscal);
    // The hook may run on another thread, hence the atomic flag; spinning here makes sure the
    // injected error is in place before the checks read it.
    while (!hookDone) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(first == kOk || first == kWriteTimeout);
    EXPECT_EQ(d.link.LastCommErrorCode(), 2);
    uint8_t s148 = 0;
    EXPECT_EQ(ReadStatus(d, 148, s148), kWriteTimeout) << "within the call, the line stays spoilt";
    // Removed so that the reopened line is not spoilt again by the next command.
    e.OnLineError(nullptr);
    EXPECT_EQ(IsFiscalMode(d, fiscal), kOk) << "an operation reopens a spoilt line";
    EXPECT_EQ(d.link.LastCommErrorCode(), 0);
    EXPECT_EQ(d.DeviceType, 10) << "the same printer: its identification stays";
}

// Each case opens a receipt on type 7 and adds one item, then the emulator hangs up and is
// destroyed, so the next item fails. A second emulator is built from the saved state, with or
// without the open receipt. If the receipt was kept, ReceiptEnd closes it and the receipt number
// becomes 1, and the cancel that follows finds no receipt. If it was lost, ReceiptEnd finds no
// receipt, the cancel succeeds and the number stays 0.
TEST_F(FlowTest, PrinterRestartedMidReceiptIsReachedAgainByTheNextOperation) {
    const struct {
        const char *name;
        bool keepsReceipt; // a line that came back, or a printer that lost the open receipt
        int32_t end;       // ReceiptEnd
        int32_t cancel;    // then ReceiptCancel
    } cases[] = {
        {"the printer kept the receipt", true, kOk, kReceiptNotOpen},
        {"the printer lost the receipt", false, kReceiptNotOpen, kOk},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Driver drv;
        auto first = std::make_unique<Emulator>(Model{7, 1});
        ASSERT_EQ(CommunicationInit(drv, first->Bind(1), 9600, 1), kOk);
        ASSERT_EQ(ReceiptBegin(drv), kOk);
        Item item;
        item.Nazwa = "Chleb razowy";
        item.Ilosc = 1;
        item.Cena = 450;
        item.Jedn = "szt";
        ASSERT_EQ(ReceiptItem(drv, item, 1), kOk);
        uint8_t s149 = 0;
        ASSERT_EQ(ReadStatus(drv, 149, s149), kOk); // an answered exchange: the item is taken

        first->HangUp();
        // Taken after HangUp, so the second emulator starts from the state the first one left,
        // open receipt and item included.
        State state = first->Snapshot();
        first.reset();
        // Cleared before every ReceiptItem call, so each send starts from the same item.
        item.Wartosc = 0;
        const int32_t dead = ReceiptItem(drv, item, 1);
        EXPECT_TRUE(dead == kWriteTimeout || dead == kReadTimeout) << dead;

        if (!c.keepsReceipt)
            state.receipt = emu::Receipt{};
        Emulator second(state);
        // Bound to the same port the driver still holds, so the driver reaches this emulator
        // without being opened again.
        second.Bind(1);
        item.Wartosc = 0;
        EXPECT_EQ(ReceiptItem(drv, item, 1), kOk) << "reopened by itself";
        EXPECT_EQ(drv.DeviceType, 7);
        EXPECT_EQ(ReceiptEnd(drv, 0), c.end);
        EXPECT_EQ(ReceiptCancel(drv), c.cancel);
        const State after = second.Snapshot();
        EXPECT_EQ(after.receiptNumber, c.keepsReceipt ? 1 : 0);
        EXPECT_FALSE(after.receipt.open);
        EXPECT_EQ(ReceiptBegin(drv), kOk) << "the next receipt goes ahead";
        EXPECT_EQ(ReceiptCancel(drv), kOk);
    }
}

} // namespace
} // namespace kolta::driver
