// kolta-emulator as a script runs it: a child process that says "ready" once it
// serves, answers on the link it was given, and cleans up on SIGTERM.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "driver/connection.h"
#include "driver/exchange.h"
#include "driver/receipts.h"
#include "driver/results.h"
#include "driver/supervision.h"
#include "serial/comm.h"

extern char **environ;

namespace kolta::emu {
namespace {

// Bound in milliseconds on each single ReadUntil or Wait call. Every call starts its own deadline,
// so a test may spend several bounds in total.
constexpr int kBoundMs = 30000; // generous: a sanitizer build starts slowly

// The emulator executable as a child process with its standard output on a pipe.
class Child {
public:
    // If pipe() fails, the constructor returns with pid_ and out_ both -1, so Started() is false.
    // The vector of pointers into args stays valid because args is not changed after the pointers
    // are taken.
    explicit Child(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child writes its standard output into the pipe's write end. Its copy of the read end
        // is closed so that only the parent holds it.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // argv[0] is the executable's own path, followed by the test's options.
        args.insert(args.begin(), KOLTA_EMULATOR_EXE);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn takes the environment explicitly. Passing environ hands the child the test's
        // current variables, including any set with setenv before the spawn.
        if (posix_spawn(&pid_, KOLTA_EMULATOR_EXE, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write end so that read() returns 0 once the child exits. Without
        // this, ReadUntil("") would never see the end and would wait out the whole bound.
        close(fds[1]);
        out_ = fds[0];
    }
    // Wait sets pid_ to -1 once it has reaped the child. Any child still known here is killed and
    // reaped, so a failed assertion never leaves a process running.
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }

    bool Started() const { return pid_ > 0; }

    // Reads standard output until a line equal to `line` (or the end of the
    // output when line is empty); false when it does not come within the bound.
    bool ReadUntil(const std::string &line, std::string &output) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        for (;;) {
            // The leading "\n" lets a line at the very start of the output match. The trailing
            // "\n" demands a complete line. For example, output "ready\n" becomes "\nready\n",
            // which holds "\nready\n", while a half-written "rea" matches nothing.
            if (!line.empty() && ("\n" + output).find("\n" + line + "\n") != std::string::npos)
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{out_, POLLIN, 0};
            // poll waits only for the time left. A timeout (0) and an error (negative) both end
            // the read with false.
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buf[256];
            const ssize_t n = read(out_, buf, sizeof buf);
            // n == 0 is end of output, the success case only when no line is awaited. A read error
            // is treated the same way.
            if (n <= 0)
                return line.empty();
            output.append(buf, static_cast<std::size_t>(n));
        }
    }

