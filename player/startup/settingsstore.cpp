#include "player/startup/settingsstore.h"

#include "common/inifile.h"
#include "platform/protectedvalue.h"

namespace lyravo {
namespace {

const QString kSettings = QStringLiteral("settings");
const QString kTwitter = QStringLiteral("twitter");

// A marked value is opened; an unmarked one is a plain password from an older file.
QString readPassword(const QString& stored) {
    if (!isProtectedValue(stored))
        return stored;
    return unprotectValue(stored).value_or(QString());
}

// The password line to write: the value sealed. A value that cannot be sealed keeps the
// line as it was, and so does a sealed value this user cannot open (another user's key, a
// damaged text) for which nothing new was set: neither is ever lost or written in the clear.
QString passwordLine(const QString& stored, const QString& plain) {
    if (plain.isEmpty() && isProtectedValue(stored) && !unprotectValue(stored))
        return stored;
    return protectValue(plain).value_or(stored);
}

} // namespace

std::optional<qint16> parseInt16(const QString& text) {
    bool ok = false;
    const short value = text.trimmed().toShort(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

StoredSettings readSettings(const QString& file) {
    const IniDocument ini = IniDocument::load(file);
    const auto read = [&ini](const QString& section, const char16_t* key) {
        return ini.value(section, QString::fromUtf16(key));
    };
    StoredSettings s;
    s.skin = read(kSettings, u"skin");
    s.hq = read(kSettings, u"hq");
    s.sync = read(kSettings, u"sync");
    s.width = parseInt16(read(kSettings, u"width"));
    s.height = parseInt16(read(kSettings, u"height"));
    s.twitterUsername = read(kTwitter, u"username");
    s.twitterPassword = readPassword(read(kTwitter, u"password"));
    s.autotweet = read(kTwitter, u"autotweet");
    s.clientToken = read(QStringLiteral("client"), u"token");
    s.siteTxt1 = read(QStringLiteral("site"), u"txt1");
    s.siteTxt2 = read(QStringLiteral("site"), u"txt2");
    return s;
}

// The whole change is made in memory and written once, so the file is never seen with
// its sections emptied.
bool writeSettings(const QString& file, const SettingsToWrite& v) {
    IniDocument ini = IniDocument::load(file);
    const QString password =
        passwordLine(ini.value(kTwitter, QStringLiteral("password")), v.twitterPassword);
    ini.replaceSection(kSettings, QString());
    ini.replaceSection(kTwitter, QString());
    ini.setValue(kSettings, QStringLiteral("width"), QString::number(v.widthTwips));
    ini.setValue(kSettings, QStringLiteral("height"), QString::number(v.heightTwips));
    ini.setValue(kSettings, QStringLiteral("skin"), v.skin);
    ini.setValue(kSettings, QStringLiteral("hq"), v.hq);
    ini.setValue(kSettings, QStringLiteral("sync"), v.sync);
    ini.setValue(kTwitter, QStringLiteral("autotweet"), v.autotweet);
    ini.setValue(kTwitter, QStringLiteral("username"), v.twitterUsername);
    ini.setValue(kTwitter, QStringLiteral("password"), password);
    return ini.save(file);
}

} // namespace lyravo
