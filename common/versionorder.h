#pragma once

#include <QString>

namespace lyravo {

// True when a version text sorts after the version it is compared with: a textual comparison
// under the user's locale without regard to case, not a numeric one ("2.10" is newer than
// "2.00", "10.00" is not). The text is taken whole, line breaks and all. The player's update
// check and the updater's refusal of older archives both decide by this one rule.
bool isNewerVersion(const QString& candidate, const QString& version);

} // namespace lyravo
