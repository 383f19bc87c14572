#pragma once

#include <httplib.h>

#include <QString>

#include <functional>
#include <thread>

namespace lyravo::test {

// An HTTP server on loopback, on a free port and its own thread, so that synchronous
// clients and the web engine of the test's own thread can be answered.
class LoopbackServer {
public:
    // One request per connection unless asked: a browser's idle keep-alive connection would
    // hold the server's shutdown for its whole time-out.
    explicit LoopbackServer(const std::function<void(httplib::Server&)>& routes,
                            size_t requestsPerConnection = 1) {
        routes(server_);
        server_.set_keep_alive_max_count(requestsPerConnection);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        server_.stop();
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    QString base() const { return QStringLiteral("http://127.0.0.1:") + QString::number(port_); }
    QString url(const char* path) const { return base() + QString::fromLatin1(path); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace lyravo::test
