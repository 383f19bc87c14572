#include "player/windows/Console.h"

#include "common/twips.h"
#include "platform/page.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace lyravo {
namespace {

constexpr QSize kClientSize{4680, 1005};
constexpr QRect kScriptRect{120, 120, 4455, 285};
constexpr QRect kSubmitRect{120, 480, 4455, 375};

} // namespace

Console::Console(Forms& forms)
    : Text1(new QLineEdit(this))
    , Command1(new QPushButton(QStringLiteral("Submit"), this))
    , forms_(forms) {
    setWindowFlags(Qt::Tool);
    setWindowTitle(QStringLiteral("Lyravo Console"));
    resize(twipsToScreenPixels(kClientSize));
    Text1->setGeometry(twipsToScreenPixels(kScriptRect));
    Command1->setGeometry(twipsToScreenPixels(kSubmitRect));
    connect(Command1, &QPushButton::clicked, this, &Console::submit);
    Text1->installEventFilter(this);
}

// The text stays in the box; whatever the script does or fails to do is the page's.
void Console::submit() {
    if (frmMain* main = forms_.find<frmMain>())
        main->page().runScript(Text1->text());
}

// Enter runs the script as it is released, as the button does.
bool Console::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            submit();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lyravo
