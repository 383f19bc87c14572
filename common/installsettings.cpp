#include "common/installsettings.h"

#include "common/inifile.h"

namespace lyravo {
namespace {

QString baseUrl(const QString& file, const QString& key) {
    QString value = ReadIni(file, QStringLiteral("servers"), key);
    while (value.endsWith(u'/'))
        value.chop(1);
    return value.isEmpty() ? QString::fromUtf16(kDefaultServerBase) : value;
}

} // namespace

InstallSettings readInstallSettings(const QString& programFolder) {
    const QString file = programFolder + u'/' + QString::fromUtf16(kInstallFileName);
    return {baseUrl(file, QStringLiteral("player")), baseUrl(file, QStringLiteral("site")),
            ReadIni(file, QStringLiteral("update"), QStringLiteral("public_key")).trimmed()};
}

} // namespace lyravo
