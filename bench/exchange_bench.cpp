// How long one command exchange takes through the serial link's worker thread
// over a pseudo-terminal, with a peer that answers as fast as it can. Every
// byte is one hand-off to the I/O thread, so this is the driver's floor cost
// per command; a real line adds about 1 ms per byte at 9600 bit/s.
#include <benchmark/benchmark.h>

#include <atomic>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "driver/exchange.h"
#include "pty.h"

namespace {

using kolta::test::Pty;

// Answers every ESC 0xFF with ACK and one byte, until stopped.
class FastPeer {
public:
    explicit FastPeer(Pty &pty) : pty_(pty), thread_([this] { Run(); }) {}
    ~FastPeer() {
        stop_ = true;
        thread_.join();
    }

private:
    void Run() {
        uint8_t last = 0;
        while (!stop_) {
            pollfd p{pty_.Master(), POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            uint8_t buf[64];
            ssize_t n = read(pty_.Master(), buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i) {
                if (last == 0x1B && buf[i] == 0xFF)
                    pty_.Write({0x06, 0x11});
                last = buf[i];
            }
        }
    }
    Pty &pty_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_IdentificationExchange(benchmark::State &state) {
    Pty pty;
    kolta::serial::Link link;
    kolta::driver::Exchanger ex{link};
    if (link.OpenComm(pty.Bind(1), 115200, 2, 2) != 0) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    FastPeer peer(pty);
    uint8_t answer[512], data[512] = {};
    for (auto _ : state) {
        if (ex.RSSequence(255, 2, 0, answer, data) != 0) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdentificationExchange)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
