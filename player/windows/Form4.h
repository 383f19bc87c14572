#pragma once

#include <QWidget>

class QLabel;

namespace lyravo {

class Forms;

// The loading window, shown while the main window reloads its page.
class Form4 final : public QWidget {
    Q_OBJECT
public:
    explicit Form4(Forms& forms);

    QLabel* Label1; // status message

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace lyravo
