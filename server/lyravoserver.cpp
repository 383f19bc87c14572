#include "lyravoserver.h"

#include "mediaroutes.h"
#include "pages.h"
#include "requestlog.h"
#include "siteroutes.h"
#include "skinroutes.h"

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <thread>

namespace lyravo::server {

namespace {

constexpr const char* programName = "lyravo-server";
constexpr const char* listenHost = "127.0.0.1";

// The folder of the running server: the program folder it is staged or installed in.
std::filesystem::path programFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

// A folder beside the program; empty when the program's folder is unknown.
std::filesystem::path besideProgram(const char* name) {
    const std::filesystem::path folder = programFolder();
    return folder.empty() ? std::filesystem::path() : folder / name;
}

// The two documents the start page address may serve.
struct StartPages {
    std::string bench;
    std::string player;
};

std::optional<StartPages> loadStartPages() {
    auto bench = buildBenchPage();
    auto player = readPageFile("index.html");
    if (!bench || !player)
        return std::nullopt;
    return StartPages{std::move(*bench), std::move(*player)};
}

// The request log's file, opened for appending; nullptr without a log. False when it
// cannot be opened.
bool openLogFile(const std::string& path, std::FILE*& file) {
    file = nullptr;
    if (path.empty())
        return true;
    file = std::fopen(path.c_str(), "ae");
    if (file)
        return true;
    std::fprintf(stderr, "%s: cannot open log file '%s': %s\n", programName, path.c_str(),
                 std::strerror(errno));
    return false;
}

// The library's default sets SO_REUSEPORT, which would let a second server share the port
// silently. SO_REUSEADDR alone still allows a quick restart but makes a busy port an error.
void setListenSocketOptions(socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

void configureServer(httplib::Server& server) {
    server.set_socket_options(setListenSocketOptions);
    // Headers and body go out in separate writes; with Nagle's algorithm the second waits
    // for the client's delayed acknowledgement, some 40 ms on every reused connection.
    server.set_tcp_nodelay(true);
    // Idle and stalled connections hold up shutdown until these run out, so keep them short;
    // a client on loopback sends its request at once.
    server.set_keep_alive_timeout(1);
    server.set_read_timeout(2);
    // Always fetch afresh, so every page load by the player reaches the server and the log.
    server.set_default_headers({{"Cache-Control", "no-store"}});
}

// The country lookup, the start page, the bench, the player page's files and the page's
// event marks. `pages` and `options` outlive the server.
void addStartRoutes(httplib::Server& server, const Options& options, const StartPages& pages) {
    server.Get(R"(/country\.php)", [&options](const httplib::Request&, httplib::Response& res) {
        // The server answers each request on a worker of its pool, so the wait holds up no other.
        std::this_thread::sleep_for(std::chrono::milliseconds(options.countryDelayMs));
        res.set_content(options.country, "text/plain");
    });
    const std::string& startPage =
        options.startPage == StartPage::Bench ? pages.bench : pages.player;
    server.Get(R"(/v2/index\.php)",
               [&startPage, &options](const httplib::Request& req, httplib::Response& res) {
                   if (options.signIn && !hasAccountCookie(req)) {
                       res.set_redirect("/signin.php?return=" + percentEncoded(req.target));
                       return;
                   }
                   res.set_content(startPage, "text/html; charset=utf-8");
               });
    server.Get(R"(/v2/bench\.php)", [&pages](const httplib::Request&, httplib::Response& res) {
        res.set_content(pages.bench, "text/html; charset=utf-8");
    });
    server.Get(R"(/www/([^/]+))", [](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        if (const auto file = readPageFile(name)) {
            res.set_content(*file, pageFileType(name));
        } else {
            res.status = 404;
        }
    });
    // The page marks points of its life (loaded, initialised) with a request here; the request
    // log is what records them, so the answer carries nothing.
    server.Get(R"(/v2/event)",
               [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
}

UpdateAnswers updateAnswersOf(const Options& options) {
    UpdateAnswers answers = options.update;
    if (answers.updateFolder.empty())
        answers.updateFolder = besideProgram("updates");
    return answers;
}

void addErrorBodies(httplib::Server& server) {
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            res.set_content(errorBody(res.status), "text/plain");
    });
}

// Termination signals are blocked in every thread (the server's worker threads, made later,
// inherit the mask) and taken synchronously by one waiter thread, which can then call stop().
sigset_t blockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client hanging up mid-response must not kill the server.
    std::signal(SIGPIPE, SIG_IGN);
    return stopSignals;
}

// The port bound on loopback (a free one for 0); nothing, with the reason said, when the
// port cannot be had.
std::optional<int> bindLoopback(httplib::Server& server, int port) {
    errno = 0;
    const int bound = port == 0 ? server.bind_to_any_port(listenHost)
                                : (server.bind_to_port(listenHost, port) ? port : -1);
    if (bound > 0)
        return bound;
    const int error = errno;
    std::fprintf(stderr, "%s: cannot listen on %s:%d: %s\n", programName, listenHost, port,
                 error != 0 ? std::strerror(error) : "is the port already in use?");
    return std::nullopt;
}

// Serves until a stop signal; the demo station's streams end (`stationOnAir` false) before
// the server waits for its worker threads. The process exit code.
int serveUntilStopped(httplib::Server& server, const sigset_t& stopSignals,
                      std::atomic<bool>& stationOnAir) {
    std::atomic<bool> serving{true};
    std::atomic<bool> stopRequested{false};
    std::thread waiter([&] {
        int signalNumber = 0;
        sigwait(&stopSignals, &signalNumber);
        if (!serving)
            return;
        stopRequested = true;
        stationOnAir = false;
        // stop() does nothing until the accept loop has started, so wait for that.
        while (serving && !server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.stop();
    });

    const bool listenOk = server.listen_after_bind();
    serving = false;
    // Wakes the waiter if the server ended on its own; harmless if it has already returned.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();

    if (!listenOk && !stopRequested) {
        std::fprintf(stderr, "%s: the server stopped unexpectedly\n", programName);
        return exitStartFailed;
    }
    return exitOk;
}

} // namespace

int runServer(const Options& options) {
    const std::optional<StartPages> pages = loadStartPages();
    if (!pages) {
        std::fprintf(stderr, "%s: the built-in start page is incomplete\n", programName);
        return exitStartFailed;
    }
    std::FILE* logFile = nullptr;
    if (!openLogFile(options.logPath, logFile))
        return exitStartFailed;
    RequestLog requestLog(logFile);

    httplib::Server server;
    configureServer(server);
    requestLog.attachTo(server);
    addStartRoutes(server, options, *pages);
    addSkinRoutes(server, besideProgram("skins"));
    // Streams of the demo station never end by themselves; they end when this turns false.
    std::atomic<bool> stationOnAir{true};
    // Before the site's pages: their /radio/ pages would otherwise answer for the station.
    addMediaRoutes(server, besideProgram("media"), stationOnAir);
    addSiteRoutes(server);
    UpdateRoutes updateRoutes(updateAnswersOf(options));
    updateRoutes.addTo(server);
    addErrorBodies(server);

    const sigset_t stopSignals = blockStopSignals();
    const std::optional<int> port = bindLoopback(server, options.port);
    if (!port)
        return exitStartFailed;
    updateRoutes.setOwnAddress(std::string(listenHost) + ":" + std::to_string(*port));
    std::printf("%s listening on http://%s:%d\n", programName, listenHost, *port);
    std::fflush(stdout);
    return serveUntilStopped(server, stopSignals, stationOnAir);
}

int runFromCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);

    const CommandLine commandLine = parseCommandLine(args);
    switch (commandLine.action) {
    case CommandLine::Action::ShowHelp:
        std::fputs(usageText().c_str(), stdout);
        return exitOk;
    case CommandLine::Action::Fail:
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", programName,
                     commandLine.error.c_str(), programName);
        return exitUsage;
    case CommandLine::Action::Run:
        break;
    }
    return runServer(commandLine.options);
}

} // namespace lyravo::server
