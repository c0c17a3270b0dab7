// libpq, loaded when the first server connection is made rather than at program start: a desk on
// a register file then never maps libpq nor what it pulls in (OpenSSL, Kerberos, LDAP, GnuTLS,
// about 5 MiB of a window's memory). Each function of libpq-fe.h is defined here, with libpq's
// own signature, and calls the function of that name in the library loaded on first use; the
// store's server code calls libpq as written. Generated from libpq-fe.h (PostgreSQL 15) by
// tools/scripts/pq-functions.py: made anew when a newer libpq-fe.h adds functions.
//
// A system without libpq refuses the first server call with a message naming the library, and a
// register file works as before.
#include "platform/SharedLibrary.h"
#include "store/Error.h"

#include <libpq-fe.h>

namespace {

// Gives the one library object the whole file shares. The function static is constructed during
// the first call, and threads that arrive meanwhile wait for it. Later calls return the same
// object, so the outcome of the load stands for the rest of the run: nothing here constructs a
// second one, and a libpq installed after a failed load needs a program restart.
const Platform::SharedLibrary &libpq()
{
#if defined(_WIN32)
    // The Windows name carries no version, so whichever libpq.dll is found gets loaded, and its
    // age shows when a function is looked up by name.
    static const Platform::SharedLibrary library({"libpq.dll"});
#elif defined(__APPLE__)
    // The 5 here and in the Linux name is the version of libpq's binary interface, not of
    // PostgreSQL: library releases old and new share it. Loading by this name therefore doesn't
    // prove that a newer function is there, which is why resolved() checks each address.
    static const Platform::SharedLibrary library({"libpq.5.dylib"});
#else
    // This is the run-time name, which the client library's package installs. The bare libpq.so
    // usually comes with the development package, so a desk without that package wouldn't have it.
    static const Platform::SharedLibrary library({"libpq.so.5"});
#endif
    return library;
}

// Turns a function name into a typed pointer in the loaded library, or throws Store::Error. Fn
// can't be deduced from the argument, so the caller must state it, and nothing checks it against
// the name: both must mean the same function. It keeps no result itself; the static in each
// wrapper does that.
template <typename Fn> Fn resolved(const char *name)
{
    // This call is what loads the library, if no wrapper has run before.
    const Platform::SharedLibrary &library = libpq();
    // Must come before the lookup: without a loaded library, each name would look missing and the
    // user would be told that libpq is too old rather than absent. The loader's own reason goes
    // into the text, since a file that exists can still fail to load, for example when one of its
    // dependencies is missing.
    if (!library.loaded())
        throw Store::Error(
            Store::ErrorNumber::ProviderError,
            Store::inRunLanguage("Не удалось загрузить библиотеку клиента PostgreSQL (" + library.error() +
                                     "); без неё программа не может работать с сервером. Установите её (в Debian — "
                                     "пакет libpq5).",
                                 "Cannot load the PostgreSQL client library (" + library.error() +
                                     "); without it the program cannot work with a server. Install it (on Debian, the "
                                     "package libpq5)."),
            "Kerlan.Store");
    // The search is by plain name, which works because libpq exports C functions, whose names
    // carry no parameter types.
    void *const address = library.resolve(name);
    // Reached when the library loaded but is too old for this one function. The check is made
    // function by function: with a libpq older than 14, PQexec resolves and works, while
    // PQenterPipelineMode ends here. The std::string around the first literal is needed because
    // two character pointers can't be joined with a plus.
    if (!address)
        throw Store::Error(Store::ErrorNumber::ProviderError,
                           Store::inRunLanguage(std::string("В библиотеке клиента PostgreSQL нет функции ") + name +
                                                    ": она старше, чем нужно программе (нужна версия 14 или новее).",
                                                std::string("The PostgreSQL client library has no function ") + name +
                                                    ": it is older than the program needs (version 14 or newer)."),
                           "Kerlan.Store");
    // A cast from an object pointer to a function pointer is left to the platform by the C++
    // standard; POSIX and Windows, where addresses are looked up this way, support it. The cast
    // checks nothing, so a wrong Fn would show up as a broken call at run time.
    return reinterpret_cast<Fn>(address);
}

} // namespace

extern "C" {

PGconn *PQconnectStart(const char *conninfo)
{
    // The pointer is looked up on the first call and kept. If resolved() throws, the static stays
    // uninitialised and the next call tries again, so a missing function is reported at each call,
    // not just the first. decltype only reads the type, so naming the function here neither calls
    // it nor makes the wrapper call itself. The type and the quoted name must be changed together.
    static const auto fn = resolved<decltype(&::PQconnectStart)>("PQconnectStart");
    // Arguments and result pass through untouched: no copies, no null checks, no translation of
    // libpq's error codes into exceptions. Callers still have to check results as with libpq
    // itself.
    return fn(conninfo);
}

// Both arrays run in parallel and end at the first null keyword; no count is passed, so a missing
// terminator makes libpq read past the end.
PGconn *PQconnectStartParams(const char *const *keywords, const char *const *values, int expand_dbname)
{
    static const auto fn = resolved<decltype(&::PQconnectStartParams)>("PQconnectStartParams");
    return fn(keywords, values, expand_dbname);
}

// Follows PQconnectStart or PQconnectStartParams and is called again whenever the socket is ready
// in the direction the last result named. Ask PQsocket anew after each step, since libpq may move
// to another socket while it tries several addresses.
PostgresPollingStatusType PQconnectPoll(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQconnectPoll)>("PQconnectPoll");
    return fn(conn);
}

