// A pseudo-terminal standing in for the printer's serial line: the code under
// test opens the slave side through KOLTA_COM<n>; the test plays the printer
// on the master side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kolta::test {

using Bytes = std::vector<uint8_t>;

class Pty {
public:
    Pty();
    ~Pty();
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    int Master() const { return master_; }
    const std::string &SlavePath() const { return slavePath_; }

    // Points KOLTA_COM<port> at the slave side and returns the port number.
    uint8_t Bind(uint8_t port = 1) const;

    // Waits until n bytes written by the test are queued for the slave side to read.
    bool WaitUntilSlaveHolds(int n, int timeoutMs = 10000) const;

    // Closes the master: the other side sees the line hang up.
    void HangUp();

    // Writes bytes to the line.
    void Write(const Bytes &bytes) const;
    // Reads what arrives within timeoutMs after the last byte (at most max bytes).
    Bytes ReadFor(int timeoutMs, std::size_t max = 65536) const;
    // Reads exactly n bytes, waiting up to timeoutMs for each; fewer when they do not come.
    Bytes ReadExactly(std::size_t n, int timeoutMs = 10000) const;

private:
    int master_ = -1;
    int slaveKeeper_ = -1; // keeps the line up between the opens of the code under test
    std::string slavePath_;
};

std::string Hex(const Bytes &bytes);

} // namespace kolta::test
