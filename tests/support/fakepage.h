#pragma once

#include "platform/page.h"

#include <QHash>
#include <QPair>
#include <QStringList>

#include <functional>

namespace lyravo::test {

// Records page calls and keeps page fields in a table; a missing field reads as empty.
class FakePage final : public Page {
public:
    void runScript(const QString& script) override;
    QString readField(const QString& form, const QString& field) override;
    void writeField(const QString& form, const QString& field, const QString& text) override;
    void clickField(const QString& form, const QString& field) override;
    QString title() override { return pageTitle; }
    QString bodyHtml() override { return refuses(QStringLiteral("body")) ? QString() : body; }

    QStringList scripts;
    QStringList clicks;
    QStringList fieldReads; // "form/field", in order
    // Every operation in order: "run <script>", "read <form>/<field>",
    // "write <form>/<field>=<text>", "click <form>/<field>".
    QStringList log;
    QHash<QPair<QString, QString>, QString> fields;
    // Called after each field the host writes, with the field as written: a page's own answer
    // to the host (writing its next command, say) goes into `fields` from here.
    std::function<void(const QString& form, const QString& field, const QString& text)> onWrite;
    QString pageTitle;
    QString body;
    // The document's `location.origin`; empty: a document that passes every origin check.
    QString documentOrigin;
    // The calls the document refused for its origin, written as in `log`.
    QStringList refused;

private:
    bool refuses(const QString& call);
};

} // namespace lyravo::test
