// The serial link against a pseudo-terminal: opening, per-byte time-outs,
// hang-ups, aborts and line errors.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "common/cp1250.h"
#include "pty.h"
#include "serial/comm.h"

namespace kolta::serial {
namespace {

using test::Bytes;
using test::Pty;
using text::Cp1250;

class LinkTest : public ::testing::Test {
protected:
    Pty pty;
    Link link;
    // This member is initialised after pty because members are built in declaration order; the
    // tests open the port number that Bind returns.
    uint8_t port = pty.Bind(1);
};

TEST_F(LinkTest, OpensAtEverySpeedTheToolOffers) {
    for (uint32_t baud : {9600u, 19200u, 28800u, 38400u, 57600u, 115200u}) {
        SCOPED_TRACE(baud);
        // The third OpenComm argument is the write time-out and the fourth the read time-out, in
        // seconds going by these tests (600 is ten minutes); a zero read time-out returns at once,
        // while a zero write time-out waits without limit.
        ASSERT_EQ(link.OpenComm(port, baud, 1, 1), 0) << link.LastCommErrorText();
        EXPECT_TRUE(link.IsOpen());
        EXPECT_EQ(link.LastCommErrorCode(), 0);
        EXPECT_EQ(link.CloseComm(), 0);
        EXPECT_FALSE(link.IsOpen());
    }
}

TEST_F(LinkTest, SecondOpenIsRefusedUntilClosed) {
    ASSERT_EQ(link.OpenComm(port, 9600, 1, 1), 0);
    EXPECT_EQ(link.OpenComm(port, 9600, 1, 1), 5);
    EXPECT_EQ(link.LastCommErrorText(), Cp1250("Ten port jest już zainicjowany").str());
    EXPECT_TRUE(link.IsOpen()) << "the refused open must not close the open port";
    EXPECT_EQ(link.LastCommErrorCode(), 0) << "nor spoil its exchanges";
    EXPECT_TRUE(link.WriteByte(0x1B));
    EXPECT_EQ(link.CloseComm(), 0);
    EXPECT_EQ(link.OpenComm(port, 9600, 1, 1), 0);
    EXPECT_EQ(link.LastCommErrorCode(), 0);
}

TEST(LinkClosed, CloseAndPurgeBeforeAnyOpenAreHarmless) {
    Link link;
    EXPECT_FALSE(link.IsOpen());
    // Closing and purging a Link that never opened both return 0, while transfers fail and set
    // IoFailed.
    EXPECT_EQ(link.CloseComm(), 0);
    EXPECT_EQ(link.PurgeBoth(), 0);
    uint8_t b = 0;
    EXPECT_FALSE(link.WriteByte(1));
    EXPECT_TRUE(link.IoFailed());
    EXPECT_FALSE(link.ReadByte(b));
}

struct OpenFailureCase {
    const char *name;
    int32_t code;
    const char *text;
};

TEST(LinkOpen, MapsOpenFailuresToTheCodesCallersKnow) {
    // mkstemp makes a regular file, which exists but is not a terminal, so opening it gives the
    // invalid-handle code rather than the missing-device code.
    char file[] = "/tmp/kolta-not-a-tty-XXXXXX";
    int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);
    const OpenFailureCase cases[] = {
        {"/nonexistent/kolta-port", 2, "System nie potrafi znależć danego urządzenia."},
        {file, 6, "Niepoprawny uchwyt do urządzenia, proces przerwany."},
        {"/tmp", 31, "Błędnie określone urządzenie."}, // EISDIR: no raw errno 21 leaks out
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // KOLTA_COM7 points port 7 at each path in turn, and each case builds a fresh Link.
        setenv("KOLTA_COM7", c.name, 1);
        Link link;
        EXPECT_EQ(link.OpenComm(7, 9600, 1, 1), c.code);
        EXPECT_EQ(link.LastCommErrorCode(), c.code);
        // The texts are compared as Windows-1250 bytes, the form in which LastCommErrorText
        // returns them.
        EXPECT_EQ(link.LastCommErrorText(), text::Utf8ToCp1250(c.text));
        EXPECT_FALSE(link.IsOpen());
    }
    unlink(file);
}

TEST_F(LinkTest, PortHeldByAnotherProcessIsRefusedWith5) {
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child takes a non-blocking exclusive flock on the slave and reports 'y' or 'n' through
    // the ready pipe, then holds the lock until the parent writes to the release pipe.
    if (child == 0) {
        // Another program holding the port, as our own driver would.
        int fd = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
        char c = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        // _exit leaves without running the atexit handlers and static destructors inherited from
        // the test process.
        _exit(0);
    }
    char c = 0;
    // This read blocks until the child holds the lock, so the refused open cannot run before the
    // lock is taken.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(link.OpenComm(port, 9600, 1, 1), 5);
    EXPECT_EQ(link.LastCommErrorText(), Cp1250("Zabroniony dostęp do urządzenia.").str());
    ASSERT_EQ(write(release[1], "x", 1), 1);
    // Waiting for the child to exit lets its descriptor close, which frees the lock before the
    // retry.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(link.OpenComm(port, 9600, 1, 1), 0) << "free again once the holder is gone";
    for (int f : {ready[0], ready[1], release[0], release[1]})
        close(f);
}

TEST_F(LinkTest, TwoLinksInOneProcessCannotShareAPort) {
    Link other;
    ASSERT_EQ(link.OpenComm(port, 9600, 1, 1), 0);
    // The hold on the port is per open, not per process, so a second Link in the same process is
    // refused as well.
    EXPECT_EQ(other.OpenComm(port, 9600, 1, 1), 5);
}

TEST_F(LinkTest, PortExistsOnlyForTerminals) {
    EXPECT_TRUE(Link::PortExists(port));
    setenv("KOLTA_COM8", "/nonexistent/kolta", 1);
    EXPECT_FALSE(Link::PortExists(8));
    // /dev/null exists but is not a terminal, so the existence of the file alone is not enough.
    setenv("KOLTA_COM8", "/dev/null", 1);
    EXPECT_FALSE(Link::PortExists(8));
}

TEST(LinkNames, DevicePathComesFromTheEnvironmentAtEveryCall) {
    unsetenv("KOLTA_COM12");
    // With no variable set, port n maps to /dev/ttyS(n-1), so port 12 maps to ttyS11.
    EXPECT_EQ(Link::DevicePath(12), "/dev/ttyS11");
    setenv("KOLTA_COM12", "/dev/ttyUSB0", 1);
    EXPECT_EQ(Link::DevicePath(12), "/dev/ttyUSB0");
    unsetenv("KOLTA_COM12");
    EXPECT_EQ(Link::PortName(3), "Com3");
}

TEST_F(LinkTest, BytesMoveBothWays) {
    ASSERT_EQ(link.OpenComm(port, 115200, 1, 2), 0);
    // The values 0x00, 0x80 and 0xFF check that no byte value is altered or dropped on the way.
    for (uint8_t b : {0x1B, 0xFF, 0x00, 0x80})
        ASSERT_TRUE(link.WriteByte(b));
    EXPECT_EQ(pty.ReadExactly(4), (Bytes{0x1B, 0xFF, 0x00, 0x80}));
    pty.Write({0x06, 0xFF, 0x11});
    uint8_t b = 0;
    for (uint8_t want : {0x06, 0xFF, 0x11}) {
        ASSERT_TRUE(link.ReadByte(b));
        EXPECT_EQ(b, want);
    }
}

TEST_F(LinkTest, ReadWithZeroTimeoutReturnsAtOnce) {
    ASSERT_EQ(link.OpenComm(port, 9600, 1, 0), 0);
    uint8_t b = 0;
    EXPECT_FALSE(link.ReadByte(b));
    // A time-out fails the read and sets the text, yet it leaves the error code at 0.
    EXPECT_TRUE(link.IoFailed());
    EXPECT_EQ(link.LastCommErrorText(), "Timeout odczytu.");
    EXPECT_EQ(link.LastCommErrorCode(), 0) << "a time-out must not spoil later exchanges";
}

TEST_F(LinkTest, ReadTimesOutWhenThePeerIsSilent) {
    ASSERT_EQ(link.OpenComm(port, 9600, 1, 1), 0);
    uint8_t b = 0;
    EXPECT_FALSE(link.ReadByte(b));
    EXPECT_EQ(link.LastCommErrorText(), "Timeout odczytu.");
    EXPECT_EQ(link.LastCommErrorCode(), 0);
    pty.Write({0x42});
    ASSERT_TRUE(link.ReadByte(b)) << "the next read works after a time-out";
    EXPECT_EQ(b, 0x42);
}

TEST_F(LinkTest, HangUpFailsTransfersUntilReopened) {
    ASSERT_EQ(link.OpenComm(port, 9600, 1, 5), 0);
    // A hang-up, unlike a time-out, sets a nonzero code, and writes fail as well.
    pty.HangUp();
    uint8_t b = 0;
    EXPECT_FALSE(link.ReadByte(b));
    EXPECT_NE(link.LastCommErrorCode(), 0);
    EXPECT_EQ(link.LastCommErrorText(), "Niepoprawny odczyt.");
    EXPECT_FALSE(link.WriteByte(0x1B));
}

TEST_F(LinkTest, AbortReleasesAWaitingReadAtOnce) {
    ASSERT_EQ(link.OpenComm(port, 9600, 1, 600), 0);
    std::atomic<bool> done{false};
    bool ok = true;
    std::thread reader([&] {
        uint8_t b = 0;
        ok = link.ReadByte(b);
        done = true;
    });
    // The read waits for up to ten minutes; the abort must end it, whenever it comes.
    link.Abort();
    reader.join();
    EXPECT_TRUE(done);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(link.IoFailed());
    EXPECT_EQ(link.CloseComm(), 0);
    EXPECT_FALSE(link.IsOpen());
    // A new open starts with the abort cleared.
    ASSERT_EQ(link.OpenComm(port, 9600, 1, 1), 0);
    EXPECT_TRUE(link.WriteByte(0x55));
}

TEST_F(LinkTest, WriteThatTimesOutSaysHowManyWentAndLosesNoneOfThem) {
    ASSERT_EQ(link.OpenComm(port, 9600, 1, 1), 0);
    std::size_t traced = 0;
    link.SetTraceHandler([&](TraceDirection d, uint8_t) { traced += d == TraceDirection::Sent; });
    // Far more than the line holds while the printer takes nothing in.
    Bytes frame(64 * 1024);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i * 7);
    const std::size_t sent = link.WriteBytes(frame.data(), frame.size());
    EXPECT_GT(sent, 0u);
    EXPECT_LT(sent, frame.size());
    EXPECT_TRUE(link.IoFailed());
    EXPECT_EQ(link.LastCommErrorText(), "Timeout zapisu.");
    EXPECT_EQ(link.LastCommErrorCode(), 0);
    // The number of trace calls matches the returned count exactly, so no byte that stayed unsent
    // is traced.
    EXPECT_EQ(traced, sent);
    // Exactly the bytes reported sent reach the printer, in order.
    EXPECT_EQ(pty.ReadExactly(sent), Bytes(frame.begin(), frame.begin() + static_cast<long>(sent)));
    // Nothing else turns up later, so no byte past the reported count was handed to the line.
    EXPECT_TRUE(pty.ReadFor(100).empty());
    EXPECT_TRUE(link.WriteByte(0x55)) << "the line takes bytes again once it has room";
    EXPECT_EQ(pty.ReadExactly(1), Bytes{0x55});
}

