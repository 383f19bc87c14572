#include "common/installsettings.h"

#include "common/inifile.h"
#include "common/textcodec.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lyravo {
namespace {

// What the file's owner and mode say against it; empty when only this user or root can
// change it.
QString refusalOf(const struct stat& status, const QString& file) {
    if (status.st_uid != ::geteuid() && status.st_uid != 0)
        return QStringLiteral("The installation settings %1 belong to another user (user id %2); "
                              "only you or root may own them.")
            .arg(file)
            .arg(status.st_uid);
    if (status.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("Other users can change the installation settings %1 (mode %2); "
                              "make the file writable by its owner only.")
            .arg(file)
            .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

// The file's text and what its owner and mode say against it, both taken from one opened
// file, so that the file checked is the file read. A missing or unreadable file has no text
// and no refusal.
struct CheckedFile {
    QString text;
    QString refusal;
};

CheckedFile readCheckedFile(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QFile opened;
    if (!opened.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return {};
    if (QString refusal = refusalOf(status, file); !refusal.isEmpty())
        return {QString(), refusal};
    return {decodeText(opened.readAll()), QString()};
}

QString baseUrl(const IniDocument& ini, const QString& key) {
    QString value = ini.value(QStringLiteral("servers"), key);
    while (value.endsWith(u'/'))
        value.chop(1);
    return value.isEmpty() ? QString::fromUtf16(kDefaultServerBase) : value;
}

} // namespace

QString installFile(const QString& programFolder) {
    return programFolder + u'/' + QString::fromUtf16(kInstallFileName);
}

InstallSettings readInstallSettings(const QString& programFolder) {
    const CheckedFile checked = readCheckedFile(installFile(programFolder));
    const IniDocument ini = IniDocument::fromText(checked.text);
    return {baseUrl(ini, QStringLiteral("player")), baseUrl(ini, QStringLiteral("site")),
            ini.value(QStringLiteral("update"), QStringLiteral("public_key")).trimmed(),
            checked.refusal};
}

QString readInstallValue(const QString& programFolder, const QString& section, const QString& key) {
    const CheckedFile checked = readCheckedFile(installFile(programFolder));
    return IniDocument::fromText(checked.text).value(section, key);
}

} // namespace lyravo
