#include "tests/support/fakepage.h"

namespace lyravo::test {

void FakePage::runScript(const QString& script) {
    scripts.append(script);
    log.append(u"run " + script);
}

QString FakePage::readField(const QString& form, const QString& field) {
    fieldReads.append(form + u'/' + field);
    log.append(u"read " + form + u'/' + field);
    return fields.value({form, field});
}

void FakePage::writeField(const QString& form, const QString& field, const QString& text) {
    fields.insert({form, field}, text);
    log.append(u"write " + form + u'/' + field + u'=' + text);
    if (onWrite)
        onWrite(form, field, text);
}

void FakePage::clickField(const QString& form, const QString& field) {
    clicks.append(form + u'/' + field);
    log.append(u"click " + form + u'/' + field);
}

} // namespace lyravo::test