// Blocks until the connection succeeds or fails. Failure to connect is not an exception: libpq
// returns an object whose PQstatus is bad, and this object too must go to PQfinish. An exception
// here means that the library or the function could not be found.
PGconn *PQconnectdb(const char *conninfo)
{
    static const auto fn = resolved<decltype(&::PQconnectdb)>("PQconnectdb");
    return fn(conninfo);
}

PGconn *PQconnectdbParams(const char *const *keywords, const char *const *values, int expand_dbname)
{
    static const auto fn = resolved<decltype(&::PQconnectdbParams)>("PQconnectdbParams");
    return fn(keywords, values, expand_dbname);
}

// PQsetdb of libpq-fe.h is a macro over this function, so it needs no wrapper of its own.
PGconn *PQsetdbLogin(const char *pghost, const char *pgport, const char *pgoptions, const char *pgtty,
                     const char *dbName, const char *login, const char *pwd)
{
    static const auto fn = resolved<decltype(&::PQsetdbLogin)>("PQsetdbLogin");
    return fn(pghost, pgport, pgoptions, pgtty, dbName, login, pwd);
}

// The lookup runs before libpq sees conn. Even PQfinish on a null pointer, which libpq itself
// ignores, loads the library if nothing has done so yet, and throws where there is none. Cleanup
// code for a connection that was never opened should test the pointer first.
void PQfinish(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQfinish)>("PQfinish");
    fn(conn);
}

// Needs no connection, so this may be the call that loads the library. The returned array belongs
// to the caller and goes back through PQconninfoFree.
PQconninfoOption *PQconndefaults(void)
{
    static const auto fn = resolved<decltype(&::PQconndefaults)>("PQconndefaults");
    return fn();
}

// On a bad string libpq returns null and, if errmsg isn't null, stores a message there that the
// caller releases with PQfreemem.
PQconninfoOption *PQconninfoParse(const char *conninfo, char **errmsg)
{
    static const auto fn = resolved<decltype(&::PQconninfoParse)>("PQconninfoParse");
    return fn(conninfo, errmsg);
}

PQconninfoOption *PQconninfo(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQconninfo)>("PQconninfo");
    return fn(conn);
}

// Releases the arrays from PQconndefaults, PQconninfoParse and PQconninfo, strings included. The
// memory came from inside the library, so it has to be returned there.
void PQconninfoFree(PQconninfoOption *connOptions)
{
    static const auto fn = resolved<decltype(&::PQconninfoFree)>("PQconninfoFree");
    fn(connOptions);
}

// Starts a reconnect without blocking; PQresetPoll then carries it on, in the same way as
// PQconnectPoll does after PQconnectStart.
int PQresetStart(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQresetStart)>("PQresetStart");
    return fn(conn);
}

PostgresPollingStatusType PQresetPoll(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQresetPoll)>("PQresetPoll");
    return fn(conn);
}

void PQreset(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQreset)>("PQreset");
    fn(conn);
}

// Makes a separate object holding what a cancel request needs, so that another thread can cancel
// while this connection is busy. It is released with PQfreeCancel, not PQfinish.
PGcancel *PQgetCancel(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQgetCancel)>("PQgetCancel");
    return fn(conn);
}

void PQfreeCancel(PGcancel *cancel)
{
    static const auto fn = resolved<decltype(&::PQfreeCancel)>("PQfreeCancel");
    fn(cancel);
}

// The first call also does the name lookup, which is not work for a signal handler; a program that
// cancels from one should have made a call beforehand. A nonzero result says that the request was
// sent, not that the query stopped: its outcome still arrives through PQgetResult.
int PQcancel(PGcancel *cancel, char *errbuf, int errbufsize)
{
    static const auto fn = resolved<decltype(&::PQcancel)>("PQcancel");
    return fn(cancel, errbuf, errbufsize);
}

int PQrequestCancel(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQrequestCancel)>("PQrequestCancel");
    return fn(conn);
}

// The string belongs to the connection, as do those from the similar getters below, and dies with
// PQfinish. The missing const in the return type is libpq's signature, not leave to write to it or
// free it.
char *PQdb(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQdb)>("PQdb");
    return fn(conn);
}

char *PQuser(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQuser)>("PQuser");
    return fn(conn);
}

char *PQpass(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQpass)>("PQpass");
    return fn(conn);
}

char *PQhost(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQhost)>("PQhost");
    return fn(conn);
}

char *PQhostaddr(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQhostaddr)>("PQhostaddr");
    return fn(conn);
}

char *PQport(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQport)>("PQport");
    return fn(conn);
}

char *PQtty(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQtty)>("PQtty");
    return fn(conn);
}

char *PQoptions(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQoptions)>("PQoptions");
    return fn(conn);
}

ConnStatusType PQstatus(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQstatus)>("PQstatus");
    return fn(conn);
}

PGTransactionStatusType PQtransactionStatus(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQtransactionStatus)>("PQtransactionStatus");
    return fn(conn);
}

// Returns null for a parameter that the server hasn't reported, so the result needs a check before
// it is made into a string.
const char *PQparameterStatus(const PGconn *conn, const char *paramName)
{
    static const auto fn = resolved<decltype(&::PQparameterStatus)>("PQparameterStatus");
    return fn(conn, paramName);
}

int PQprotocolVersion(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQprotocolVersion)>("PQprotocolVersion");
    return fn(conn);
}

