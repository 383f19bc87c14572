#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace lyravo {

class Forms;

// A developer's box: the typed text runs as script in the player page.
class Console final : public QWidget {
    Q_OBJECT
public:
    explicit Console(Forms& forms);

    QLineEdit* Text1;      // the script
    QPushButton* Command1; // "Submit"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit();

    Forms& forms_;
};

} // namespace lyravo
