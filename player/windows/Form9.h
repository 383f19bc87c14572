#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace lyravo {

class Forms;

// The Open URL window: the user types a media address; Go hands it to the page, to play
// it ("open") or to add it to the playlist ("add").
class Form9 final : public QWidget {
    Q_OBJECT
public:
    explicit Form9(Forms& forms);

    QLineEdit* Text1;      // the address
    QPushButton* Command1; // "Go"
    QString mode;          // "open" or "add"

private:
    void go();

    Forms& forms_;
};

} // namespace lyravo