// The number is the major version times 10000 plus the minor one, so 14 gives 140000. It speaks of
// the server; PQlibVersion speaks of the library, and the two may differ. Zero means a bad
// connection.
int PQserverVersion(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQserverVersion)>("PQserverVersion");
    return fn(conn);
}

// The text lives in the connection and later operations on it change it, so copy it before the
// next call if it is to be kept.
char *PQerrorMessage(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQerrorMessage)>("PQerrorMessage");
    return fn(conn);
}

// Returns -1 when there is no open socket, which must not be handed to a wait function.
int PQsocket(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQsocket)>("PQsocket");
    return fn(conn);
}

int PQbackendPID(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQbackendPID)>("PQbackendPID");
    return fn(conn);
}

// The pipeline functions came with version 14, which makes them among those an older library
// lacks; this and the four wrappers from PQenterPipelineMode to PQsendFlushRequest then throw from
// resolved().
PGpipelineStatus PQpipelineStatus(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQpipelineStatus)>("PQpipelineStatus");
    return fn(conn);
}

int PQconnectionNeedsPassword(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQconnectionNeedsPassword)>("PQconnectionNeedsPassword");
    return fn(conn);
}

int PQconnectionUsedPassword(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQconnectionUsedPassword)>("PQconnectionUsedPassword");
    return fn(conn);
}

int PQclientEncoding(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQclientEncoding)>("PQclientEncoding");
    return fn(conn);
}

int PQsetClientEncoding(PGconn *conn, const char *encoding)
{
    static const auto fn = resolved<decltype(&::PQsetClientEncoding)>("PQsetClientEncoding");
    return fn(conn, encoding);
}

int PQsslInUse(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQsslInUse)>("PQsslInUse");
    return fn(conn);
}

// The result is a raw pointer to a structure of the TLS library that libpq itself uses. Code that
// works on it has to call that same copy of the library, which the program doesn't link through
// this file.
void *PQsslStruct(PGconn *conn, const char *struct_name)
{
    static const auto fn = resolved<decltype(&::PQsslStruct)>("PQsslStruct");
    return fn(conn, struct_name);
}

const char *PQsslAttribute(PGconn *conn, const char *attribute_name)
{
    static const auto fn = resolved<decltype(&::PQsslAttribute)>("PQsslAttribute");
    return fn(conn, attribute_name);
}

const char *const *PQsslAttributeNames(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQsslAttributeNames)>("PQsslAttributeNames");
    return fn(conn);
}

void *PQgetssl(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQgetssl)>("PQgetssl");
    return fn(conn);
}

// Sets a process-wide state that libpq reads when it opens its first encrypted connection, so it
// has to come before that. Calling it early also brings the library load forward.
void PQinitSSL(int do_init)
{
    static const auto fn = resolved<decltype(&::PQinitSSL)>("PQinitSSL");
    fn(do_init);
}

void PQinitOpenSSL(int do_ssl, int do_crypto)
{
    static const auto fn = resolved<decltype(&::PQinitOpenSSL)>("PQinitOpenSSL");
    fn(do_ssl, do_crypto);
}

int PQgssEncInUse(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQgssEncInUse)>("PQgssEncInUse");
    return fn(conn);
}

void *PQgetgssctx(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQgetgssctx)>("PQgetgssctx");
    return fn(conn);
}

PGVerbosity PQsetErrorVerbosity(PGconn *conn, PGVerbosity verbosity)
{
    static const auto fn = resolved<decltype(&::PQsetErrorVerbosity)>("PQsetErrorVerbosity");
    return fn(conn, verbosity);
}

PGContextVisibility PQsetErrorContextVisibility(PGconn *conn, PGContextVisibility show_context)
{
    static const auto fn = resolved<decltype(&::PQsetErrorContextVisibility)>("PQsetErrorContextVisibility");
    return fn(conn, show_context);
}

// Returns the previous receiver; a null proc changes nothing and just reads the current one. libpq
// calls proc from its own C code, so an exception must not leave it: the C frames in between are
// not built to be unwound. The same holds for PQsetNoticeProcessor.
PQnoticeReceiver PQsetNoticeReceiver(PGconn *conn, PQnoticeReceiver proc, void *arg)
{
    static const auto fn = resolved<decltype(&::PQsetNoticeReceiver)>("PQsetNoticeReceiver");
    return fn(conn, proc, arg);
}

PQnoticeProcessor PQsetNoticeProcessor(PGconn *conn, PQnoticeProcessor proc, void *arg)
{
    static const auto fn = resolved<decltype(&::PQsetNoticeProcessor)>("PQsetNoticeProcessor");
    return fn(conn, proc, arg);
}

// The handler serves the whole process, not one connection, so it should be set before threads
// start to use libpq.
pgthreadlock_t PQregisterThreadLock(pgthreadlock_t newhandler)
{
    static const auto fn = resolved<decltype(&::PQregisterThreadLock)>("PQregisterThreadLock");
    return fn(newhandler);
}

// The FILE crosses into the library. On Windows this needs both sides to use the same C runtime,
// as a FILE of one runtime means nothing to another; the print functions further down have the
// same need. The file must stay open until PQuntrace.
void PQtrace(PGconn *conn, FILE *debug_port)
{
    static const auto fn = resolved<decltype(&::PQtrace)>("PQtrace");
    fn(conn, debug_port);
}

void PQuntrace(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQuntrace)>("PQuntrace");
    fn(conn);
}