TEST_F(LinkTest, AbortReleasesAWaitingWrite) {
    ASSERT_EQ(link.OpenComm(port, 9600, 0, 1), 0); // no write time-out: only the abort ends it
    Bytes frame(64 * 1024, 0x5A);
    std::size_t sent = 0;
    std::thread writer([&] { sent = link.WriteBytes(frame.data(), frame.size()); });
    // This waits for the first byte to arrive, so the abort comes while the writer is blocked
    // partway through the frame.
    ASSERT_FALSE(pty.ReadExactly(1).empty()) << "the writer has begun";
    link.Abort();
    writer.join();
    EXPECT_LT(sent, frame.size());
    EXPECT_TRUE(link.IoFailed());
    EXPECT_FALSE(link.WriteByte(0x1B)) << "nothing goes after an abort until the port reopens";
}

TEST_F(LinkTest, CommandAndFirstAnswerByteInOneTransfer) {
    std::vector<std::pair<TraceDirection, uint8_t>> seen;
    link.SetTraceHandler([&](TraceDirection d, uint8_t b) { seen.emplace_back(d, b); });
    ASSERT_EQ(link.OpenComm(port, 9600, 1, 1), 0);
    const uint8_t command[2] = {0x1B, 0xFF};
    uint8_t b = 0;
    std::size_t sent = 0;

    pty.Write({0x06, 0x11}); // an answer that is there before it is asked for
    // The answer comes back in b, and sent counts the command bytes written.
    EXPECT_EQ(link.WriteThenRead(command, 2, sent, b), WriteRead::Received);
    EXPECT_EQ(sent, 2u);
    EXPECT_EQ(b, 0x06);
    EXPECT_FALSE(link.IoFailed());
    ASSERT_TRUE(link.ReadByte(b));
    // WriteThenRead takes only the first answer byte; the rest stays behind for ReadByte.
    EXPECT_EQ(b, 0x11);
    EXPECT_EQ(pty.ReadExactly(2), (Bytes{0x1B, 0xFF}));
    using D = TraceDirection;
    // The trace puts the command before the answer even though the answer was waiting first.
    EXPECT_EQ(seen, (std::vector<std::pair<D, uint8_t>>{
                        {D::Sent, 0x1B}, {D::Sent, 0xFF}, {D::Received, 0x06}, {D::Received, 0x11}}));

    EXPECT_EQ(link.WriteThenRead(command, 2, sent, b), WriteRead::NotReceived) << "a silent printer";
    EXPECT_TRUE(link.IoFailed());
    EXPECT_EQ(link.LastCommErrorText(), "Timeout odczytu.");
    // A silent printer still gets the whole command.
    EXPECT_EQ(pty.ReadExactly(2), (Bytes{0x1B, 0xFF}));

    ASSERT_TRUE(link.InjectLineError(CE_FRAME));
    pty.Write({0x06});
    // The injected line error outranks the waiting answer byte: the result is LineError and the
    // code becomes CE_FRAME.
    EXPECT_EQ(link.WriteThenRead(command, 2, sent, b), WriteRead::LineError);
    EXPECT_EQ(sent, 2u);
    EXPECT_EQ(pty.ReadExactly(2), (Bytes{0x1B, 0xFF})) << "the command went";
    EXPECT_EQ(link.LastCommErrorCode(), CE_FRAME);
}

