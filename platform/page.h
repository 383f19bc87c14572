#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lyravo {

struct FieldName {
    QString form;
    QString field;
};

// The document shown in a hosted browser, as the host reaches into it: page calls run
// script text, page fields are the values of named elements of named forms.
class Page {
public:
    virtual ~Page() = default;

    // Runs script in the page. Errors are ignored; calls run in the order they were made.
    virtual void runScript(const QString& script) = 0;
    // Value of the element `field` of the form `form`; empty when either is missing, when no
    // document is loaded or when the page does not answer in time.
    virtual QString readField(const QString& form, const QString& field) = 0;
    // Several fields at once, in the order asked (each as readField would give it). A page
    // in another process answers them in one round trip.
    virtual QStringList readFields(const QList<FieldName>& fields) {
        QStringList values;
        for (const FieldName& name : fields)
            values.append(readField(name.form, name.field));
        return values;
    }
    // Sets the element's value; does nothing when form or element is missing.
    virtual void writeField(const QString& form, const QString& field, const QString& text) = 0;
    // Clicks the element `field` of the form `form`; does nothing when either is missing.
    virtual void clickField(const QString& form, const QString& field) = 0;
    virtual QString title() = 0;
    virtual QString bodyHtml() = 0;
};

} // namespace lyravo
