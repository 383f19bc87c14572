/*
 * Shows Qt file dialogs and message boxes and returns what the user chose. Each call builds its
 * dialog on the stack under the owner's top-level window, lets attachToOwner() settle modality and
 * stacking, then blocks in exec() until the dialog closes. A cancelled file dialog comes back as
 * an empty list or string; message box buttons are mapped to Qt's and the pressed one back again.
 */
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
    // Reached only by a value outside the cases above; the box still gets a button to close it.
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
    // Ok, the one other button standardButtons() ever offers.
    default:
        return MessageAnswer::Ok;
    }
}

// The owner may be a widget deep inside a window; without an owner the dialog has no parent.
QWidget* windowOf(QWidget* owner) {
    return owner ? owner->window() : nullptr;
}

// Belongs to the asking window and is modal to it; an always-on-top owner would cover a
// dialog of the normal level, so the dialog joins its level.
void attachToOwner(QDialog& dialog, QWidget* owner) {
    // With no owner there is no window to be modal to, so the whole application is blocked
    // instead.
    dialog.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    if (owner && windowOf(owner)->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
}

// exec() runs a nested event loop, so timers and other events are still handled while the dialog
// is open.
QStringList runFileDialog(QFileDialog& dialog, QWidget* owner) {
    attachToOwner(dialog, owner);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QFileDialog::FileMode openMode(const FileDialogSettings& settings) {
    return settings.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile;
}

} // namespace

QStringList QtDialogs::openFiles(QWidget* owner, const FileDialogSettings& settings) {
    QFileDialog dialog(windowOf(owner), settings.title, settings.folder, settings.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(openMode(settings));
    return runFileDialog(dialog, owner);
}

QString QtDialogs::saveFile(QWidget* owner, const FileDialogSettings& settings) {
    QFileDialog dialog(windowOf(owner), settings.title, settings.folder, settings.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The name of an existing file is returned without a question to the user.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // value(0) turns the empty list of a cancelled dialog into an empty string, where indexing
    // would be out of range.
    return runFileDialog(dialog, owner).value(0);
}

QString QtDialogs::pickFolder(QWidget* owner, const QString& title) {
    QFileDialog dialog(windowOf(owner), title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return runFileDialog(dialog, owner).value(0);
}

MessageAnswer QtDialogs::messageBox(QWidget* owner, const QString& text, MessageButtons buttons,
                                    MessageIcon icon, const QString& title) {
    QMessageBox box(boxIcon(icon), title.isEmpty() ? applicationTitle_ : title, text,
                    standardButtons(buttons), windowOf(owner));
    // Text such as "<b>" is shown literally; by default Qt would guess whether it is rich text.
    box.setTextFormat(Qt::PlainText);
    attachToOwner(box, owner);
    return answerOf(box.exec());
}

} // namespace lyravo
