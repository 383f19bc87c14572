/*
 * Turns the server's arguments into an options record or a failure message, and holds the help
 * text. The parser walks the arguments once from left to right: it splits off a value attached
 * with an equals sign, checks the name, takes the next argument when no value was attached, then
 * checks and stores the value. The small helpers answer a bad text with an empty result or false,
 * so the wording of the messages stays in the parser. Nothing here prints or exits; the caller
 * acts on the result's action.
 */
#include "commandline.h"

#include <charconv>
#include <optional>

namespace lyravo::server {

namespace {

// The whole text has to be the number: for "80x" the conversion stops at the x, short of the end,
// and the port is refused. "-1" and "70000" convert but fail the range check, and a number too big
// for an int fails through the error code.
std::optional<int> parsePort(const std::string& text) {
    int port = -1;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, port);
    if (text.empty() || ec != std::errc() || ptr != end || port < 0 || port > 65535)
        return std::nullopt;
    return port;
}

// Milliseconds from 0 to a minute.
std::optional<int> parseDelay(const std::string& text) {
    // Same whole-text rule as for the port: "60000" passes, "60001" is out of range and "1.5"
    // stops at the point.
    int delay = -1;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, delay);
    if (text.empty() || ec != std::errc() || ptr != end || delay < 0 || delay > 60000)
        return std::nullopt;
    return delay;
}

