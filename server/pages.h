#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The server's pages and page files, built into the program as resources.
namespace lyravo::server {

// A file of the player page (server/www). Only plain names of that folder are looked up, so a
// request cannot reach anything else of the resources.
std::optional<std::string> readPageFile(const std::string& name);
// The content type of a page file; module scripts load only with a script type.
std::string pageFileType(const std::string& name);

// The developer bench of host calls and fields as one document; nothing when a part is
// missing.
std::optional<std::string> buildBenchPage();

// A page from a resource template with its {{name}} places filled; values are inserted as
// they are, so callers escape what came from a request.
std::optional<std::string>
filledTemplate(const char* resource,
               const std::vector<std::pair<std::string, std::string>>& values);
// A simple page of the server: a title and some markup.
std::string simplePage(const std::string& title, const std::string& body);

std::string htmlEscaped(const std::string& text);
// Letters, digits and "-._~" stay; every other byte becomes %XX.
std::string percentEncoded(const std::string& text);
// The plain-text body of an error status.
std::string errorBody(int status);

} // namespace lyravo::server
