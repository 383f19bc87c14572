#pragma once

#include <functional>
#include <memory>

namespace lyravo {

class Archive;
class Browser;
class Dialogs;
class Downloads;
class Http;
class Mailbox;
class Processes;
class Registry;
class ScreenSaver;
class Shell;
class Sound;

// The services a program's logic talks to. The program wires in the real ones; tests
// wire in fakes. Whoever builds the struct owns the services and outlives their users.
struct Platform {
    Http& http;
    Sound& sound;
    Dialogs& dialogs;
    Shell& shell;
    Processes& processes;
    // A new hosted browser; every browser shares one persistent profile.
    std::function<std::unique_ptr<Browser>()> createBrowser;
    Downloads& downloads;
    Archive& archive;
    Mailbox& mailbox;
    Registry& registry;
    ScreenSaver& screenSaver;
};

} // namespace lyravo
