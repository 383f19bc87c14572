#pragma once

#include <cstdio>
#include <mutex>

namespace httplib {
struct Request;
class Server;
} // namespace httplib

namespace lyravo::server {

// Appends one line per request. Lines are flushed before the response is sent so a client
// that has its answer can rely on the line being in the file.
class RequestLog {
public:
    explicit RequestLog(std::FILE* file)
        : m_file(file) {}
    ~RequestLog() {
        if (m_file)
            std::fclose(m_file);
    }
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    void write(const httplib::Request& req);
    // Logs every request of the server once: as soon as it is routed, before any response
    // goes out, or, for requests the library rejects earlier, after their response.
    void attachTo(httplib::Server& server);

private:
    std::FILE* m_file;
    std::mutex m_mutex;
    bool m_reportedFailure = false;
};

} // namespace lyravo::server
