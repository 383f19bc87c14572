#pragma once

#include "updateroutes.h"

#include <string>
#include <vector>

namespace lyravo::server {

inline constexpr int defaultPort = 8470;

// What the start page address serves: the media player, or the developer bench of host
// calls and fields that the end-to-end tests drive by hand.
enum class StartPage { Player, Bench };

struct Options {
    int port = defaultPort; // 0 lets the system pick a free port
    StartPage startPage = StartPage::Player;
    std::string country = "GB";
    // /country.php answers this late, as a lookup over a real network does.
    int countryDelayMs = 0;
    std::string logPath; // empty: no request log
    // The start page sends a visitor without the account cookie to the web site's sign-in
    // page first, as the player server may do.
    bool signIn = false;
    // The update answers at the start; empty update folder: "updates" beside the server.
    UpdateAnswers update;
};

struct CommandLine {
    enum class Action { Run, ShowHelp, Fail };
    Action action = Action::Run;
    Options options;
    std::string error; // set when action is Fail
};

// Exit codes: 0 clean end, 1 could not start (port in use, log not writable), 2 bad options.
inline constexpr int exitOk = 0;
inline constexpr int exitStartFailed = 1;
inline constexpr int exitUsage = 2;

// The options of `args` (the arguments after the program name): "--name value" or
// "--name=value"; the first bad one makes the result a failure with its reason.
CommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

} // namespace lyravo::server
