// kolta-emulator: a KOLTA fiscal printer on a pseudo-terminal.
#include <csignal>
#include <cstdio>
#include <exception>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "emulator.h"
#include "options.h"

namespace {

using namespace kolta::emu;

// Makes path a symbolic link to target; an existing link is replaced, anything
// else at that path is left alone.
bool MakeLink(const std::string &path, const std::string &target, std::string &error) {
    struct stat st {};
    // lstat looks at the link itself, so a dangling link left by an earlier run is still found and
    // replaced.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = path + " exists and is not a symbolic link";
            return false;
        }
        unlink(path.c_str());
    }
    if (symlink(target.c_str(), path.c_str()) != 0) {
        error = "cannot make the link " + path;
        return false;
    }
    return true;
}

// Removes the link if it still points at our device.
void RemoveLink(const std::string &path, const std::string &target) {
    // readlink does not terminate the string, so n gives its length. The buffer is longer than
    // target, so a longer link reads as longer and does not match.
    std::vector<char> buf(target.size() + 2);
    ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
    if (n >= 0 && std::string(buf.data(), static_cast<std::size_t>(n)) == target)
        unlink(path.c_str());
}

void TraceToStderr(TraceDirection direction, const Bytes &bytes) {
    std::string line = direction == TraceDirection::Received ? "emu <" : "emu >";
    char hex[4];
    for (uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        line += hex;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

// The return value is the exit code: 1 when the journal or the link fails.
int Serve(const CommandLine &options, sigset_t &signals) {
    Emulator emu(InitialState(options));
    if (!options.journal.empty() && !emu.Journal().AppendToFile(options.journal)) {
        std::fprintf(stderr, "kolta-emulator: cannot open the journal %s\n",
                     options.journal.c_str());
        return 1;
    }
    if (options.trace)
        emu.SetTrace(TraceToStderr);
    // This is the path the user is told: the link when one was made, otherwise the slave device.
    std::string reach = emu.SlavePath();
    if (!options.link.empty()) {
        std::string error;
        if (!MakeLink(options.link, emu.SlavePath(), error)) {
            std::fprintf(stderr, "kolta-emulator: %s\n", error.c_str());
            return 1;
        }
        reach = options.link;
    }
    const Model m = options.model;
    std::printf("kolta-emulator: %s (type %d, version %u) on %s\n",
                std::string(ModelName(m.type)).c_str(), m.type, m.version, emu.SlavePath().c_str());
    // "ready" comes after the KOLTA_COM line and stdout is flushed, so a parent reading through a
    // pipe sees both at once.
    std::printf("KOLTA_COM%d=%s\nready\n", options.port, reach.c_str());
    std::fflush(stdout);

    int signal = 0;
    // This waits for SIGINT or SIGTERM; main blocked both before the emulator's thread was made,
    // so only this call takes them.
    sigwait(&signals, &signal);
    // The engine is stopped before the link is removed, and the link goes only if it still points
    // at this run's slave.
    emu.Stop();
    if (!options.link.empty())
        RemoveLink(options.link, emu.SlavePath());
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // The program name is left out of the arguments.
    const std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine options;
    std::string error;
    if (!ParseCommandLine(args, options, error)) {
        std::fprintf(stderr, "kolta-emulator: %s\nTry 'kolta-emulator --help'.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    // The signals are taken by sigwait on this thread, never delivered to the engine's.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The mask is set before the Emulator starts its thread, which inherits it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A write to a closed pipe then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return Serve(options, signals);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kolta-emulator: %s\n", e.what());
        return 1;
    }
}
