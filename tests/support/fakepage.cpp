#include "tests/support/fakepage.h"

namespace lyravo::test {

QString FakePage::readField(const QString& form, const QString& field) {
    fieldReads.append(form + u'/' + field);
    return fields.value({form, field});
}

void FakePage::writeField(const QString& form, const QString& field, const QString& text) {
    fields.insert({form, field}, text);
}

} // namespace lyravo::test