// Comes after PQtrace: libpq ignores the flags while no trace is on, and PQtrace sets them back to
// zero. Another function that needs version 14.
void PQsetTraceFlags(PGconn *conn, int flags)
{
    static const auto fn = resolved<decltype(&::PQsetTraceFlags)>("PQsetTraceFlags");
    fn(conn, flags);
}

// Blocks until the command is done. A failed command normally gives a result with an error status,
// not null, so the result needs PQresultStatus and then PQclear in either case.
PGresult *PQexec(PGconn *conn, const char *query)
{
    static const auto fn = resolved<decltype(&::PQexec)>("PQexec");
    return fn(conn, query);
}

// The arrays hold nParams entries each, and libpq can't check this. A null entry in paramValues
// stands for SQL NULL: with nParams 2 and values "7" and null, $1 is 7 and $2 is NULL. paramTypes
// may be null as a whole, and the server then infers the types. resultFormat is 0 for text, 1 for
// binary.
PGresult *PQexecParams(PGconn *conn, const char *command, int nParams, const Oid *paramTypes,
                       const char *const *paramValues, const int *paramLengths, const int *paramFormats,
                       int resultFormat)
{
    static const auto fn = resolved<decltype(&::PQexecParams)>("PQexecParams");
    return fn(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat);
}

PGresult *PQprepare(PGconn *conn, const char *stmtName, const char *query, int nParams, const Oid *paramTypes)
{
    static const auto fn = resolved<decltype(&::PQprepare)>("PQprepare");
    return fn(conn, stmtName, query, nParams, paramTypes);
}

// nParams must match the statement given to PQprepare on this same connection; after a reset of
// the connection the statement is gone and has to be prepared again.
PGresult *PQexecPrepared(PGconn *conn, const char *stmtName, int nParams, const char *const *paramValues,
                         const int *paramLengths, const int *paramFormats, int resultFormat)
{
    static const auto fn = resolved<decltype(&::PQexecPrepared)>("PQexecPrepared");
    return fn(conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}

// Returns 1 once the command is dispatched, 0 on failure. Outside pipeline mode the next command
// can't be sent until PQgetResult has returned null.
int PQsendQuery(PGconn *conn, const char *query)
{
    static const auto fn = resolved<decltype(&::PQsendQuery)>("PQsendQuery");
    return fn(conn, query);
}

int PQsendQueryParams(PGconn *conn, const char *command, int nParams, const Oid *paramTypes,
                      const char *const *paramValues, const int *paramLengths, const int *paramFormats,
                      int resultFormat)
{
    static const auto fn = resolved<decltype(&::PQsendQueryParams)>("PQsendQueryParams");
    return fn(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat);
}

int PQsendPrepare(PGconn *conn, const char *stmtName, const char *query, int nParams, const Oid *paramTypes)
{
    static const auto fn = resolved<decltype(&::PQsendPrepare)>("PQsendPrepare");
    return fn(conn, stmtName, query, nParams, paramTypes);
}

int PQsendQueryPrepared(PGconn *conn, const char *stmtName, int nParams, const char *const *paramValues,
                        const int *paramLengths, const int *paramFormats, int resultFormat)
{
    static const auto fn = resolved<decltype(&::PQsendQueryPrepared)>("PQsendQueryPrepared");
    return fn(conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}

// Takes effect only between a successful send call and the first PQgetResult after it; at another
// time libpq returns 0 and the rows arrive as one result.
int PQsetSingleRowMode(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQsetSingleRowMode)>("PQsetSingleRowMode");
    return fn(conn);
}

// Called in a loop until it returns null, even after an error, or the connection stays busy for
// the next command. Each result that isn't null goes to PQclear.
PGresult *PQgetResult(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQgetResult)>("PQgetResult");
    return fn(conn);
}

// Reads nothing from the socket itself: it judges by what PQconsumeInput has already taken in. A
// loop over PQisBusy without PQconsumeInput would not end.
int PQisBusy(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQisBusy)>("PQisBusy");
    return fn(conn);
}

int PQconsumeInput(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQconsumeInput)>("PQconsumeInput");
    return fn(conn);
}

int PQenterPipelineMode(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQenterPipelineMode)>("PQenterPipelineMode");
    return fn(conn);
}

int PQexitPipelineMode(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQexitPipelineMode)>("PQexitPipelineMode");
    return fn(conn);
}

int PQpipelineSync(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQpipelineSync)>("PQpipelineSync");
    return fn(conn);
}

int PQsendFlushRequest(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQsendFlushRequest)>("PQsendFlushRequest");
    return fn(conn);
}

// Hands out notices that have already been read, one per call, and null when none is left. The
// caller releases each with PQfreemem; PQfreeNotify in the header is a macro for the same.
PGnotify *PQnotifies(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQnotifies)>("PQnotifies");
    return fn(conn);
}

int PQputCopyData(PGconn *conn, const char *buffer, int nbytes)
{
    static const auto fn = resolved<decltype(&::PQputCopyData)>("PQputCopyData");
    return fn(conn, buffer, nbytes);
}

// A null errormsg ends the copy normally; any other pointer makes the server fail the COPY with
// that text. The command's own outcome still has to be fetched with PQgetResult.
int PQputCopyEnd(PGconn *conn, const char *errormsg)
{
    static const auto fn = resolved<decltype(&::PQputCopyEnd)>("PQputCopyEnd");
    return fn(conn, errormsg);
}

