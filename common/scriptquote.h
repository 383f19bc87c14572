#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <initializer_list>

namespace lyravo {

// The one quoting rule for text placed into script string literals: each backslash is
// doubled, each quote of the enclosing kind gets a backslash, and CR and LF are written
// as \r and \n. The page function then receives the text character for character.
QString EscapeScriptText(QStringView text, QChar quote = u'\'');
// The text as a whole literal, enclosing quotes included.
QString scriptString(QStringView text, QChar quote = u'\'');
// A call of a page function with string arguments, each single-quoted by the rule above and
// separated by a comma and a blank: name('a', 'b'). Without arguments: name().
QString scriptCall(QStringView function, std::initializer_list<QStringView> arguments = {});

} // namespace lyravo
