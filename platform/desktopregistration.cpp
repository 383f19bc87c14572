#include "platform/desktopregistration.h"

#include "common/files.h"
#include "common/programnames.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace lyravo {
namespace {

bool isAsciiLetterOrDigit(QChar c) {
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

bool isValidScheme(const QString& scheme) {
    return !scheme.isEmpty() && std::all_of(scheme.begin(), scheme.end(), [](QChar c) {
        return isAsciiLetterOrDigit(c) || c == u'+' || c == u'-' || c == u'.';
    });
}

// A desktop-file ID is also a list item in mimeapps.list, so it keeps to plain characters.
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return isAsciiLetterOrDigit(c) || c == u'.' || c == u'_' || c == u'-';
    });
}

// One argument of an Exec line: quoted when it holds a reserved character, with the quoting
// escapes inside the quotes, and "%" doubled since a single one starts a field code.
QString execArgument(const QString& argument) {
    static constexpr QStringView kReserved = u" \t\n\"'\\><~|&;$*?#()`";
    static constexpr QStringView kEscapedInQuotes = u"\"`$\\";
    const bool quote = std::any_of(argument.begin(), argument.end(),
                                   [](QChar c) { return kReserved.contains(c); });
    QString out = quote ? QStringLiteral("\"") : QString();
    for (const QChar c : argument) {
        if (quote && kEscapedInQuotes.contains(c))
            out += u'\\';
        out += c;
        if (c == u'%')
            out += u'%';
    }
    return quote ? out + u'"' : out;
}

// The key-file escapes of a string value, applied over the Exec quoting.
QString keyFileValue(const QString& value) {
    QString out;
    for (const QChar c : value) {
        if (c == u'\\')
            out += u"\\\\";
        else if (c == u'\n')
            out += u"\\n";
        else if (c == u'\t')
            out += u"\\t";
        else if (c == u'\r')
            out += u"\\r";
        else
            out += c;
    }
    return out;
}

QByteArray desktopEntry(const QString& scheme, const QString& handlerProgram) {
    const QStringList lines = {
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        u"Name=" + programs::kPlayerTitle,
        QStringLiteral("NoDisplay=true"),
        QStringLiteral("Terminal=false"),
        u"MimeType=x-scheme-handler/" + scheme + u';',
        u"Exec=" + desktopExecValue(handlerProgram) + u" %u",
    };
    return (lines.join(u'\n') + u'\n').toUtf8();
}

// Adds `header` and `entry` at the end of a file's lines, a blank line apart from what is
// there; `lines` ends with the empty text after the last line end.
void appendGroup(QList<QByteArray>& lines, const QByteArray& header, const QByteArray& entry) {
    const qsizetype end = lines.size() - 1;
    if (end > 0 && !lines.at(end - 1).trimmed().isEmpty())
        lines.insert(end, QByteArray());
    lines.insert(lines.size() - 1, header);
    lines.insert(lines.size() - 1, entry);
}

// What setting an entry in the lines of a key file found: whether the key was there, whether
// a value had to change, and where a new entry goes (after the last entry of the group's
// first appearance; -1 when the group is missing).
struct EntryScan {
    bool found = false;
    bool changed = false;
    qsizetype insertAt = -1;
};

// Gives every entry of `key` in `header`'s group the value, wherever the group appears (readers
// merge repeated groups); `lines` ends with the empty text after the last line end.
EntryScan setExistingEntries(QList<QByteArray>& lines, const QByteArray& header,
                             const QByteArray& key, const QByteArray& value) {
    EntryScan scan;
    bool inGroup = false;
    int appearances = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.startsWith('[')) {
            inGroup = line == header;
            appearances += inGroup ? 1 : 0;
            if (inGroup && appearances == 1)
                scan.insertAt = i + 1;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inGroup || line.startsWith('#') || equals <= 0)
            continue;
        if (appearances == 1)
            scan.insertAt = i + 1;
        if (line.left(equals).trimmed() != key)
            continue;
        scan.found = true;
        if (line.mid(equals + 1).trimmed() != value) {
            lines[i] = key + '=' + value;
            scan.changed = true;
        }
    }
    return scan;
}

// `file` with `key=value` in `group`, every other line kept as it is: an existing entry takes
// the value, else the entry is added to the group, and a missing group is added at the end.
// Unchanged content comes back as it was.
QByteArray withEntry(const QByteArray& file, const QByteArray& group, const QByteArray& key,
                     const QByteArray& value) {
    QList<QByteArray> lines = file.split('\n');
    if (!lines.last().isEmpty())
        lines.append(QByteArray()); // a changed file ends with a line end
    const QByteArray header = '[' + group + ']';
    const EntryScan scan = setExistingEntries(lines, header, key, value);
    if (scan.found)
        return scan.changed ? lines.join('\n') : file;
    if (scan.insertAt < 0)
        appendGroup(lines, header, key + '=' + value);
    else
        lines.insert(scan.insertAt, key + '=' + value);
    return lines.join('\n');
}

// Writes the file only when its content differs, making its folder when missing.
bool writeIfChanged(const QString& path, const QByteArray& content) {
    if (readFile(path) == content)
        return true;
    QDir().mkpath(QFileInfo(path).path());
    return writeFileAtomically(path, content);
}

} // namespace

QString desktopExecValue(const QString& program) {
    return keyFileValue(execArgument(program));
}

bool DesktopRegistration::registerSchemeHandler(const QString& scheme,
                                                const QString& handlerProgram) {
    const QString program = FileName(handlerProgram);
    if (!isValidScheme(scheme) || !isPlainFileName(program))
        return false;
    const QString desktopName = u"lyravo-" + program + u".desktop";
    const QString applications =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/applications/";
    if (!writeIfChanged(applications + desktopName, desktopEntry(scheme, handlerProgram)))
        return false;
    const QString mimeApps =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/mimeapps.list";
    // An association file we cannot read is left alone rather than replaced.
    const std::optional<QByteArray> associations =
        QFileInfo::exists(mimeApps) ? readFile(mimeApps) : QByteArray();
    if (!associations)
        return false;
    return writeIfChanged(mimeApps, withEntry(*associations, "Default Applications",
                                              "x-scheme-handler/" + scheme.toLatin1(),
                                              desktopName.toLatin1()));
}

} // namespace lyravo
