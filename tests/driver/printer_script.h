// A scripted printer for the receipt and rate tests: the common exchanges as
// script steps, and a fixture with a driver on a pseudo-terminal.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string_view>

#include "driver/driver.h"
#include "identification_answers.h"
#include "pty.h"
#include "scripted_peer.h"

namespace kolta::test {

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline Bytes LE32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

inline Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

class PrinterScript {
public:
    explicit PrinterScript(Pty &pty) : pty_(pty) {}
    ~PrinterScript() {
        if (peer_)
            peer_->Finish();
    }

    PrinterScript &Expect(const Bytes &bytes) {
        expected_.insert(expected_.end(), bytes.begin(), bytes.end());
        steps_.push_back({true, bytes});
        return *this;
    }
    PrinterScript &Send(const Bytes &bytes) {
        steps_.push_back({false, bytes});
        return *this;
    }
    // ESC C answered with the given bytes.
    PrinterScript &Command(uint8_t command, const Bytes &answer) {
        return Expect({0x1B, command}).Send(answer);
    }
    // ESC C followed by data bytes, with no answer.
    PrinterScript &Frame(uint8_t command, const Bytes &data) {
        Expect({0x1B, command});
        return data.empty() ? *this : Expect(data);
    }
    PrinterScript &ReceiptStatus(uint8_t value = 0) { return Command(0x95, {value}); }
    // The receipt counter (command 102).
    PrinterScript &Counter(uint16_t n) {
        return Command(102, {6, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)});
    }
    PrinterScript &Identify(uint8_t type, uint8_t version = 1) {
        const IdentificationAnswer a = IdentificationOf(type);
        Command(255, {6, a.b});
        if (a.c == kNak254)
            Command(254, {21});
        else if (a.c >= 0)
            Command(254, {6, static_cast<uint8_t>(a.c), version, 0});
        return *this;
    }
    // PrintControl finding the printer idle, before a print and after one.
    PrinterScript &PrintCheck() {
        return Command(149, {0}).Command(149, {0}).Command(148, {0}).Command(149, {0});
    }
    PrinterScript &PrintWait(uint8_t type) {
        Command(149, {0}).Command(149, {0});
        if (type != 7 && type != 8)
            Command(148, {0});
        return Command(149, {0});
    }
    // Everything CheckReceiptConditions asks, all in order.
    PrinterScript &ReceiptConditionsOk() {
        Command(155, {0x0B}).Command(148, {0}).Command(149, {0}).Command(150, {0});
        Command(209, {6, 0x08, 0xFC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        return PrintCheck();
    }

    // Runs the steps added since the last Start, after the earlier ones have ended.
    void Start() {
        Finish();
        peer_ = std::make_unique<ScriptedPeer>(pty_);
        for (const Step &s : steps_) {
            if (s.expect)
                peer_->Expect(s.bytes);
            else
                peer_->Send(s.bytes);
        }
        steps_.clear();
        peer_->Start();
    }
    // The scripts ran as written and the driver sent nothing besides.
    void Verify() {
        Finish();
        EXPECT_TRUE(failure_.empty()) << failure_;
        EXPECT_EQ(Hex(sent_), Hex(expected_));
    }
    const Bytes &Sent() const { return sent_; }

private:
    struct Step {
        bool expect;
        Bytes bytes;
    };
    void Finish() {
        if (!peer_)
            return;
        if (!peer_->Finish() && failure_.empty())
            failure_ = peer_->Failure();
        const Bytes got = peer_->Received();
        sent_.insert(sent_.end(), got.begin(), got.end());
        peer_.reset();
    }

    Pty &pty_;
    std::vector<Step> steps_;
    std::unique_ptr<ScriptedPeer> peer_;
    Bytes expected_;
    Bytes sent_;
    std::string failure_;
};

class DriverOnPty : public ::testing::Test {
protected:
    void SetUp() override { port = pty.Bind(1); }
    void Open(uint8_t type, uint32_t version = 1, uint16_t readTimeoutSec = 2) {
        ASSERT_EQ(d.link.OpenComm(port, 9600, 2, readTimeoutSec), 0) << d.link.LastCommErrorText();
        d.DeviceType = type;
        d.DeviceVersion = version;
    }
    void ExpectSilence() { EXPECT_EQ(Hex(pty.ReadFor(30)), ""); }

    Pty pty;
    uint8_t port = 0;
    kolta::driver::Driver d;
};

} // namespace kolta::test
