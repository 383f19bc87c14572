#pragma once

#include "platform/dialogs.h"

#include <utility>

namespace lyravo {

class QtDialogs final : public Dialogs {
public:
    // `applicationTitle` is the title of message boxes that have none of their own.
    explicit QtDialogs(QString applicationTitle)
        : applicationTitle_(std::move(applicationTitle)) {}

    QStringList openFiles(QWidget* owner, const FileDialogSettings& settings) override;
    QString saveFile(QWidget* owner, const FileDialogSettings& settings) override;
    QString pickFolder(QWidget* owner, const QString& title) override;
    MessageAnswer messageBox(QWidget* owner, const QString& text, MessageButtons buttons,
                             MessageIcon icon, const QString& title) override;

private:
    QString applicationTitle_;
};

} // namespace lyravo
