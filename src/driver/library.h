// The process-wide driver behind the exported functions, and the lock that
// keeps callers on several threads from interleaving their exchanges.
#pragma once

#include <mutex>

#include "driver.h"

namespace kolta::driver {

Driver &Library();
std::recursive_mutex &LibraryLock();

} // namespace kolta::driver
