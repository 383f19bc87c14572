/*
 * Builds script source from plain strings: scriptCall passes each argument to scriptString, which
 * puts the text escaped by EscapeScriptText between two quotes of the same kind.
 */
#include "common/scriptquote.h"

namespace lyravo {

QString EscapeScriptText(QStringView text, QChar quote) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        // With the single quote as the enclosing kind, it's becomes it\'s, while a double quote
        // passes through unchanged.
        if (c == u'\\' || c == quote) {
            out += u'\\';
            out += c;
        } else if (c == u'\r') {
            out += u"\\r";
        } else if (c == u'\n') {
            out += u"\\n";
        } else {
            out += c;
        }
    }
    return out;
}

QString scriptString(QStringView text, QChar quote) {
    return quote + EscapeScriptText(text, quote) + quote;
}

QString scriptCall(QStringView function, std::initializer_list<QStringView> arguments) {
    QString call = function.toString() + u'(';
    bool first = true;
    for (const QStringView argument : arguments) {
        if (!first)
            call += u", ";
        call += scriptString(argument);
        first = false;
    }
    return call + u')';
}

} // namespace lyravo