// Checks the form only, so "XX" passes, and the letters keep their case. Comparing with the ASCII
// ranges keeps the locale out of the result.
bool isCountryCode(const std::string& text) {
    if (text.size() != 2)
        return false;
    for (char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

} // namespace

// The defaults are written out by hand here, so a change to defaultPort or to the initial values
// in Options needs the same change in this text.
std::string usageText() {
    return "Usage: lyravo-server [--port N] [--country CC] [--log FILE] [--start-page PAGE]\n"
           "Serves the Lyravo start page on http://127.0.0.1:N/ (loopback only).\n"
           "\n"
           "  --port N       TCP port to listen on, 0 picks a free one (default 8470)\n"
           "  --country CC   two-letter country code answered by /country.php (default GB)\n"
           "  --country-delay MS  /country.php answers MS milliseconds late, as over a real\n"
           "                 network (0 to 60000, default 0)\n"
           "  --log FILE     append one line per request to FILE: method, request target\n"
           "                 and User-Agent, separated by tabs\n"
           "  --version TEXT         /v2/version.txt answers TEXT (default: 404)\n"
           "  --force-version TEXT   /v2/forceupdate.txt answers TEXT (default: 404)\n"
           "  --message-later on|off /v2/upgrade/upgrade.lyravo answers 200 (default off)\n"
           "  --message-now on|off   /v2/upgrade.lyravo answers 200 (default off)\n"
           "  --update-dir DIR       folder of upgrade.zip and upgrade.zip.minisig\n"
           "                         (default: \"updates\" beside the program)\n"
           "  --start-page PAGE  what /v2/index.php serves: 'player', the media player\n"
           "                 (default), or 'bench', the developer bench of host calls and\n"
           "                 fields (always at /v2/bench.php)\n"
           "  --sign-in on|off  the start page sends a visitor without the account cookie\n"
           "                 to /signin.php first, which returns there (default off)\n"
           "  --help         show this help\n"
           "\n"
           "Skin archives: /skins/NAME.zip zips the folder NAME of the skins folder beside\n"
           "the program; /skins/evil.zip, /skins/intruder.zip (into another skin's folder)\n"
           "and /skins/bomb.zip (300 MiB unpacked) are malicious, for extraction tests.\n"
           "\n"
           "Companion pages: /chat/blab.php, /v2/playercharts.php, /v2/upgrade/about.php,\n"
           "/v2/upgrade/msgcenter.php, /register.php, /signin.php; /radio/NAME is a station\n"
           "status page whose title changes with every request.\n"
           "\n"
           "Demo media: /media/FILE (the catalogue made at build time), /v2/search?q=TEXT,\n"
           "the endless station /stream/lyravo.mp3 and its status page /stream/status.html.\n"
           "\n"
           "Updates: a POST to /v2/control/update with version=T&force=T&later=on|off&\n"
           "now=on|off switches the update answers while the server runs (an empty T\n"
           "answers 404); it is taken only when addressed to 127.0.0.1:PORT.\n";
}

// The order of the arguments matters: "--help --port x" shows the help, while "--port x --help"
// fails on the port. When an option is repeated, the last value wins.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    // Returns a copy of the result, which still holds the options stored before the bad one, so a
    // caller has to look at the action before using them.
    auto fail = [&result](std::string message) {
        result.action = CommandLine::Action::Fail;
        result.error = std::move(message);
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (name.starts_with("--")) {
            // Splits at the first equals sign, so "--log=a=b" gives the name "--log" and the value
            // "a=b". "--log=" gives a value that is present but empty, and the next argument is
            // then not taken for it. The value is copied out before the name is cut short.
            if (const auto eq = name.find('='); eq != std::string::npos) {
                value = name.substr(eq + 1);
                name.resize(eq);
            }
        }

        if (name == "--help" || name == "-h") {
            if (value)
                return fail("option '--help' takes no value");
            result.action = CommandLine::Action::ShowHelp;
            return result;
        }
        // Names are checked before a value is fetched, so a misspelt last option is reported as
        // unknown, not as lacking a value. A new option needs its name here and a branch below;
        // without the branch it would reach the final else and be read as an on/off switch.
        const bool updateOption = name == "--version" || name == "--force-version" ||
                                  name == "--message-later" || name == "--message-now" ||
                                  name == "--update-dir";
        if (name != "--port" && name != "--country" && name != "--country-delay" &&
            name != "--log" && !updateOption && name != "--start-page" && name != "--sign-in") {
            if (name.starts_with("-"))
                return fail("unknown option '" + args[i] + "'");
            return fail("unexpected argument '" + args[i] + "'");
        }
        if (!value) {
            if (i + 1 >= args.size())
                return fail("option '" + name + "' needs a value");
            // Stepping the loop index skips the value, so it is not read as an option on the next
            // round.
            value = args[++i];
        }

        if (name == "--port") {
            const auto port = parsePort(*value);
            if (!port)
                return fail("invalid port '" + *value + "': expected a number from 0 to 65535");
            result.options.port = *port;
        } else if (name == "--country") {
            if (!isCountryCode(*value))
                return fail("invalid country '" + *value + "': expected two letters, e.g. GB");
            result.options.country = *value;
        } else if (name == "--country-delay") {
            const auto delay = parseDelay(*value);
            if (!delay)
                return fail("invalid delay '" + *value +
                            "': expected milliseconds from 0 to 60000");
            result.options.countryDelayMs = *delay;
        } else if (name == "--start-page") {
            if (*value == "player")
                result.options.startPage = StartPage::Player;
            else if (*value == "bench")
                result.options.startPage = StartPage::Bench;
            else
                return fail("invalid start page '" + *value + "': expected player or bench");
        } else if (name == "--log") {
            // An empty path means "no log" in Options, so "--log=" is refused instead of quietly
            // running without one.
            if (value->empty())
                return fail("option '--log' needs a file name");
            result.options.logPath = *value;
        } else if (name == "--version") {
            result.options.update.version = *value;
        } else if (name == "--force-version") {
            result.options.update.forcedVersion = *value;
        } else if (name == "--update-dir") {
            // An empty folder is accepted here; the server later replaces it with "updates" beside
            // the program.
            result.options.update.updateFolder = *value;
        } else {
            // Only the three on/off options get this far: --sign-in, --message-later and
            // --message-now.
            const std::optional<bool> on = parseSwitch(*value);
            if (!on)
                return fail("option '" + name + "' takes on or off");
            if (name == "--sign-in") {
                result.options.signIn = *on;
                // Without this jump, --sign-in would also run the assignment below and set the
                // --message-now answer.
                continue;
            }
            (name == "--message-later" ? result.options.update.messageCentreLater
                                       : result.options.update.messageCentreNow) = *on;
        }
    }
    // With no arguments the loop does not run, and the result asks to run with the default
    // options.
    return result;
}

} // namespace lyravo::server
