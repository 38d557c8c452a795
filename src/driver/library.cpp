#include "library.h"

namespace kolta::driver {

Driver &Library() {
    static Driver driver;
    return driver;
}

std::recursive_mutex &LibraryLock() {
    static std::recursive_mutex lock;
    return lock;
}

} // namespace kolta::driver
