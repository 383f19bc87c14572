#pragma once

#include "platform/dialogs.h"

#include <utility>

namespace lyravo {

class QtDialogs final : public Dialogs {
public:
    // `applicationTitle` is the title of message boxes that have none of their own.
    explicit QtDialogs(QString applicationTitle)
        : applicationTitle_(std::move(applicationTitle)) {}

    QStringList openFiles(const FileDialogSettings& settings) override;
    QString saveFile(const FileDialogSettings& settings) override;
    QString pickFolder(const QString& title) override;
    MessageAnswer messageBox(const QString& text, MessageButtons buttons, MessageIcon icon,
                             const QString& title) override;

private:
    QString applicationTitle_;
};

} // namespace lyravo
