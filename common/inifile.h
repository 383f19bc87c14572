#pragma once

#include <QString>
#include <QStringList>

namespace lyravo {

// Private-profile (INI) files: "[section]" lines with "key=value" lines below them.
// Section and key names compare without regard to case; whatever is missing reads as
// the empty text. Files are read as text (UTF-8, else Windows-1252) and rewritten whole,
// atomically, as UTF-8 with CR LF line ends. Lines the routines do not touch (comments,
// other sections, unknown lines) are kept as they were.

// Longest value a read returns: the reader's buffer holds 255 characters with its terminator.
inline constexpr qsizetype kIniValueLimit = 254;

// One INI file in memory, for callers that read or change several keys and write the file
// once. The routines below are the same operations on a file.
class IniDocument {
public:
    // A missing or unreadable file gives an empty document.
    static IniDocument load(const QString& fileName);
    // The document of a file's text, as load() reads it.
    static IniDocument fromText(const QString& text);
    bool save(const QString& fileName) const;
    // The text save() writes.
    QString text() const;

    QString value(const QString& section, const QString& key) const;
    QString sectionText(const QString& section) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void replaceSection(const QString& section, const QString& value);

private:
    QStringList lines_;
};

// The key's value, cut to 254 characters; empty when file, section or key is missing.
QString ReadIni(const QString& fileName, const QString& section, const QString& key);
// The section's key lines, each followed by a NUL except the last, cut so that the list and
// its closing double NUL fit the reader's 255-character buffer.
QString ReadIniSection(const QString& fileName, const QString& section);
// Sets the key's value, creating file, section and key as needed.
bool WriteIni(const QString& fileName, const QString& section, const QString& key,
              const QString& value);
// Replaces every key line of the section by the NUL-separated lines of value; the empty text
// removes every key of the section (the section line stays).
bool WriteIniSection(const QString& fileName, const QString& section, const QString& value);

} // namespace lyravo
