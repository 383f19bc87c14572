#pragma once

#include <QString>
#include <QStringList>

namespace lyravo {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning, Critical, Question };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// Modal dialogs. Each returns what the user chose; cancelling gives the empty result.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // `filter` uses Qt's form: "Media Files (*.mp3 *.wav);;All Files (*)".
    virtual QStringList openFiles(const QString& title, const QString& filter,
                                  bool multiSelect) = 0;
    virtual QString saveFile(const QString& title, const QString& filter,
                             const QString& suggestedName) = 0;
    virtual QString pickFolder(const QString& title) = 0;
    // An empty title shows the program's application title.
    virtual MessageAnswer messageBox(const QString& text, MessageButtons buttons, MessageIcon icon,
                                     const QString& title) = 0;
};

} // namespace lyravo
