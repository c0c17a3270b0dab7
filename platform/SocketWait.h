#pragma once

// A network connection's socket and its certificates, without Qt, for the store.

namespace Platform {

// Waits until the socket has data to read or the time has passed; true when it has data (or an
// error to report, which the next read shows). A negative socket is never readable.
bool waitReadable(long long socket, int milliseconds);
// The same for room to write (a connection being made is writable once it is made or has failed).
bool waitWritable(long long socket, int milliseconds);

// The system's bundle of root certificates for verifying a server's TLS certificate; empty when
// the system keeps none in a file.
const char *systemRootCertificates();
// Whether the user keeps a root certificate of his own where libpq looks for one
// (~/.postgresql/root.crt; %APPDATA%\postgresql\root.crt on Windows).
bool userRootCertificateExists();

} // namespace Platform
