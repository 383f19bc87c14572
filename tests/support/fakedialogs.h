#pragma once

#include "platform/dialogs.h"

#include <QList>

#include <functional>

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
    QStringList openFiles(QWidget* owner, const FileDialogSettings& settings) override {
        owners.append(owner);
        if (whileOpen)
            whileOpen();
        fileDialogs.append(settings);
        return fileAnswers.isEmpty() ? QStringList() : fileAnswers.takeFirst();
    }
    QString saveFile(QWidget* owner, const FileDialogSettings& settings) override {
        owners.append(owner);
        if (whileOpen)
            whileOpen();
        fileDialogs.append(settings);
        return textAnswers.isEmpty() ? QString() : textAnswers.takeFirst();
    }
    QString pickFolder(QWidget* owner, const QString& title) override {
        owners.append(owner);
        if (whileOpen)
            whileOpen();
        folderTitles.append(title);
        return textAnswers.isEmpty() ? QString() : textAnswers.takeFirst();
    }
    MessageAnswer messageBox(QWidget* owner, const QString& text, MessageButtons buttons,
                             MessageIcon icon, const QString& title) override {
        owners.append(owner);
        if (whileOpen)
            whileOpen();
        messages.append({text, buttons, icon, title});
        return messageAnswers.isEmpty() ? MessageAnswer::Cancel : messageAnswers.takeFirst();
    }

    QList<QStringList> fileAnswers;
    QStringList textAnswers;
    QList<MessageAnswer> messageAnswers;
    QList<FileDialogSettings> fileDialogs; // every open and save dialog shown, in order
    QList<MessageShown> messages;
    QStringList folderTitles; // every folder picker shown, by its prompt
    QList<QWidget*> owners;   // the asking window of every dialog and message box, in order
    // Runs while each dialog is open, as events do while a real one waits for the user.
    std::function<void()> whileOpen;
};

} // namespace lyravo::test