// A positive result is the row's length, and the row in buffer is then the caller's to release
// with PQfreemem. 0 means no full row yet, possible when async is nonzero; -1 means the copy is
// done, -2 an error.
int PQgetCopyData(PGconn *conn, char **buffer, int async)
{
    static const auto fn = resolved<decltype(&::PQgetCopyData)>("PQgetCopyData");
    return fn(conn, buffer, async);
}

int PQgetline(PGconn *conn, char *string, int length)
{
    static const auto fn = resolved<decltype(&::PQgetline)>("PQgetline");
    return fn(conn, string, length);
}

int PQputline(PGconn *conn, const char *string)
{
    static const auto fn = resolved<decltype(&::PQputline)>("PQputline");
    return fn(conn, string);
}

int PQgetlineAsync(PGconn *conn, char *buffer, int bufsize)
{
    static const auto fn = resolved<decltype(&::PQgetlineAsync)>("PQgetlineAsync");
    return fn(conn, buffer, bufsize);
}

int PQputnbytes(PGconn *conn, const char *buffer, int nbytes)
{
    static const auto fn = resolved<decltype(&::PQputnbytes)>("PQputnbytes");
    return fn(conn, buffer, nbytes);
}

int PQendcopy(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQendcopy)>("PQendcopy");
    return fn(conn);
}

// A nonblocking connection may leave output queued after a send, so PQflush has to be called until
// it returns 0.
int PQsetnonblocking(PGconn *conn, int arg)
{
    static const auto fn = resolved<decltype(&::PQsetnonblocking)>("PQsetnonblocking");
    return fn(conn, arg);
}

int PQisnonblocking(const PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQisnonblocking)>("PQisnonblocking");
    return fn(conn);
}

int PQisthreadsafe(void)
{
    static const auto fn = resolved<decltype(&::PQisthreadsafe)>("PQisthreadsafe");
    return fn();
}

PGPing PQping(const char *conninfo)
{
    static const auto fn = resolved<decltype(&::PQping)>("PQping");
    return fn(conninfo);
}

PGPing PQpingParams(const char *const *keywords, const char *const *values, int expand_dbname)
{
    static const auto fn = resolved<decltype(&::PQpingParams)>("PQpingParams");
    return fn(keywords, values, expand_dbname);
}

// 0 means that everything is sent, 1 that some is left, -1 an error. On 1, wait for the socket to
// become writable or readable, and call PQconsumeInput if it is readable, or both sides may wait
// on each other.
int PQflush(PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQflush)>("PQflush");
    return fn(conn);
}

PGresult *PQfn(PGconn *conn, int fnid, int *result_buf, int *result_len, int result_is_int, const PQArgBlock *args,
               int nargs)
{
    static const auto fn = resolved<decltype(&::PQfn)>("PQfn");
    return fn(conn, fnid, result_buf, result_len, result_is_int, args, nargs);
}

ExecStatusType PQresultStatus(const PGresult *res)
{
    static const auto fn = resolved<decltype(&::PQresultStatus)>("PQresultStatus");
    return fn(res);
}

char *PQresStatus(ExecStatusType status)
{
    static const auto fn = resolved<decltype(&::PQresStatus)>("PQresStatus");
    return fn(status);
}

// The text belongs to the result and goes with PQclear, whereas PQresultVerboseErrorMessage builds
// a new string that the caller releases with PQfreemem.
char *PQresultErrorMessage(const PGresult *res)
{
    static const auto fn = resolved<decltype(&::PQresultErrorMessage)>("PQresultErrorMessage");
    return fn(res);
}

char *PQresultVerboseErrorMessage(const PGresult *res, PGVerbosity verbosity, PGContextVisibility show_context)
{
    static const auto fn = resolved<decltype(&::PQresultVerboseErrorMessage)>("PQresultVerboseErrorMessage");
    return fn(res, verbosity, show_context);
}

// Returns null when the field is absent, as it is for errors raised inside libpq rather than sent
// by the server; a SQLSTATE read this way needs that check.
char *PQresultErrorField(const PGresult *res, int fieldcode)
{
    static const auto fn = resolved<decltype(&::PQresultErrorField)>("PQresultErrorField");
    return fn(res, fieldcode);
}

int PQntuples(const PGresult *res)
{
    static const auto fn = resolved<decltype(&::PQntuples)>("PQntuples");
    return fn(res);
}

int PQnfields(const PGresult *res)
{
    static const auto fn = resolved<decltype(&::PQnfields)>("PQnfields");
    return fn(res);
}

int PQbinaryTuples(const PGresult *res)
{
    static const auto fn = resolved<decltype(&::PQbinaryTuples)>("PQbinaryTuples");
    return fn(res);
}

char *PQfname(const PGresult *res, int field_num)
{
    static const auto fn = resolved<decltype(&::PQfname)>("PQfname");
    return fn(res, field_num);
}

// An unquoted name is folded to lower case before the search, so "Total" finds a column total but
// not one created as "Total"; that one needs the quotes inside the string. -1 means no such
// column.
int PQfnumber(const PGresult *res, const char *field_name)
{
    static const auto fn = resolved<decltype(&::PQfnumber)>("PQfnumber");
    return fn(res, field_name);
}

Oid PQftable(const PGresult *res, int field_num)
{
    static const auto fn = resolved<decltype(&::PQftable)>("PQftable");
    return fn(res, field_num);
}

int PQftablecol(const PGresult *res, int field_num)
{
    static const auto fn = resolved<decltype(&::PQftablecol)>("PQftablecol");
    return fn(res, field_num);
}

