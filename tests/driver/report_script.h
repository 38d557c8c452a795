// A scripted printer for the tests of reports, parameter blocks and the
// clock: the answers of the common exchanges (identification, a finished
// print) as script steps, and a check that the driver sent exactly the bytes
// the script expected.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/driver.h"
#include "identification_answers.h"
#include "pty.h"
#include "scripted_peer.h"

namespace kolta::driver::testing_support {

using test::Bytes;
using test::Hex;
using test::Pty;
using test::ScriptedPeer;

inline constexpr uint8_t kE = 0x1B; // ESC
inline constexpr uint8_t kA = 0x06; // ACK
inline constexpr uint8_t kN = 0x15; // NAK

class Printer {
public:
    explicit Printer(Pty &pty) : peer_(pty) {}

    Printer &Expect(const Bytes &bytes) {
        expected_.insert(expected_.end(), bytes.begin(), bytes.end());
        peer_.Expect(bytes);
        return *this;
    }
    Printer &Send(const Bytes &bytes) {
        peer_.Send(bytes);
        return *this;
    }
    Printer &HangUp() {
        peer_.HangUp();
        return *this;
    }
    // ESC C, answered by the byte itself (status commands).
    Printer &Status(uint8_t command, uint8_t value) { return Expect({kE, command}).Send({value}); }
    // ESC C, answered by ACK and the data bytes.
    Printer &Acked(uint8_t command, Bytes data = {}) {
        data.insert(data.begin(), kA);
        return Expect({kE, command}).Send(data);
    }
    Printer &Refused(uint8_t command, uint8_t answer = kN) {
        return Expect({kE, command}).Send({answer});
    }
    // The answers to commands 255 and 254 that identify the printer as type.
    Printer &Identify(uint8_t type) {
        const test::IdentificationAnswer a = test::IdentificationOf(type);
        Acked(255, {a.b});
        if (a.c == test::kNak254)
            Refused(254);
        else if (a.c >= 0)
            Acked(254, {static_cast<uint8_t>(a.c), 1, 0});
        return *this;
    }
    // One PrintControl that finds the printer idle (pattern 000). The SARO
    // models are not asked for status 148 while a print is waited for.
    Printer &PrintDone(uint8_t type, bool waiting) {
        Status(149, 0);
        Status(149, 0);
        if (!(waiting && (type == 7 || type == 8)))
            Status(148, 0);
        return Status(149, 0);
    }

    void Start() { peer_.Start(); }
    // The script ran as written and the driver sent nothing besides.
    ::testing::AssertionResult Done() {
        if (!peer_.Finish())
            return ::testing::AssertionFailure() << peer_.Failure();
        if (peer_.Received() != expected_)
            return ::testing::AssertionFailure()
                   << "sent " << test::Hex(peer_.Received()) << ", expected "
                   << test::Hex(expected_);
        return ::testing::AssertionSuccess();
    }

private:
    ScriptedPeer peer_;
    Bytes expected_;
};

// A host that records the progress texts and may name the chosen port.
class RecordingShell : public Shell {
public:
    void ShowProgress(const std::string &text) override { progress.push_back(text); }
    uint8_t ComPort() const override { return comPort; }
    uint32_t BaudRate() const override { return baudRate; }

    std::vector<std::string> progress;
    uint8_t comPort = 0;
    uint32_t baudRate = 0;
};

class DriverFixture : public ::testing::Test {
protected:
    void SetUp() override {
        port = pty.Bind(1);
        d.SetShell(&shell);
    }
    void Open(uint8_t type = 3, uint16_t readTimeoutSec = 2) {
        ASSERT_EQ(d.link.OpenComm(port, 9600, 2, readTimeoutSec), 0) << d.link.LastCommErrorText();
        d.DeviceType = type;
    }
    bool NothingSent(const Pty &line) const { return line.ReadFor(30).empty(); }
    bool NothingSent() const { return NothingSent(pty); }

    Pty pty;
    uint8_t port = 0;
    RecordingShell shell;
    Driver d;
};

} // namespace kolta::driver::testing_support
