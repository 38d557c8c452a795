/*
 * Holds the single driver behind the exported functions, built on first use with the trace handler
 * chosen by KOLTA_TRACE, and the recursive lock that serialises callers.
 */
#include "library.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "trace.h"

namespace kolta::driver {

namespace {

// The process-wide driver, traced as KOLTA_TRACE asks.
struct LibraryInstance {
    LibraryInstance() {
        std::string error;
        ExchangeTraceHandler trace = TraceHandlerFor(std::getenv("KOLTA_TRACE"), error);
        // A bad setting is reported but does not stop construction; the returned handler is
        // installed either way.
        if (!error.empty())
            std::fprintf(stderr, "koltadr: KOLTA_TRACE: %s\n", error.c_str());
        driver.ex.SetTraceHandler(std::move(trace));
    }
    Driver driver;
};

} // namespace

Driver &Library() {
    static LibraryInstance instance;
    return instance.driver;
}

std::recursive_mutex &LibraryLock() {
    static std::recursive_mutex lock;
    return lock;
}

} // namespace kolta::driver
