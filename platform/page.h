#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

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

    // While an origin is required, every call above that reaches into the document (scripts,
    // field reads, writes and clicks, the body) runs only in a document whose `location.origin` is
    // that text: any other document runs nothing, changes nothing and answers empty. The document
    // itself checks it as the call runs, so a navigation between the host's last look at the
    // address and the call cannot hand a foreign document what was meant for the player's own. Set
    // it through PageOrigin.
    const std::optional<QString>& requiredOrigin() const { return requiredOrigin_; }

private:
    friend class PageOrigin;
    std::optional<QString> requiredOrigin_;
};

// Requires an origin of the page's document for the calls made while it lives. An empty
// origin (a base that is no web address) is one that no document has.
class PageOrigin {
public:
    PageOrigin(Page& page, const QString& origin)
        : page_(page)
        , previous_(page.requiredOrigin_) {
        page.requiredOrigin_ = origin;
    }
    ~PageOrigin() { page_.requiredOrigin_ = previous_; }
    PageOrigin(const PageOrigin&) = delete;
    PageOrigin& operator=(const PageOrigin&) = delete;

private:
    Page& page_;
    std::optional<QString> previous_;
};

} // namespace lyravo
