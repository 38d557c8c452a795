// Whether a receipt was recorded, as the point-of-sale program learns it:
// ReceiptEnd, then ReceiptCancel after any other result, against the emulator
// with a fault at the close and around it. The printer's own counter and
// journal are the judges.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/connection.h"
#include "driver/receipts.h"
#include "driver/results.h"
#include "driver/supervision.h"
#include "emulator/emulator.h"

namespace kolta::driver {
namespace {

using emu::Emulator;
using emu::FaultControl;
using emu::Model;
using emu::State;

constexpr uint8_t kCmdCloseByte = 0x24;

// Fiscal receipts and cancelled ones among the printed documents.
int Count(const std::vector<std::string> &docs, std::string_view mark) {
    int n = 0;
    for (const std::string &doc : docs)
        n += doc.find(mark) != std::string::npos;
    return n;
}

// A printer that can be switched off and on again with its state (the line
// goes down with it), and a driver connected to it.
class Outcome : public ::testing::Test {
protected:
    void SetUp() override {
        printer = std::make_unique<Emulator>(Model{10, 2});
        ASSERT_EQ(CommunicationInit(d, printer->Bind(1), 9600, 1), kOk);
    }
    // Keeps what the printer printed, and starts it again if it went off the line.
    void Restart() {
        if (printer->Serving())
            return;
        const State s = printer->Snapshot();
        for (const std::string &doc : printer->Journal().Documents())
            printed.push_back(doc);
        printer = std::make_unique<Emulator>(s);
        printer->Bind(1);
    }
    std::vector<std::string> Journal() {
        std::vector<std::string> all = printed;
        for (const std::string &doc : printer->Journal().Documents())
            all.push_back(doc);
        return all;
    }
    int32_t Sell() {
        Item item;
        item.Nazwa = "Chleb razowy";
        item.Ilosc = 2;
        item.Cena = 450;
        item.Jedn = "szt";
        return ReceiptItem(d, item, static_cast<int32_t>(d.DeviceVersion));
    }