    // Waits for the child to end; its exit status, or -1.
    int Wait() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            // WNOHANG keeps the loop from blocking, so it can go on checking the deadline.
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                // Clearing pid_ stops the destructor from killing or reaping a process id that has
                // already been reaped.
                pid_ = -1;
                // A child ended by a signal yields -1. An exit status of 0 after SIGTERM therefore
                // means the program handled the signal and exited on its own.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            // EINTR retries. Any other failure, such as no such child, yields -1.
            if (r < 0 && errno != EINTR)
                return -1;
            pollfd p{out_, POLLIN, 0};
            // The poll serves as a pause of at most 10 ms between checks, cut short by output or
            // by the pipe closing. Its result is ignored.
            poll(&p, 1, 10); // the child's output closing tells us it is ending
        }
        return -1;
    }

    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

TEST(EmulatorProgram, HelpExplainsTheOptions) {
    // ReadUntil("") collects everything up to the end of output. Each option name must then appear
    // somewhere in it.
    Child child({"--help"});
    ASSERT_TRUE(child.Started());
    std::string out;
    ASSERT_TRUE(child.ReadUntil("", out));
    for (const char *option :
         {"--type", "--version", "--link", "--port", "--journal", "--trace", "--training",
          "--no-paper", "--jumper", "--no-rates", "--print-polls"})
        EXPECT_NE(out.find(option), std::string::npos) << option;
    EXPECT_EQ(child.Wait(), 0);
}

TEST(EmulatorProgram, RefusesABadOption) {
    Child child({"--type", "13"});
    ASSERT_TRUE(child.Started());
    std::string out;
    // Only the collected output matters here, so ReadUntil's result is ignored. The refusal must
    // exit with status 2 and never print "ready".
    child.ReadUntil("", out);
    EXPECT_EQ(child.Wait(), 2);
    EXPECT_EQ(out.find("ready"), std::string::npos);
}

TEST(EmulatorProgram, ServesOnItsLinkUntilTerminated) {
    // mkdtemp makes a fresh directory, so each run gets its own link path. The emulator creates
    // the link inside it.
    char dir[] = "/tmp/kolta-emu-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string linkPath = std::string(dir) + "/com";
    Child child({"--type", "11", "--version", "2", "--link", linkPath, "--port", "3"});
    ASSERT_TRUE(child.Started());
    std::string out;
    ASSERT_TRUE(child.ReadUntil("ready", out)) << out;
    EXPECT_NE(out.find("KOLTA_COM3=" + linkPath + "\n"), std::string::npos) << out;

    {
        // The driver's Link is pointed at the emulator through the same variable the emulator
        // printed.
        setenv("KOLTA_COM3", linkPath.c_str(), 1);
        serial::Link link;
        ASSERT_EQ(link.OpenComm(3, 9600, 2, 2), 0) << link.LastCommErrorText();
        driver::Exchanger ex(link);
        uint8_t answer[512] = {};
        uint8_t data[512] = {};
        // These are the same two commands, 255 and then 254, that the identification in
        // emulator_test.cpp sends.
        ASSERT_EQ(ex.Exchange(255, 2, 0, answer, data), driver::kOk);
        EXPECT_EQ(answer[0], 44);
        ASSERT_EQ(ex.Exchange(254, 4, 0, answer, data), driver::kOk);
        EXPECT_EQ(answer[0], 129) << "SARO EFV";
        EXPECT_EQ(answer[1], 2);
    }

    ASSERT_EQ(kill(child.Pid(), SIGTERM), 0);
    EXPECT_EQ(child.Wait(), 0);
    // lstat does not follow links, so even a dangling link left behind would count as present.
    struct stat st {};
    EXPECT_NE(lstat(linkPath.c_str(), &st), 0) << "the link is removed";
    // rmdir only removes an empty directory, and it is empty once the emulator has removed its
    // link.
    rmdir(dir);
}

TEST(EmulatorProgram, DriverCarriesOnWhenTheEmulatorIsKilledAndStartedAgain) {
    char dir[] = "/tmp/kolta-emu-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string linkPath = std::string(dir) + "/com";
    const std::vector<std::string> args = {"--type", "7", "--version", "2", "--link", linkPath};
    // This must be set before CommunicationInit opens port 4.
    setenv("KOLTA_COM4", linkPath.c_str(), 1);
    driver::Driver d;
    int32_t fiscal = 0;
    {
        Child first(args);
        ASSERT_TRUE(first.Started());
        std::string out;
        ASSERT_TRUE(first.ReadUntil("ready", out)) << out;
        ASSERT_EQ(driver::CommunicationInit(d, 4, 9600, 1), driver::kOk);
        ASSERT_EQ(driver::IsFiscalMode(d, fiscal), driver::kOk);
        ASSERT_EQ(kill(first.Pid(), SIGKILL), 0); // no clean-up: the link points at nothing
        // Reaping only. A process killed by SIGKILL has no meaningful exit status.
        first.Wait();
    }
    // The first call after the kill fails while either writing or reading, depending on where the
    // dead peer is found.
    const int32_t dead = driver::IsFiscalMode(d, fiscal);
    EXPECT_TRUE(dead == driver::kWriteTimeout || dead == driver::kReadTimeout) << dead;
    // The second call must fail too, because nothing serves the link path yet.
    EXPECT_NE(driver::IsFiscalMode(d, fiscal), driver::kOk) << "nothing to reopen yet";

    // The second child uses the same arguments, so it serves the same link path that d already
    // knows.
    Child second(args);
    ASSERT_TRUE(second.Started());
    std::string out;
    ASSERT_TRUE(second.ReadUntil("ready", out)) << out;
    fiscal = 0;
    EXPECT_EQ(driver::IsFiscalMode(d, fiscal), driver::kOk) << "reopened by itself";
    EXPECT_EQ(fiscal, 1);
    // The driver's device type matches the --type 7 the emulator was started with.
    EXPECT_EQ(d.DeviceType, 7);
    ASSERT_EQ(driver::ReceiptBegin(d), driver::kOk);
    driver::Item item;
    item.Nazwa = "Chleb razowy";
    item.Ilosc = 1;
    item.Cena = 450;
    item.Jedn = "szt";
    ASSERT_EQ(driver::ReceiptItem(d, item, 2), driver::kOk);
    EXPECT_EQ(driver::ReceiptEnd(d, 0), driver::kOk);
    EXPECT_EQ(driver::CommunicationEnd(d), driver::kOk);

    // SIGTERM gives the second child its clean exit and removes its link before the directory
    // goes.
    ASSERT_EQ(kill(second.Pid(), SIGTERM), 0);
    EXPECT_EQ(second.Wait(), 0);
    rmdir(dir);
}

} // namespace
} // namespace kolta::emu
