#include "platform/qtdialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace lyravo {
namespace {

QMessageBox::StandardButtons standardButtons(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

MessageAnswer answerOf(int button) {
    switch (button) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    default:
        return MessageAnswer::Ok;
    }
}

} // namespace

QStringList QtDialogs::openFiles(const FileDialogSettings& settings) {
    if (settings.multiSelect)
        return QFileDialog::getOpenFileNames(nullptr, settings.title, settings.folder,
                                             settings.filter);
    const QString file =
        QFileDialog::getOpenFileName(nullptr, settings.title, settings.folder, settings.filter);
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QString QtDialogs::saveFile(const FileDialogSettings& settings) {
    return QFileDialog::getSaveFileName(nullptr, settings.title, settings.folder, settings.filter,
                                        nullptr, QFileDialog::DontConfirmOverwrite);
}

QString QtDialogs::pickFolder(const QString& title) {
    return QFileDialog::getExistingDirectory(nullptr, title);
}

MessageAnswer QtDialogs::messageBox(const QString& text, MessageButtons buttons, MessageIcon icon,
                                    const QString& title) {
    QMessageBox box(boxIcon(icon), title.isEmpty() ? applicationTitle_ : title, text,
                    standardButtons(buttons));
    return answerOf(box.exec());
}

} // namespace lyravo