int PQfformat(const PGresult *res, int field_num)
{
    static const auto fn = resolved<decltype(&::PQfformat)>("PQfformat");
    return fn(res, field_num);
}

Oid PQftype(const PGresult *res, int field_num)
{
    static const auto fn = resolved<decltype(&::PQftype)>("PQftype");
    return fn(res, field_num);
}

int PQfsize(const PGresult *res, int field_num)
{
    static const auto fn = resolved<decltype(&::PQfsize)>("PQfsize");
    return fn(res, field_num);
}

int PQfmod(const PGresult *res, int field_num)
{
    static const auto fn = resolved<decltype(&::PQfmod)>("PQfmod");
    return fn(res, field_num);
}

char *PQcmdStatus(PGresult *res)
{
    static const auto fn = resolved<decltype(&::PQcmdStatus)>("PQcmdStatus");
    return fn(res);
}

char *PQoidStatus(const PGresult *res)
{
    static const auto fn = resolved<decltype(&::PQoidStatus)>("PQoidStatus");
    return fn(res);
}

Oid PQoidValue(const PGresult *res)
{
    static const auto fn = resolved<decltype(&::PQoidValue)>("PQoidValue");
    return fn(res);
}

// The count comes as text, and the string is empty for commands that have no row count, so parse
// it with that case in mind.
char *PQcmdTuples(PGresult *res)
{
    static const auto fn = resolved<decltype(&::PQcmdTuples)>("PQcmdTuples");
    return fn(res);
}

// Rows and columns count from 0. SQL NULL comes back as an empty string, the same as an empty text
// value; PQgetisnull tells them apart. The pointer stays valid until PQclear on the result.
char *PQgetvalue(const PGresult *res, int tup_num, int field_num)
{
    static const auto fn = resolved<decltype(&::PQgetvalue)>("PQgetvalue");
    return fn(res, tup_num, field_num);
}

int PQgetlength(const PGresult *res, int tup_num, int field_num)
{
    static const auto fn = resolved<decltype(&::PQgetlength)>("PQgetlength");
    return fn(res, tup_num, field_num);
}

int PQgetisnull(const PGresult *res, int tup_num, int field_num)
{
    static const auto fn = resolved<decltype(&::PQgetisnull)>("PQgetisnull");
    return fn(res, tup_num, field_num);
}

int PQnparams(const PGresult *res)
{
    static const auto fn = resolved<decltype(&::PQnparams)>("PQnparams");
    return fn(res);
}

Oid PQparamtype(const PGresult *res, int param_num)
{
    static const auto fn = resolved<decltype(&::PQparamtype)>("PQparamtype");
    return fn(res, param_num);
}

PGresult *PQdescribePrepared(PGconn *conn, const char *stmt)
{
    static const auto fn = resolved<decltype(&::PQdescribePrepared)>("PQdescribePrepared");
    return fn(conn, stmt);
}

PGresult *PQdescribePortal(PGconn *conn, const char *portal)
{
    static const auto fn = resolved<decltype(&::PQdescribePortal)>("PQdescribePortal");
    return fn(conn, portal);
}

int PQsendDescribePrepared(PGconn *conn, const char *stmt)
{
    static const auto fn = resolved<decltype(&::PQsendDescribePrepared)>("PQsendDescribePrepared");
    return fn(conn, stmt);
}

int PQsendDescribePortal(PGconn *conn, const char *portal)
{
    static const auto fn = resolved<decltype(&::PQsendDescribePortal)>("PQsendDescribePortal");
    return fn(conn, portal);
}

// Ends the life of each string and value pointer taken from the result. Results are independent of
// their connection, so this may come after PQfinish.
void PQclear(PGresult *res)
{
    static const auto fn = resolved<decltype(&::PQclear)>("PQclear");
    fn(res);
}

// Memory that libpq allocated is released inside libpq: on Windows the library may have a heap of
// its own, and the program's free() would corrupt it. It is not for results, connections or option
// arrays, which have their own release functions.
void PQfreemem(void *ptr)
{
    static const auto fn = resolved<decltype(&::PQfreemem)>("PQfreemem");
    fn(ptr);
}

PGresult *PQmakeEmptyPGresult(PGconn *conn, ExecStatusType status)
{
    static const auto fn = resolved<decltype(&::PQmakeEmptyPGresult)>("PQmakeEmptyPGresult");
    return fn(conn, status);
}

PGresult *PQcopyResult(const PGresult *src, int flags)
{
    static const auto fn = resolved<decltype(&::PQcopyResult)>("PQcopyResult");
    return fn(src, flags);
}

int PQsetResultAttrs(PGresult *res, int numAttributes, PGresAttDesc *attDescs)
{
    static const auto fn = resolved<decltype(&::PQsetResultAttrs)>("PQsetResultAttrs");
    return fn(res, numAttributes, attDescs);
}

// The block belongs to the result and is freed with it by PQclear, so it must not go to PQfreemem.
void *PQresultAlloc(PGresult *res, size_t nBytes)
{
    static const auto fn = resolved<decltype(&::PQresultAlloc)>("PQresultAlloc");
    return fn(res, nBytes);
}

size_t PQresultMemorySize(const PGresult *res)
{
    static const auto fn = resolved<decltype(&::PQresultMemorySize)>("PQresultMemorySize");
    return fn(res);
}

