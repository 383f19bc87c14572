#include "common/inifile.h"

#include "common/files.h"

#include <QStringList>

#include <optional>

namespace lyravo {
namespace {

constexpr qsizetype kSectionBufferLimit = 253; // 255 less the list's double NUL

// The text as lines, without their line ends; CR LF, LF and CR all end a line.
QStringList splitLines(const QString& text) {
    if (text.isEmpty())
        return {};
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = normalized.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<QString> sectionName(const QString& line) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

bool isComment(const QString& line) {
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(u';');
}

struct KeyLine {
    QString key;
    QString value;
};

std::optional<KeyLine> keyLine(const QString& line) {
    if (isComment(line) || sectionName(line))
        return std::nullopt;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    return KeyLine{line.left(equals).trimmed(), line.mid(equals + 1).trimmed()};
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value in matching single or double quotes is read without them.
QString unquoted(const QString& value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// Where a section's lines lie: [header, end) with end at the next section line.
struct SectionSpan {
    qsizetype header = -1;
    qsizetype end = -1;
};

std::optional<SectionSpan> findSection(const QStringList& lines, const QString& section) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<QString> name = sectionName(lines[i]);
        if (!name || !sameName(*name, section))
            continue;
        qsizetype end = i + 1;
        while (end < lines.size() && !sectionName(lines[end]))
            ++end;
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

// Index just after the section's last non-blank line, where a new key line belongs.
qsizetype insertionPoint(const QStringList& lines, const SectionSpan& span) {
    qsizetype at = span.end;
    while (at > span.header + 1 && lines[at - 1].trimmed().isEmpty())
        --at;
    return at;
}

// A value with a line break would start new lines of its own (a new key, or a whole new
// section); a line is kept one line by turning breaks into blanks.
QString oneLine(QString text) {
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text;
}

} // namespace

IniDocument IniDocument::load(const QString& fileName) {
    return fromText(readTextFile(fileName).value_or(QString()));
}

IniDocument IniDocument::fromText(const QString& text) {
    IniDocument document;
    document.lines_ = splitLines(text);
    return document;
}

bool IniDocument::save(const QString& fileName) const {
    return writeTextFile(fileName, text());
}

QString IniDocument::text() const {
    QString text;
    for (const QString& line : lines_)
        text += line + u"\r\n";
    return text;
}

QString IniDocument::value(const QString& section, const QString& key) const {
    const std::optional<SectionSpan> span = findSection(lines_, section);
    if (!span)
        return {};
    for (qsizetype i = span->header + 1; i < span->end; ++i) {
        const std::optional<KeyLine> entry = keyLine(lines_[i]);
        if (entry && sameName(entry->key, key))
            return unquoted(entry->value).left(kIniValueLimit);
    }
    return {};
}

QString IniDocument::sectionText(const QString& section) const {
    const std::optional<SectionSpan> span = findSection(lines_, section);
    if (!span)
        return {};
    QStringList keyLines;
    for (qsizetype i = span->header + 1; i < span->end; ++i) {
        if (const std::optional<KeyLine> entry = keyLine(lines_[i]))
            keyLines.append(entry->key + u'=' + entry->value);
    }
    return keyLines.join(QChar(u'\0')).left(kSectionBufferLimit);
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    const QString line = oneLine(key) + u'=' + oneLine(value);
    const std::optional<SectionSpan> span = findSection(lines_, section);
    if (!span) {
        lines_.append(u'[' + oneLine(section) + u']');
        lines_.append(line);
        return;
    }
    for (qsizetype i = span->header + 1; i < span->end; ++i) {
        const std::optional<KeyLine> entry = keyLine(lines_[i]);
        if (entry && sameName(entry->key, key)) {
            lines_[i] = line;
            return;
        }
    }
    lines_.insert(insertionPoint(lines_, *span), line);
}

void IniDocument::replaceSection(const QString& section, const QString& value) {
    QStringList newKeys;
    for (const QString& line : value.split(QChar(u'\0'), Qt::SkipEmptyParts))
        newKeys.append(oneLine(line));

    const std::optional<SectionSpan> span = findSection(lines_, section);
    if (!span) {
        lines_.append(u'[' + oneLine(section) + u']');
        lines_.append(newKeys);
        return;
    }
    // Key lines go; comments and blank lines of the section stay where they were.
    QStringList rest = lines_.mid(0, span->header + 1);
    for (qsizetype i = span->header + 1; i < span->end; ++i) {
        if (!keyLine(lines_[i]))
            rest.append(lines_[i]);
    }
    const SectionSpan shrunk{span->header, rest.size()};
    rest.append(lines_.mid(span->end));
    const qsizetype at = insertionPoint(rest, shrunk);
    for (qsizetype i = 0; i < newKeys.size(); ++i)
        rest.insert(at + i, newKeys[i]);
    lines_ = rest;
}

QString ReadIni(const QString& fileName, const QString& section, const QString& key) {
    return IniDocument::load(fileName).value(section, key);
}

QString ReadIniSection(const QString& fileName, const QString& section) {
    return IniDocument::load(fileName).sectionText(section);
}

bool WriteIni(const QString& fileName, const QString& section, const QString& key,
              const QString& value) {
    IniDocument document = IniDocument::load(fileName);
    document.setValue(section, key, value);
    return document.save(fileName);
}

bool WriteIniSection(const QString& fileName, const QString& section, const QString& value) {
    IniDocument document = IniDocument::load(fileName);
    document.replaceSection(section, value);
    return document.save(fileName);
}

} // namespace lyravo
