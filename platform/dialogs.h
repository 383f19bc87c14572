#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace lyravo {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning, Critical, Question };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// What a file dialog shows. `filter` uses Qt's form: "Media Files (*.mp3 *.wav);;All Files (*)".
// The file name field starts empty; `folder` empty starts in the dialog's own choice.
struct FileDialogSettings {
    QString title;
    QString filter;
    QString folder;
    bool multiSelect = false;
};

// Modal dialogs. Each returns what the user chose; cancelling gives the empty result.
// `owner` is the window that asks: the dialog belongs to it, is modal to it and stays above
// it, also when it is an always-on-top window such as the mini player. Texts are shown as
// plain text, never as markup.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The chosen files, full paths in the order the dialog returns them.
    virtual QStringList openFiles(QWidget* owner, const FileDialogSettings& settings) = 0;
    // The name exactly as chosen or typed; no extension is added and no overwrite question
    // is asked.
    virtual QString saveFile(QWidget* owner, const FileDialogSettings& settings) = 0;
    virtual QString pickFolder(QWidget* owner, const QString& title) = 0;
    // An empty title shows the program's application title.
    virtual MessageAnswer messageBox(QWidget* owner, const QString& text, MessageButtons buttons,
                                     MessageIcon icon, const QString& title) = 0;
};

} // namespace lyravo