// tup_num may equal the present row count, which adds a row: with 3 rows, 0 to 2 overwrite and 3
// appends, while 4 is refused. A len of -1 or a null value stores SQL NULL.
int PQsetvalue(PGresult *res, int tup_num, int field_num, char *value, int len)
{
    static const auto fn = resolved<decltype(&::PQsetvalue)>("PQsetvalue");
    return fn(res, tup_num, field_num, value, len);
}

// The caller provides the room: to needs 2 * length + 1 bytes, since each byte may be doubled and
// a zero is added at the end. For length 3 this is 7. Neither this wrapper nor libpq can check the
// size. The quotes around the literal are left to the caller.
size_t PQescapeStringConn(PGconn *conn, char *to, const char *from, size_t length, int *error)
{
    static const auto fn = resolved<decltype(&::PQescapeStringConn)>("PQescapeStringConn");
    return fn(conn, to, from, length, error);
}

// Unlike PQescapeStringConn, it allocates the result and puts the quotes in. Null means failure,
// for instance on text invalid in the connection's encoding; otherwise the caller releases it with
// PQfreemem.
char *PQescapeLiteral(PGconn *conn, const char *str, size_t len)
{
    static const auto fn = resolved<decltype(&::PQescapeLiteral)>("PQescapeLiteral");
    return fn(conn, str, len);
}

char *PQescapeIdentifier(PGconn *conn, const char *str, size_t len)
{
    static const auto fn = resolved<decltype(&::PQescapeIdentifier)>("PQescapeIdentifier");
    return fn(conn, str, len);
}

// to_length counts the final zero byte too. The result is the caller's to release with PQfreemem.
unsigned char *PQescapeByteaConn(PGconn *conn, const unsigned char *from, size_t from_length, size_t *to_length)
{
    static const auto fn = resolved<decltype(&::PQescapeByteaConn)>("PQescapeByteaConn");
    return fn(conn, from, from_length, to_length);
}

unsigned char *PQunescapeBytea(const unsigned char *strtext, size_t *retbuflen)
{
    static const auto fn = resolved<decltype(&::PQunescapeBytea)>("PQunescapeBytea");
    return fn(strtext, retbuflen);
}

// With no connection to ask, libpq goes by the encoding and string settings it last saw on some
// connection. With several connections of different settings this can be wrong for the one in use;
// PQescapeStringConn takes them from conn. PQescapeBytea works the same way.
size_t PQescapeString(char *to, const char *from, size_t length)
{
    static const auto fn = resolved<decltype(&::PQescapeString)>("PQescapeString");
    return fn(to, from, length);
}

unsigned char *PQescapeBytea(const unsigned char *from, size_t from_length, size_t *to_length)
{
    static const auto fn = resolved<decltype(&::PQescapeBytea)>("PQescapeBytea");
    return fn(from, from_length, to_length);
}

void PQprint(FILE *fout, const PGresult *res, const PQprintOpt *ps)
{
    static const auto fn = resolved<decltype(&::PQprint)>("PQprint");
    fn(fout, res, ps);
}

void PQdisplayTuples(const PGresult *res, FILE *fp, int fillAlign, const char *fieldSep, int printHeader, int quiet)
{
    static const auto fn = resolved<decltype(&::PQdisplayTuples)>("PQdisplayTuples");
    fn(res, fp, fillAlign, fieldSep, printHeader, quiet);
}

void PQprintTuples(const PGresult *res, FILE *fout, int PrintAttNames, int TerseOutput, int colWidth)
{
    static const auto fn = resolved<decltype(&::PQprintTuples)>("PQprintTuples");
    fn(res, fout, PrintAttNames, TerseOutput, colWidth);
}

// Large object calls have to run inside a transaction: the returned descriptor is closed when it
// ends, so a later lo_read with it fails. -1 means failure; 0 is a valid descriptor.
int lo_open(PGconn *conn, Oid lobjId, int mode)
{
    static const auto fn = resolved<decltype(&::lo_open)>("lo_open");
    return fn(conn, lobjId, mode);
}

int lo_close(PGconn *conn, int fd)
{
    static const auto fn = resolved<decltype(&::lo_close)>("lo_close");
    return fn(conn, fd);
}

// len is a size_t but the result is an int, so libpq refuses a length above 2147483647. Fewer
// bytes than asked for is normal at the end of the object.
int lo_read(PGconn *conn, int fd, char *buf, size_t len)
{
    static const auto fn = resolved<decltype(&::lo_read)>("lo_read");
    return fn(conn, fd, buf, len);
}

int lo_write(PGconn *conn, int fd, const char *buf, size_t len)
{
    static const auto fn = resolved<decltype(&::lo_write)>("lo_write");
    return fn(conn, fd, buf, len);
}

// The offset and the returned position are int, so they reach just under 2 GiB. A position of 3
// GiB, 3221225472, doesn't fit and needs lo_lseek64; lo_tell and lo_truncate have their 64-bit
// partners for the same reason.
int lo_lseek(PGconn *conn, int fd, int offset, int whence)
{
    static const auto fn = resolved<decltype(&::lo_lseek)>("lo_lseek");
    return fn(conn, fd, offset, whence);
}

pg_int64 lo_lseek64(PGconn *conn, int fd, pg_int64 offset, int whence)
{
    static const auto fn = resolved<decltype(&::lo_lseek64)>("lo_lseek64");
    return fn(conn, fd, offset, whence);
}

Oid lo_creat(PGconn *conn, int mode)
{
    static const auto fn = resolved<decltype(&::lo_creat)>("lo_creat");
    return fn(conn, mode);
}

