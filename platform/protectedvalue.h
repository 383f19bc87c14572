#pragma once

#include <QString>

#include <optional>

namespace lyravo {

// Secrets kept in settings files are stored protected: sealed with a per-user key that lives
// in the user's private config folder (".../lyravo/protect.key", mode 0600), encoded as
// Base64 and marked with the prefix "lyvprot1:".
inline constexpr char16_t kProtectedMark[] = u"lyvprot1:";

bool isProtectedValue(const QString& stored);
// The marked, sealed form; nothing when no key can be made or kept.
std::optional<QString> protectValue(const QString& plain);
// The plain value of a marked text; nothing when it cannot be opened (other user's key,
// damaged text).
std::optional<QString> unprotectValue(const QString& stored);

} // namespace lyravo