TEST_F(LinkTest, CommandWithZeroReadTimeoutTakesAnAnswerAlreadyThere) {
    ASSERT_EQ(link.OpenComm(port, 9600, 1, 0), 0);
    const uint8_t command[2] = {0x1B, 0x94};
    pty.Write({0x80});
    // The byte must already be on the link's side so that the zero time-out is tested against
    // input that has arrived.
    ASSERT_TRUE(pty.WaitUntilSlaveHolds(1));
    uint8_t b = 0;
    std::size_t sent = 0;
    EXPECT_EQ(link.WriteThenRead(command, 2, sent, b), WriteRead::Received);
    EXPECT_EQ(b, 0x80);
    EXPECT_EQ(link.WriteThenRead(command, 2, sent, b), WriteRead::NotReceived) << "and waits for none";
    EXPECT_EQ(link.LastCommErrorText(), "Timeout odczytu.");
}

TEST_F(LinkTest, AbortReleasesACommandWaitingForItsAnswer) {
    ASSERT_EQ(link.OpenComm(port, 9600, 1, 600), 0);
    const uint8_t command[2] = {0x1B, 0x94};
    WriteRead result = WriteRead::Received;
    std::size_t sent = 0;
    std::thread caller([&] {
        uint8_t b = 0;
        result = link.WriteThenRead(command, 2, sent, b);
    });
    // Reading the command off the pty confirms that it was sent before the abort.
    ASSERT_EQ(pty.ReadExactly(2), (Bytes{0x1B, 0x94})) << "the command went; the answer never comes";
    link.Abort();
    caller.join();
    EXPECT_EQ(result, WriteRead::NotReceived) << "it was sent: the answer is what is missing";
    EXPECT_EQ(sent, 2u);
    EXPECT_TRUE(link.IoFailed());
}