    Driver d;
    std::unique_ptr<Emulator> printer;
    std::vector<std::string> printed; // by printers since switched off
};

TEST_F(Outcome, ReceiptCancelTellsWhatAFailedEndLeft) {
    // Commands from the end's start: statuses, the total, statuses, the close
    // (the sixth), the counter, then the print wait's statuses.
    constexpr int kClose = 5;
    const struct {
        const char *name;
        void (*arm)(FaultControl);
        bool recorded;
        int32_t end; // -1: any transfer failure
    } cases[] = {
        {"nothing wrong", [](FaultControl) {}, true, kOk},
        {"the close's answer cut off after the printer closed it",
         [](FaultControl f) {
             f.DelayNextCommandFaults(kClose);
             f.CutNextAnswer(0);
         },
         true, kOk},
        {"no answer: the close never reached the printer",
         [](FaultControl f) {
             f.DelayNextCommandFaults(kClose);
             f.SilentNext();
         },
         false, kReadTimeout},
        {"a stray acknowledgement in place of the close's answer",
         [](FaultControl f) {
             f.DelayNextCommandFaults(kClose);
             f.WrongFirstByteNext(6);
         },
         false, kInvalidAnswer},
        {"a NAK in place of the close's answer",
         [](FaultControl f) {
             f.DelayNextCommandFaults(kClose);
             f.NakNext();
         },
         false, kNak},
        {"the close refused", [](FaultControl f) { f.NakNextClose(); }, false, kNak},
        {"a NAK to the counter after an accepted close",
         [](FaultControl f) {
             f.DelayNextCommandFaults(kClose + 1);
             f.NakNext();
         },
         true, kNak},
        {"a NAK to the print wait after an accepted close",
         [](FaultControl f) {
             f.DelayNextCommandFaults(kClose + 2);
             f.NakNext();
         },
         true, kOk},
        {"the line dies at the close",
         [](FaultControl f) {
             f.DelayNextCommandFaults(kClose);
             f.HangUpAtNextCommand();
         },
         false, -1},
        {"the line dies after the close",
         [](FaultControl f) {
             f.DelayNextCommandFaults(kClose + 1);
             f.HangUpAtNextCommand();
         },
         true, -1},
        {"the printer gives the receipt up before the close",
         [](FaultControl f) {
             f.DelayNextCommandFaults(kClose - 1);
             f.CancelReceiptAtNextCommand();
         },
         false, kReceiptCancelled},
        {"the printer fails after the close",
         [](FaultControl f) {
             f.DelayNextCommandFaults(kClose + 1);
             f.PrinterFailureAtNextCommand();
         },
         true, kPrinterFailure},
        {"paper out while the receipt prints", [](FaultControl f) { f.PaperOutDuringNextJob(1); },
         true, kNoPaper},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        printed.clear();
        ASSERT_EQ(ReceiptBegin(d), kOk);
        ASSERT_EQ(Sell(), kOk);
        uint8_t s149 = 0;
        ASSERT_EQ(ReadStatus(d, 149, s149), kOk); // answered: the item has been taken
        printer->ClearCommands();
        c.arm(printer->Faults());
        const int32_t end = ReceiptEnd(d, 0);
        const std::vector<uint8_t> commands = printer->Commands();
        if (end != kReceiptCancelled) {
            ASSERT_GT(commands.size(), static_cast<std::size_t>(kClose));
            EXPECT_EQ(commands[kClose], kCmdCloseByte) << "the fault meets the close, or after it";
        }
        if (c.end >= 0)
            EXPECT_EQ(end, c.end);
        else
            EXPECT_TRUE(end == kWriteTimeout || end == kReadTimeout) << end;

        // The program's part: after anything but 0, ask ReceiptCancel until it can tell.
        int32_t told = end == kOk ? kReceiptNotOpen : -1;
        for (int attempt = 0; told != kOk && told != kReceiptNotOpen && attempt < 3; ++attempt) {
            Restart();
            told = ReceiptCancel(d);
        }
        EXPECT_EQ(told, c.recorded ? kReceiptNotOpen : kOk);
        EXPECT_FALSE(d.ReceiptOpen);
        EXPECT_EQ(ReceiptCancel(d), kReceiptNotOpen) << "told once";

        const State s = printer->Snapshot();
        EXPECT_FALSE(s.receipt.open) << "the driver and the printer agree";
        EXPECT_EQ(s.receiptNumber, c.recorded ? 1 : 0);
        const auto docs = Journal();
        EXPECT_EQ(Count(docs, "PARAGON NR "), c.recorded ? 1 : 0);
        EXPECT_EQ(Count(docs, "PARAGON ANULOWANY"), c.recorded ? 0 : 1);

        // The printer is mended and the paper loaded; the next receipt goes ahead.
        printer->Faults().Clear();
        printer->Update([](State &st) { st.printerFailure = false; });
        printer->LoadPaper();
        if (end == kNoPaper) {
            EXPECT_EQ(PrintResume(d), kOk);
        }
        ASSERT_EQ(ReceiptBegin(d), kOk);
        ASSERT_EQ(Sell(), kOk);
        EXPECT_EQ(ReceiptEnd(d, 0), kOk);
        EXPECT_EQ(printer->Snapshot().receiptNumber, c.recorded ? 2 : 1);
    }
}

TEST_F(Outcome, InitialisationDuringAReceiptLeavesBothSidesClosed) {
    ASSERT_EQ(ReceiptBegin(d), kOk);
    ASSERT_EQ(Sell(), kOk);
    // A program that lost track reconnects: the printer's command 35 ends the receipt.
    ASSERT_EQ(CommunicationInit(d, 1, 9600, 1), kOk);
    EXPECT_FALSE(printer->Snapshot().receipt.open);
    EXPECT_FALSE(d.ReceiptOpen);
    EXPECT_EQ(Sell(), kReceiptNotOpen) << "no item into nothing";
    EXPECT_EQ(ReceiptEnd(d, 0), kReceiptNotOpen);
    EXPECT_EQ(ReceiptCancel(d), kOk) << "not recorded: it may be issued again";

    ASSERT_EQ(ReceiptBegin(d), kOk);
    ASSERT_EQ(Sell(), kOk);
    EXPECT_EQ(ReceiptEnd(d, 0), kOk);
    const auto docs = Journal();
    EXPECT_EQ(Count(docs, "PARAGON ANULOWANY"), 1);
    EXPECT_EQ(Count(docs, "PARAGON NR "), 1);
}

TEST_F(Outcome, BeginWhoseAnswerWasLostIsHealedByTheNextBegin) {
    // CheckReceiptConditions: 155, 148, 149, 150, the rates (209), then the
    // print check (149, 149, 148, 149), the counter; the begin is the eleventh.
    printer->Faults().DelayNextCommandFaults(10);
    printer->Faults().CutNextAnswer(0);
    printer->ClearCommands();
    EXPECT_EQ(ReceiptBegin(d), kReadTimeout);
    ASSERT_EQ(printer->Commands().at(10), 0x21);
    EXPECT_TRUE(printer->Snapshot().receipt.open);
    EXPECT_FALSE(d.ReceiptOpen);

    EXPECT_EQ(ReceiptBegin(d), kOk);
    ASSERT_EQ(Sell(), kOk);
    EXPECT_EQ(ReceiptEnd(d, 0), kOk);
    EXPECT_EQ(printer->Snapshot().receiptNumber, 1);
}

} // namespace
} // namespace kolta::driver
