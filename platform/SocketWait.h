#pragma once

// Waiting for a network connection's socket without Qt, for the store.

namespace Platform {

// Waits until the socket has data to read or the time has passed; true when it has data (or an
// error to report, which the next read shows). A negative socket is never readable.
bool waitReadable(long long socket, int milliseconds);

} // namespace Platform
