/*
 * Collects a user name and password and passes them to the player page as a script call; the
 * sign-in itself happens in that page. Go, or Enter in the password box, sends the values and
 * unloads the window, whereas the close picture merely hides it, so what was typed is still there
 * when the command opens it again. A link below the boxes leads to the registration page in the
 * browser.
 */
#include "player/windows/Form5.h"

#include "common/accessiblebutton.h"
#include "common/installsettings.h"
#include "common/programfolder.h"
#include "common/scriptquote.h"
#include "common/textfit.h"
#include "common/twips.h"
#include "common/windowdrag.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "player/bridge/documentguard.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/foreground.h"
#include "player/windows/companions.h"
#include "player/windows/pictures.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lyravo {
namespace {

// Places and sizes in twips, shown with the screen's twips per pixel.
constexpr QSize kClientSize{5025, 1395};
constexpr QRect kBackgroundRect{0, 0, 5025, 1395};
constexpr QRect kCloseRect{4520, 80, 345, 195};
// Both captions reach from 360 down to 735 twips while the boxes start at 600, so the lower 135
// twips of a caption lie behind its box.
constexpr QRect kUserCaptionRect{360, 360, 1695, 375};
constexpr QRect kPassCaptionRect{2160, 360, 1575, 375};
constexpr QRect kUserRect{360, 600, 1695, 285};
constexpr QRect kPasswordRect{2160, 600, 1455, 285};
constexpr QRect kGoRect{3720, 600, 855, 285};
constexpr QRect kRegisterRect{240, 960, 4335, 255};
// Its top at 2280 twips is below the window's height of 1395, so this box is out of view even
// apart from being hidden.
constexpr QRect kHiddenRect{240, 2280, 375, 285};

constexpr QStringView kRegisterPage = u"/register.php";

} // namespace

Form5::Form5(Forms& forms)
    : Text1(new QLineEdit(this))
    , Text3(new QLineEdit(this))
    , Command1(new QPushButton(QStringLiteral("Go"), this))
    , Text2(new QLineEdit(QStringLiteral("Text2"), this))
    , forms_(forms) {
    setUpFramelessCompanion(*this, QStringLiteral("Lyravo - Login"),
                            twipsToScreenPixels(kClientSize), 1);
    Image1 = addCompanionPicture(*this, u"loginbackground", twipsToScreenPixels(kBackgroundRect));
    // The boxes and the button were created in the initialiser list, before the picture. A new
    // child is stacked on top of its siblings, so without this the background would cover them.
    Image1->lower();
    Image2 = addCompanionPicture(*this, u"close", twipsToScreenPixels(kCloseRect),
                                 QStringLiteral("Close"));
    Label2 =
        addSilverText(*this, QStringLiteral("Username:"), twipsToScreenPixels(kUserCaptionRect));
    Label3 =
        addSilverText(*this, QStringLiteral("Password:"), twipsToScreenPixels(kPassCaptionRect));
    // The captions' places run on under the boxes: their text keeps to the top.
    for (QLabel* caption : {Label2, Label3})
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Text1->setGeometry(twipsToScreenPixels(kUserRect));
    Text3->setGeometry(twipsToScreenPixels(kPasswordRect));
    Text3->setEchoMode(QLineEdit::Password);
    Command1->setGeometry(twipsToScreenPixels(kGoRect));
    Label1 = new ClickableLabel(
        QStringLiteral("Don't have a Lyravo Account? Click here to register!"), this);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setGeometry(twipsToScreenPixels(kRegisterRect));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    setFittedText(*Label1, Label1->text());
    Text2->setGeometry(twipsToScreenPixels(kHiddenRect));
    Text2->hide();
    Text1->setAccessibleName(QStringLiteral("Username"));
    Text3->setAccessibleName(QStringLiteral("Password"));
    presentAsButton(*Label1, QStringLiteral("Register"));
    // A label takes no keyboard focus by default. With TabFocus the link can be reached by the Tab
    // key, while a click on it does not move the focus.
    Label1->setFocusPolicy(Qt::TabFocus);
    // The keyboard goes through the form as it reads: the fields, Go, the link, close.
    setTabOrder(Text1, Text3);
    setTabOrder(Text3, Command1);
    setTabOrder(Command1, Label1);
    // Each call puts its second widget right after its first, so the calls must follow the chain
    // from start to end.
    setTabOrder(Label1, Image2);
    installGrabPointDrag(*this, {Image1});
    centreOnWorkArea(*this);

    connect(Command1, &QPushButton::clicked, this, &Form5::Command1_Click);
    // Enter submits from the password box; in the user name box it is not connected.
    connect(Text3, &QLineEdit::returnPressed, this, &Form5::Command1_Click);
    connect(Image2, &ClickableLabel::clicked, this, &QWidget::hide);
    connect(Label1, &ClickableLabel::clicked, this, &Form5::Label1_Click);
}

void Form5::Command1_Click() {
    // Only the user name is tested. An empty password is passed on to the page.
    if (Text1->text().isEmpty()) {
        showCompanionMessage(forms_, this, QStringLiteral("Please enter your username / password"));
        return;
    }
    // The typed values go through scriptCall as arguments and are not pasted into the script text
    // here. Without a main window nothing is sent, yet the window is still unloaded.
    if (frmMain* main = forms_.find<frmMain>())
        runInDocumentBelow(main->WebBrowser1(), main->installSettings().playerServer,
                           scriptCall(u"loginPlayer", {Text1->text(), Text3->text()}));
    forms_.unload(this);
}

void Form5::Label1_Click() {
    const frmMain* main = forms_.find<frmMain>();
    // The link works without a main window too: the site address is then read from the settings in
    // the program folder.
    const QString site =
        main ? main->installSettings().webSite : readInstallSettings(programFolder()).webSite;
    forms_.platform().shell.openUrl(site + kRegisterPage);
}

void showLogin(frmMain& main, const QString& value) {
    Form5* login = main.forms().open<Form5>();
    if (!login)
        return;
    // The argument replaces the hidden box's text on every call; the name and password boxes are
    // left as they are.
    login->Text2->setText(value);
    // A window put away with the close picture is not visible, so it takes the second branch and
    // is shown again.
    if (login->isVisible())
        ForceFore(*login);
    else
        login->show();
}

} // namespace lyravo
