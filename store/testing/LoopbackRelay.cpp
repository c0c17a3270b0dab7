#include "store/testing/LoopbackRelay.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace TestSupport {

namespace {

using Clock = std::chrono::steady_clock;

// Splits at single spaces and returns what follows "key=" in the first word that begins with it.
// The "=" keeps host from matching hostaddr: in "hostaddr=x host=/tmp port=5433" the key host
// gives /tmp. An absent key gives an empty string.
std::string valueOf(const std::string &connectionString, const std::string &key)
{
    const std::string prefix = key + "=";
    std::size_t at = 0;
    while (at < connectionString.size()) {
        const std::size_t end = connectionString.find(' ', at);
        const std::string word = connectionString.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (word.rfind(prefix, 0) == 0)
            return word.substr(prefix.size());
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return {};
}

std::string without(const std::string &connectionString, std::initializer_list<const char *> keys)
{
    std::string out;
    std::size_t at = 0;
    while (at < connectionString.size()) {
        const std::size_t end = connectionString.find(' ', at);
        const std::string word = connectionString.substr(at, end == std::string::npos ? std::string::npos : end - at);
        bool drop = word.empty();
        for (const char *key : keys)
            drop = drop || word.rfind(std::string(key) + "=", 0) == 0;
        if (!drop)
            out += (out.empty() ? "" : " ") + word;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return out;
}

// The bytes of one recv and the earliest moment to pass them on. The delay is the same for each
// chunk, so a queue stays in order of due and its front is the next to go.
struct Chunk {
    Clock::time_point due;
    std::vector<char> bytes;
};

// One desk's connection: the desk's side and the server's, with what waits to go each way.
struct Pair {
    int desk = -1, server = -1;
    std::deque<Chunk> toServer, toDesk;
    // Set by mode 1: the COMMIT goes on, and the server's next bytes close the pair instead of
    // being queued.
    bool cutOnAnswer = false;
    // Set by mode 3: the pair is closed as soon as toServer has been sent empty.
    bool cutWhenSent = false;
    // Makes a flight count once: three chunks from a desk with no server bytes between them raise
    // m_exchanges by 1.
    bool deskSpokeLast = false;
    bool closed = false;
};

// The flag makes a second call do nothing, since closing again could hit a descriptor number the
// system has meanwhile given to another connection.
void closePair(Pair &p)
{
    if (p.closed)
        return;
    ::close(p.desk);
    ::close(p.server);
    p.closed = true;
}

bool sendAll(int socket, const std::vector<char> &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the test.
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool holdsCommit(const std::vector<char> &bytes)
{
    static const char word[] = "COMMIT";
    return std::search(bytes.begin(), bytes.end(), word, word + 6) != bytes.end();
}

} // namespace

LoopbackRelay::LoopbackRelay(const std::string &serverConnectionString, int delayMillisecondsEachWay)
    : m_delay(delayMillisecondsEachWay)
{
    const std::string folder = valueOf(serverConnectionString, "host");
    const std::string port = valueOf(serverConnectionString, "port");
    m_socketPath = folder + "/.s.PGSQL." + (port.empty() ? "5432" : port);
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 in the zeroed address, so the system picks a free one and getsockname reads
    // it back. The thread starts last, when what run() uses is set.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 64) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0 || ::pipe(m_wake) != 0)
        throw std::runtime_error("the relay cannot listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

LoopbackRelay::~LoopbackRelay()
{
    // The join must come before the closes, because run() polls these descriptors until it has
    // read the 's'.
    const char stop = 's';
    (void)!::write(m_wake[1], &stop, 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

std::string LoopbackRelay::relayed(const std::string &connectionString) const
{
    // hostaddr has to go too, since libpq would connect to it in place of host.
    return without(connectionString, {"host", "hostaddr", "port"}) + " host=127.0.0.1 port=" + std::to_string(m_port);
}

void LoopbackRelay::cutAtNextCommit(bool forward, bool thenGone)
{
    // Stored before m_armed, because the relay thread reads it only after it has found m_armed
    // set.
    m_goneAfterCut = thenGone;
    m_armed = forward ? 1 : 2;
}

void LoopbackRelay::cutAsSoonAsNextCommitIsForwarded()
{
    m_goneAfterCut = false;
    m_armed = 3;
}

void LoopbackRelay::setServer(Server server)
{
    m_server = server;
    const char cut = 'c';
    (void)!::write(m_wake[1], &cut, 1);
}

void LoopbackRelay::run()
{
    std::vector<std::unique_ptr<Pair>> pairs;
    std::vector<int> unanswered; // desks a silent server accepted
    std::vector<char> buffer(1 << 16);
    for (;;) {
        // Built anew each round: fds[0] is the wake pipe, fds[1] the listener, and from 2 on
        // fds[i] belongs to owners[i - 2].
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        std::vector<std::pair<Pair *, bool>> owners; // the pair and whether the socket is the desk's
        auto next = Clock::time_point::max();
        for (auto &p : pairs) {
            if (p->closed)
                continue;
            fds.push_back({p->desk, POLLIN, 0});
            owners.push_back({p.get(), true});
            fds.push_back({p->server, POLLIN, 0});
            owners.push_back({p.get(), false});
            for (const auto *queue : {&p->toServer, &p->toDesk})
                if (!queue->empty() && queue->front().due < next)
                    next = queue->front().due;
        }
        // With nothing queued, poll waits without limit. Otherwise the time left is cut to whole
        // milliseconds and 1 is added: 2.4 ms gives 3, so poll does not return just before the
        // chunk is due and spin.
        int timeout = -1;
        if (next != Clock::time_point::max())
            timeout = static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count() + 1));
        ::poll(fds.data(), fds.size(), timeout);
        if (fds[0].revents) {
            char what = 0;
            (void)!::read(m_wake[0], &what, 1);
            if (what == 's')
                break;
            if (m_server != Server::There)
                for (auto &p : pairs)
                    closePair(*p);
            continue;
        }
        if (fds[1].revents & POLLIN && m_server != Server::There) {
            const int desk = ::accept(m_listener, nullptr, nullptr);
            if (m_server == Server::Silent)
                unanswered.push_back(desk);
            else if (desk >= 0)
                ::close(desk);
        } else if (fds[1].revents & POLLIN) {
            const int desk = ::accept(m_listener, nullptr, nullptr);
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, m_socketPath.c_str(), sizeof address.sun_path - 1);
            if (desk >= 0 && server >= 0 &&
                ::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
                // Without this the system could hold small chunks back to merge them, adding waits
                // beyond m_delay.
                const int on = 1;
                ::setsockopt(desk, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                auto p = std::make_unique<Pair>();
                p->desk = desk;
                p->server = server;
                pairs.push_back(std::move(p));
            } else {
                if (desk >= 0)
                    ::close(desk);
                if (server >= 0)
                    ::close(server);
            }
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            // A pair accepted in this round has no entry in fds and is first read in the next. The
            // pointers survive growth of pairs, because the vector moves the unique_ptr and not
            // the Pair.
            auto [p, fromDesk] = owners[i - 2];
            if (p->closed || !fds[i].revents)
                continue;
            const ssize_t n = ::recv(fds[i].fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                closePair(*p);
                continue;
            }
            Chunk chunk{Clock::now() + std::chrono::milliseconds(m_delay),
                        std::vector<char>(buffer.begin(), buffer.begin() + n)};
            if (fromDesk) {
                if (!p->deskSpokeLast)
                    ++m_exchanges;
                p->deskSpokeLast = true;
                if (m_armed != 0 && holdsCommit(chunk.bytes)) {
                    // The exchange also disarms, so one call to a cut method cuts one connection.
                    const int mode = m_armed.exchange(0);
                    ++m_cuts;
                    if (m_goneAfterCut)
                        m_server = Server::Gone;
                    // Mode 2 closes before the chunk is queued, so the server never gets this
                    // COMMIT.
                    if (mode == 2) {
                        closePair(*p);
                        continue;
                    }
                    (mode == 1 ? p->cutOnAnswer : p->cutWhenSent) = true;
                }
                p->toServer.push_back(std::move(chunk));
            } else if (p->cutOnAnswer) {
                closePair(*p);
            } else {
                p->deskSpokeLast = false;
                p->toDesk.push_back(std::move(chunk));
            }
        }
        // Taken after the receives, so with a delay of 0 a chunk goes out in the round it came in.
        const auto now = Clock::now();
        for (auto &p : pairs) {
            for (auto [queue, to] : {std::pair{&p->toServer, p->server}, std::pair{&p->toDesk, p->desk}})
                while (!p->closed && !queue->empty() && queue->front().due <= now) {
                    if (!sendAll(to, queue->front().bytes))
                        closePair(*p);
                    else
                        queue->pop_front();
                    if (p->cutWhenSent && queue == &p->toServer && queue->empty())
                        closePair(*p);
                }
        }
        std::erase_if(pairs, [](const auto &p) { return p->closed; });
    }
    for (auto &p : pairs)
        closePair(*p);
    for (const int desk : unanswered)
        ::close(desk);
}

} // namespace TestSupport
