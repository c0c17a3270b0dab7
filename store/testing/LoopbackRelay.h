#pragma once

// A relay between a desk and the test server, on this machine only: it listens on 127.0.0.1 and
// passes every byte to the server's Unix socket and back, optionally late by a fixed time each
// way (a campus network's round trips), and can cut a connection around the next COMMIT (a
// network that fails just when a save is being confirmed). POSIX only.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace TestSupport {

class LoopbackRelay {
public:
    // serverConnectionString names the test server as libpq does (host=FOLDER port=N ...).
    explicit LoopbackRelay(const std::string &serverConnectionString, int delayMillisecondsEachWay = 0);
    ~LoopbackRelay();
    LoopbackRelay(const LoopbackRelay &) = delete;
    LoopbackRelay &operator=(const LoopbackRelay &) = delete;

    // The connection string with the relay's address in place of the server's.
    std::string relayed(const std::string &connectionString) const;
    int port() const { return m_port; }

    // The next COMMIT a desk sends through the relay: the server gets it (forward) or not, and
    // the desk's connection is cut before any answer reaches it; thenGone: the server is gone
    // from then on (see setServer).
    void cutAtNextCommit(bool forward, bool thenGone = false);
    // The next COMMIT a desk sends reaches the server, and the desk's connection is cut at once,
    // while the server may still be working on what came with it.
    void cutAsSoonAsNextCommitIsForwarded();
    // Connections cut so far.
    int cuts() const { return m_cuts; }
    // The exchanges desks began so far: each run of bytes a desk sent after the server last sent
    // it anything (however many statements one such flight holds).
    int exchanges() const { return m_exchanges; }

    // The server as the desks find it: there, gone (every connection cut, each new one closed at
    // once, as by a stopped server) or silent (every connection cut; new ones accepted and never
    // answered, as by a server that hangs or a network that swallows everything).
    enum class Server { There, Gone, Silent };
    void setServer(Server server);

private:
    void run();

    std::string m_socketPath;
    int m_delay;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<int> m_armed{0}; // 0 none, 1 forward then cut at the answer, 2 cut before, 3 forward and cut
    std::atomic<int> m_exchanges{0};
    std::atomic<bool> m_goneAfterCut{false};
    std::atomic<int> m_cuts{0};
    std::atomic<Server> m_server{Server::There};
    std::thread m_thread;
};

} // namespace TestSupport
