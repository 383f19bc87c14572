#pragma once

#include "platform/dialogs.h"

#include <utility>

namespace lyravo {

class QtDialogs final : public Dialogs {
public:
    // `applicationTitle` is the title of message boxes that have none of their own.
    explicit QtDialogs(QString applicationTitle)
        : applicationTitle_(std::move(applicationTitle)) {}

    QStringList openFiles(const QString& title, const QString& filter, bool multiSelect) override;
    QString saveFile(const QString& title, const QString& filter,
                     const QString& suggestedName) override;
    QString pickFolder(const QString& title) override;
    MessageAnswer messageBox(const QString& text, MessageButtons buttons, MessageIcon icon,
                             const QString& title) override;

private:
    QString applicationTitle_;
};

} // namespace lyravo
