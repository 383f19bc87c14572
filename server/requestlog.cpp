#include "requestlog.h"

#include <httplib.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace lyravo::server {

namespace {

constexpr const char* programName = "lyravo-server";

// Whether the request being handled on this thread is already in the log. A connection's
// requests are handled one after another on a single worker thread.
thread_local bool t_requestLogged = false;

// Fields are written as received; only line breaks, which the HTTP parser should never let
// through, are escaped so that one request always stays one line.
std::string oneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

} // namespace

void RequestLog::write(const httplib::Request& req) {
    if (!m_file)
        return;
    std::string line = oneLine(req.method);
    line += '\t';
    line += oneLine(req.target);
    line += '\t';
    line += oneLine(req.get_header_value("User-Agent"));
    line += '\n';

    std::lock_guard lock(m_mutex);
    const bool ok =
        std::fwrite(line.data(), 1, line.size(), m_file) == line.size() && std::fflush(m_file) == 0;
    if (!ok && !m_reportedFailure) {
        m_reportedFailure = true;
        std::fprintf(stderr, "%s: cannot write to the request log: %s\n", programName,
                     std::strerror(errno));
    }
}

void RequestLog::attachTo(httplib::Server& server) {
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        write(req);
        t_requestLogged = true;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger([this](const httplib::Request& req, const httplib::Response&) {
        if (!std::exchange(t_requestLogged, false))
            write(req);
    });
}

} // namespace lyravo::server
