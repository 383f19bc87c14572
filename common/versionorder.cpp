/*
 * Compares two version texts with a collator for the default locale; equal texts are not newer.
 */
#include "common/versionorder.h"

#include <QCollator>
#include <QLocale>

namespace lyravo {

bool isNewerVersion(const QString& candidate, const QString& version) {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(candidate, version) > 0;
}

} // namespace lyravo