// A lobjId of 0 lets the server choose the number; another value asks for that number and fails if
// it is taken. Failure is reported as 0, not -1, because Oid is unsigned.
Oid lo_create(PGconn *conn, Oid lobjId)
{
    static const auto fn = resolved<decltype(&::lo_create)>("lo_create");
    return fn(conn, lobjId);
}

int lo_tell(PGconn *conn, int fd)
{
    static const auto fn = resolved<decltype(&::lo_tell)>("lo_tell");
    return fn(conn, fd);
}

pg_int64 lo_tell64(PGconn *conn, int fd)
{
    static const auto fn = resolved<decltype(&::lo_tell64)>("lo_tell64");
    return fn(conn, fd);
}

int lo_truncate(PGconn *conn, int fd, size_t len)
{
    static const auto fn = resolved<decltype(&::lo_truncate)>("lo_truncate");
    return fn(conn, fd, len);
}

int lo_truncate64(PGconn *conn, int fd, pg_int64 len)
{
    static const auto fn = resolved<decltype(&::lo_truncate64)>("lo_truncate64");
    return fn(conn, fd, len);
}

int lo_unlink(PGconn *conn, Oid lobjId)
{
    static const auto fn = resolved<decltype(&::lo_unlink)>("lo_unlink");
    return fn(conn, lobjId);
}

// The file is opened by libpq in this process, so the path is one on the client's machine, as it
// is for lo_export.
Oid lo_import(PGconn *conn, const char *filename)
{
    static const auto fn = resolved<decltype(&::lo_import)>("lo_import");
    return fn(conn, filename);
}

Oid lo_import_with_oid(PGconn *conn, const char *filename, Oid lobjId)
{
    static const auto fn = resolved<decltype(&::lo_import_with_oid)>("lo_import_with_oid");
    return fn(conn, filename, lobjId);
}

int lo_export(PGconn *conn, Oid lobjId, const char *filename)
{
    static const auto fn = resolved<decltype(&::lo_export)>("lo_export");
    return fn(conn, lobjId, filename);
}

// Answers for the library that was loaded at run time, not for the header this was compiled with.
// It can thus tell beforehand whether the version 14 functions are there: 140000 or more.
int PQlibVersion(void)
{
    static const auto fn = resolved<decltype(&::PQlibVersion)>("PQlibVersion");
    return fn();
}

int PQmblen(const char *s, int encoding)
{
    static const auto fn = resolved<decltype(&::PQmblen)>("PQmblen");
    return fn(s, encoding);
}

// Stops at the terminating zero, where PQmblen trusts the first byte and may give a length that
// runs past the end of a cut-off character. It needs version 14.
int PQmblenBounded(const char *s, int encoding)
{
    static const auto fn = resolved<decltype(&::PQmblenBounded)>("PQmblenBounded");
    return fn(s, encoding);
}

int PQdsplen(const char *s, int encoding)
{
    static const auto fn = resolved<decltype(&::PQdsplen)>("PQdsplen");
    return fn(s, encoding);
}

int PQenv2encoding(void)
{
    static const auto fn = resolved<decltype(&::PQenv2encoding)>("PQenv2encoding");
    return fn();
}

char *PQencryptPassword(const char *passwd, const char *user)
{
    static const auto fn = resolved<decltype(&::PQencryptPassword)>("PQencryptPassword");
    return fn(passwd, user);
}

// A null algorithm makes libpq ask the server for its setting, which is a query on conn, so the
// connection must be idle. The result is released with PQfreemem; null means failure, with the
// reason in PQerrorMessage.
char *PQencryptPasswordConn(PGconn *conn, const char *passwd, const char *user, const char *algorithm)
{
    static const auto fn = resolved<decltype(&::PQencryptPasswordConn)>("PQencryptPasswordConn");
    return fn(conn, passwd, user, algorithm);
}

int pg_char_to_encoding(const char *name)
{
    static const auto fn = resolved<decltype(&::pg_char_to_encoding)>("pg_char_to_encoding");
    return fn(name);
}

const char *pg_encoding_to_char(int encoding)
{
    static const auto fn = resolved<decltype(&::pg_encoding_to_char)>("pg_encoding_to_char");
    return fn(encoding);
}

int pg_valid_server_encoding_id(int encoding)
{
    static const auto fn = resolved<decltype(&::pg_valid_server_encoding_id)>("pg_valid_server_encoding_id");
    return fn(encoding);
}

PQsslKeyPassHook_OpenSSL_type PQgetSSLKeyPassHook_OpenSSL(void)
{
    static const auto fn = resolved<decltype(&::PQgetSSLKeyPassHook_OpenSSL)>("PQgetSSLKeyPassHook_OpenSSL");
    return fn();
}

// The hook holds for the whole process and is called from inside libpq while a connection is being
// made, so set it before connecting and let no exception out of it. A null hook brings back the
// default one, which is the function below.
void PQsetSSLKeyPassHook_OpenSSL(PQsslKeyPassHook_OpenSSL_type hook)
{
    static const auto fn = resolved<decltype(&::PQsetSSLKeyPassHook_OpenSSL)>("PQsetSSLKeyPassHook_OpenSSL");
    fn(hook);
}

int PQdefaultSSLKeyPassHook_OpenSSL(char *buf, int size, PGconn *conn)
{
    static const auto fn = resolved<decltype(&::PQdefaultSSLKeyPassHook_OpenSSL)>("PQdefaultSSLKeyPassHook_OpenSSL");
    return fn(buf, size, conn);
}

} // extern "C"
