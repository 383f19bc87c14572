/*
 * Plays the document inside the browser. Each operation passes the origin check first, then is
 * recorded and, for fields, served from a table keyed by form and field. A refused call leaves its
 * line among the refusals and has no other effect.
 */
#include "tests/support/fakepage.h"

namespace lyravo::test {

// A call of a document of another origin than the required one is refused, as the real
// document's own check refuses it.
bool FakePage::refuses(const QString& call) {
    const std::optional<QString>& origin = requiredOrigin();
    // Refusing takes a required origin, a non-empty document origin and a difference between the
    // two.
    if (!origin || documentOrigin.isEmpty() || *origin == documentOrigin)
        return false;
    refused.append(call);
    return true;
}

void FakePage::runScript(const QString& script) {
    if (refuses(u"run " + script))
        return;
    scripts.append(script);
    log.append(u"run " + script);
}

QString FakePage::readField(const QString& form, const QString& field) {
    if (refuses(u"read " + form + u'/' + field))
        return {};
    fieldReads.append(form + u'/' + field);
    log.append(u"read " + form + u'/' + field);
    return fields.value({form, field});
}

void FakePage::writeField(const QString& form, const QString& field, const QString& text) {
    if (refuses(u"write " + form + u'/' + field + u'=' + text))
        return;
    fields.insert({form, field}, text);
    log.append(u"write " + form + u'/' + field + u'=' + text);
    // The hook runs last: the field is already stored and logged, so whatever the hook puts into
    // the table is not overwritten by this write.
    if (onWrite)
        onWrite(form, field, text);
}

void FakePage::clickField(const QString& form, const QString& field) {
    if (refuses(u"click " + form + u'/' + field))
        return;
    clicks.append(form + u'/' + field);
    log.append(u"click " + form + u'/' + field);
}

} // namespace lyravo::test
