// The header frame of the SARO E family's first firmware ('h'): six user
// lines in one text frame, read back with the user-line command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/connection.h"
#include "driver/results.h"
#include "driver/service.h"
#include "emulator/emulator.h"
#include "emulator/service_state.h"

namespace kolta::emu {
namespace {

namespace drv = kolta::driver;

struct Printer {
    explicit Printer(Model m) : emu(m) {
        connected = drv::CommunicationInit(d, emu.Bind(1), 9600, 2);
    }
    int32_t Send(const std::string &body) {
        std::vector<uint8_t> frame = {27, 0xB0, 'h'};
        frame.insert(frame.end(), body.begin(), body.end());
        frame.insert(frame.end(), {27, 0xB3});
        std::array<uint8_t, drv::kMaxFramePayload> answer{};
        uint16_t len = 0;
        return d.ex.BlockExchange(frame.data(), static_cast<uint16_t>(frame.size()), answer.data(),
                                  len);
    }
    Emulator emu;
    drv::Driver d;
    int32_t connected = -1;
};

TEST(HeaderFrame, SixLinesWithTheirAttributesAreKept) {
    Printer p(Model{10, 1});
    ASSERT_EQ(p.connected, drv::kOk);
    // Line 1 plain, 2 short and tall, 3 tall, 4 short, 5 empty, 6 with a Polish letter (code page
    // 852).
    const std::string body = "SKLEP\n\x03KRAKOW\n\x01wysoka\n\x02krotka\n\nNIP \xBD\n";
    ASSERT_EQ(p.Send(body), drv::kOk);

    drv::UserDataLines read;
    ASSERT_EQ(drv::UserDataRead(p.d, 6, read), drv::kOk);
    EXPECT_EQ(read.Lines[0], "SKLEP" + std::string(35, ' '));
    EXPECT_EQ(read.Lines[1], "KRAKOW" + std::string(14, ' ')); // 20 characters: a short line
    EXPECT_EQ(read.Lines[3], "krotka" + std::string(14, ' '));
    EXPECT_EQ(read.Lines[4], std::string(40, ' '));
    EXPECT_EQ(read.Lines[5], "NIP \xAF" + std::string(35, ' ')); // Ż in Windows-1250
    EXPECT_EQ(read.Flags, 0b000110);                             // the tall lines 2 and 3
    const State s = p.emu.Snapshot();
    EXPECT_EQ(s.header, (std::vector<std::string>{"SKLEP", "KRAKOW", "wysoka", "krotka", "NIP Ż"}));
}

TEST(HeaderFrame, WindowsTextWhenTheSettingsSaySo) {
    Printer p(Model{11, 1});
    ASSERT_EQ(p.connected, drv::kOk);
    p.emu.Update([](State &s) { s.service.settings[0][0] |= 0x08; });
    ASSERT_EQ(p.Send("\xAF\xF3\xB3\xE6\n\n\n\n\n\n"), drv::kOk);
    EXPECT_EQ(p.emu.Snapshot().header.front(), "Żółć");
}

TEST(HeaderFrame, WhatIsNoHeaderIsRefusedAndChangesNothing) {
    Printer p(Model{12, 1});
    ASSERT_EQ(p.connected, drv::kOk);
    const std::vector<std::string> before = p.emu.Snapshot().header;
    const std::string line41(41, 'x');
    for (const std::string &body :
         {std::string("a\nb\nc\nd\ne\n"),                              // five lines
          std::string("a\nb\nc\nd\ne\nf\ng\n"),                        // seven
          std::string("a\nb\nc\nd\ne\nf"),                             // the last unended
          line41 + "\n\n\n\n\n\n",                                     // too long
          std::string("\x02") + std::string(21, 'x') + "\n\n\n\n\n\n", // too long for short
          std::string("a\x07z\n\n\n\n\n\n")}) {                        // a control character
        EXPECT_EQ(p.Send(body), drv::kNak) << body;
        EXPECT_EQ(p.emu.Snapshot().header, before);
    }
}

TEST(HeaderFrame, OnlyTheSaroEFamilyTakesIt) {
    Printer p(Model{7, 1});
    ASSERT_EQ(p.connected, drv::kOk);
    EXPECT_EQ(p.Send("\n\n\n\n\n\n"), drv::kNak);
}

} // namespace
} // namespace kolta::emu