TEST_F(LinkTest, BytesReadAheadArePurgedLikeUnreadInput) {
    ASSERT_EQ(link.OpenComm(port, 9600, 1, 1), 0);
    pty.Write({0x06, 0xAA, 0xBB});
    // Both stale bytes are on the link's side before the first read, so a Link that reads ahead
    // may already hold them in its own buffer.
    ASSERT_TRUE(pty.WaitUntilSlaveHolds(3));
    uint8_t b = 0;
    ASSERT_TRUE(link.ReadByte(b));
    EXPECT_EQ(b, 0x06);
    EXPECT_EQ(link.PurgeBoth(), 0);
    pty.Write({0x07});
    ASSERT_TRUE(link.ReadByte(b));
    EXPECT_EQ(b, 0x07) << "the stale answer bytes must go with the purge";
    // Nothing of the stale pair survives, so the next read times out.
    EXPECT_FALSE(link.ReadByte(b));
    EXPECT_EQ(link.LastCommErrorText(), "Timeout odczytu.");
}

TEST_F(LinkTest, LineErrorIsRecordedLastBitWinningAndClearedByReopen) {
    ASSERT_EQ(link.OpenComm(port, 9600, 1, 1), 0);
    ASSERT_TRUE(link.InjectLineError(CE_FRAME));
    // The recorded code is the winning flag's own value, which is 8 for CE_FRAME.
    EXPECT_EQ(link.LastCommErrorCode(), 8);
    EXPECT_EQ(link.LastCommErrorText(), Cp1250("Urządzenie wykryło błąd ramki (CE_FRAME).").str());

    // Several at once: break, frame, overrun, rx-over, parity, tx-full is the order.
    ASSERT_TRUE(link.InjectLineError(CE_BREAK | CE_RXPARITY | CE_OVERRUN));
    // Of break, parity and overrun, parity comes last in the order and wins, which gives 4.
    EXPECT_EQ(link.LastCommErrorCode(), 4);
    EXPECT_EQ(link.LastCommErrorText(),
              Cp1250("Urządzenie wykryło błąd parzystości (CE_RXPARITY).").str());
    ASSERT_TRUE(link.InjectLineError(CE_TXFULL | CE_BREAK));
    // CE_TXFULL comes last of all, so it beats break and gives 0x100.
    EXPECT_EQ(link.LastCommErrorCode(), 0x100);

    // A time-out afterwards does not hide the line error.
    uint8_t b = 0;
    EXPECT_FALSE(link.ReadByte(b));
    // The time-out leaves the recorded line-error code in place.
    EXPECT_EQ(link.LastCommErrorCode(), 0x100);

    EXPECT_EQ(link.CloseComm(), 0);
    ASSERT_EQ(link.OpenComm(port, 9600, 1, 1), 0);
    EXPECT_EQ(link.LastCommErrorCode(), 0);
    // Reopening clears both the code and the text.
    EXPECT_EQ(link.LastCommErrorText(), "");
}

