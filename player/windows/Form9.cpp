/*
 * Lays out the address box and its button, and sends both the click and the Enter key to go, which
 * passes the typed text to the player and unloads the window.
 */
#include "player/windows/Form9.h"

#include "common/twips.h"
#include "platform/page.h"
#include "player/bridge/openurl.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"

#include <QLineEdit>
#include <QPushButton>

namespace lyravo {
namespace {

constexpr QSize kClientSize{313, 52};
constexpr QRect kAddressRect{120, 240, 3615, 285};
constexpr QRect kGoRect{3840, 240, 735, 255};

} // namespace

Form9::Form9(Forms& forms)
    : Text1(new QLineEdit(this))
    , Command1(new QPushButton(QStringLiteral("Go"), this))
    , forms_(forms) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Open URL..."));
    setFixedSize(kClientSize);
    Text1->setGeometry(twipsToScreenPixels(kAddressRect));
    Command1->setGeometry(twipsToScreenPixels(kGoRect));
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &Form9::go);
    // This is a plain QWidget, not a QDialog, so Enter in the address box arrives through this
    // signal, not through the default button.
    connect(Text1, &QLineEdit::returnPressed, this, &Form9::go);
}

void Form9::go() {
    if (frmMain* loaded = forms_.find<frmMain>()) {
        frmMain& main = *loaded;
        // The grant comes before the script, so it is in place when the page acts on the address.
        main.mediaGrants.grantTypedAddress(Text1->text());
        main.page().runScript(openUrlScript(mode, Text1->text()));
    }
    forms_.unload(this);
}

} // namespace lyravo
