#pragma once

#include "platform/dialogs.h"

#include <QList>

namespace lyravo::test {

struct MessageShown {
    QString text;
    MessageButtons buttons;
    MessageIcon icon;
    QString title;
};

// Answers from scripted queues; an empty queue answers as a cancelled dialog.
class FakeDialogs final : public Dialogs {
public:
    QStringList openFiles(const QString&, const QString& filter, bool multiSelect) override {
        filters.append(filter);
        lastMultiSelect = multiSelect;
        return fileAnswers.isEmpty() ? QStringList() : fileAnswers.takeFirst();
    }
    QString saveFile(const QString&, const QString& filter, const QString&) override {
        filters.append(filter);
        return textAnswers.isEmpty() ? QString() : textAnswers.takeFirst();
    }
    QString pickFolder(const QString&) override {
        return textAnswers.isEmpty() ? QString() : textAnswers.takeFirst();
    }
    MessageAnswer messageBox(const QString& text, MessageButtons buttons, MessageIcon icon,
                             const QString& title) override {
        messages.append({text, buttons, icon, title});
        return messageAnswers.isEmpty() ? MessageAnswer::Cancel : messageAnswers.takeFirst();
    }

    QList<QStringList> fileAnswers;
    QStringList textAnswers;
    QList<MessageAnswer> messageAnswers;
    QStringList filters;
    bool lastMultiSelect = false;
    QList<MessageShown> messages;
};

} // namespace lyravo::test