TEST_F(LinkTest, PurgeKeepsWhatWasWrittenAndDropsStaleInput) {
    // A two-second write time-out lets all 300 bytes be written while the pty reads nothing.
    ASSERT_EQ(link.OpenComm(port, 9600, 2, 1), 0);
    Bytes frame(300);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<uint8_t>(i);
        ASSERT_TRUE(link.WriteByte(frame[i]));
    }
    pty.Write({0x99, 0x98}); // stale answer bytes
    ASSERT_TRUE(pty.WaitUntilSlaveHolds(2));
    // The purge drops only the stale input: all 300 written bytes still reach the printer, and
    // then a fresh answer is read.
    EXPECT_EQ(link.PurgeBoth(), 0);
    EXPECT_EQ(pty.ReadExactly(frame.size()), frame);
    pty.Write({0x06});
    uint8_t b = 0;
    ASSERT_TRUE(link.ReadByte(b));
    EXPECT_EQ(b, 0x06);
}

TEST_F(LinkTest, TraceSeesEveryByteBothWays) {
    std::vector<std::pair<TraceDirection, uint8_t>> seen;
    // Set before OpenComm, the handler stays in force once the port is open.
    link.SetTraceHandler([&](TraceDirection d, uint8_t b) { seen.emplace_back(d, b); });
    ASSERT_EQ(link.OpenComm(port, 9600, 1, 1), 0);
    ASSERT_TRUE(link.WriteByte(0x1B));
    pty.Write({0x06});
    uint8_t b = 0;
    ASSERT_TRUE(link.ReadByte(b));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(TraceDirection::Sent, uint8_t{0x1B}));
    EXPECT_EQ(seen[1], std::make_pair(TraceDirection::Received, uint8_t{0x06}));
}

} // namespace
} // namespace kolta::serial
