#pragma once

#include <QObject>
#include <QString>

namespace lyravo {

// A hidden text box: a text that other code writes, whose every change is an event. The main
// window's mailbox and protocol inbox are text boxes; their handlers empty them again, which
// is itself a change, to the empty text.
class TextBox final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QString& text() const { return text_; }
    // Announces the new text when it differs from the old one. A handler may change the text
    // again; the handlers still running keep the text they were given.
    void setText(const QString& text) {
        if (text == text_)
            return;
        text_ = text;
        const QString announced = text_;
        Q_EMIT changed(announced);
    }

Q_SIGNALS:
    void changed(const QString& text);

private:
    QString text_;
};

} // namespace lyravo
