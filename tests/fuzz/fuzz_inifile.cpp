// An INI file as the programs read it, then a key set and the file written and read again.

#include "common/inifile.h"
#include "common/textcodec.h"
#include "tests/fuzz/fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

using namespace lyravo;

// Only a non-empty run of ASCII letters and digits passes, which leaves out brackets, equals
// signs, quotes, blanks and line breaks; the checks that expect a text back exactly are made for
// such texts alone.
bool isPlainName(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

// As save() and load() pass it through the file.
IniDocument writtenAndRead(const IniDocument& document) {
    return IniDocument::fromText(decodeText(document.text().toUtf8()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // The three strings are taken from the front of the input, each ending at its limit or at a
    // backslash followed by another character; whatever remains is the INI file.
    const QString section = QString::fromStdString(input.ConsumeRandomLengthString(32));
    const QString key = QString::fromStdString(input.ConsumeRandomLengthString(32));
    const QString value = QString::fromStdString(input.ConsumeRandomLengthString(300));
    const std::string file = input.ConsumeRemainingBytesAsString();

    IniDocument document =
        IniDocument::fromText(decodeText(QByteArray(file.data(), qsizetype(file.size()))));
    FUZZ_CHECK(document.value(section, key).size() <= kIniValueLimit);
    FUZZ_CHECK(document.sectionText(section).size() <= 253);
    const bool plain = isPlainName(section) && isPlainName(key) && isPlainName(value);
    const bool roundTrips = !fuzz::startsWithByteOrderMark(document.text());

    IniDocument changed = document;
    changed.setValue(section, key, value);
    if (plain) {
        // A value longer than kIniValueLimit is expected back cut to its first kIniValueLimit
        // characters.
        FUZZ_CHECK(changed.value(section, key) == value.left(kIniValueLimit));
        if (roundTrips)
            FUZZ_CHECK(writtenAndRead(changed).value(section, key) == value.left(kIniValueLimit));
    }
    if (roundTrips)
        FUZZ_CHECK(writtenAndRead(changed).text() == changed.text());

    // The section's key lines replaced by the value's NUL-separated lines.
    IniDocument replaced = document;
    replaced.replaceSection(section, value);
    if (isPlainName(section) && isPlainName(key)) {
        // The replacement before this one may have left lines of any shape. With section "a" and
        // key "b" the section must now read exactly "b=1", so nothing of those lines may survive.
        replaced.replaceSection(section, key + u"=1");
        FUZZ_CHECK(replaced.sectionText(section) == key + u"=1");
    }
    return 0;
}
