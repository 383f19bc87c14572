#include "player/windows/Form9.h"

#include "platform/page.h"
#include "player/bridge/openurl.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"

#include <QLineEdit>
#include <QPushButton>

namespace lyravo {
namespace {

constexpr QSize kClientSize{313, 52};
constexpr QRect kAddressRect{8, 16, 241, 19}; // 120, 240, 3615 × 285 twips
constexpr QRect kGoRect{256, 16, 49, 17};     // 3840, 240, 735 × 255

} // namespace

Form9::Form9(Forms& forms)
    : Text1(new QLineEdit(this))
    , Command1(new QPushButton(QStringLiteral("Go"), this))
    , forms_(forms) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Open URL..."));
    setFixedSize(kClientSize);
    Text1->setGeometry(kAddressRect);
    Command1->setGeometry(kGoRect);
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &Form9::go);
    connect(Text1, &QLineEdit::returnPressed, this, &Form9::go);
}

void Form9::go() {
    if (forms_.isLoaded(u"frmMain")) {
        frmMain& main = forms_.main();
        main.mediaGrants.grantTypedAddress(Text1->text());
        main.page().runScript(openUrlScript(mode, Text1->text()));
    }
    forms_.unload(this);
}

} // namespace lyravo
