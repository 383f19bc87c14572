/*
 * Edits three values held by the main window: a user name, a password and an on/off text. They are
 * copied into the controls at construction. The switch writes its value back at once, while the
 * two boxes are written back when the window closes, by whatever route. Typing in a box also turns
 * the switch on, and closing with an empty box turns it off again.
 */
#include "player/windows/Form2.h"

#include "common/textfit.h"
#include "common/twips.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/foreground.h"
#include "player/windows/companions.h"
#include "player/windows/pictures.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lyravo {
namespace {

// Places and sizes in twips, shown with the screen's twips per pixel.
constexpr QSize kClientSize{233, 173};
constexpr QRect kSwitchRect{120, 120, 255, 255};
constexpr QRect kSwitchCaptionRect{480, 150, 2535, 255};
constexpr QRect kUserCaptionRect{120, 600, 2415, 255};
constexpr QRect kUserRect{120, 840, 3255, 375};
constexpr QRect kPassCaptionRect{120, 1320, 2535, 255};
constexpr QRect kPasswordRect{120, 1560, 3255, 375};
constexpr QRect kApplyRect{120, 2100, 3255, 375};

const QString kOn = QStringLiteral("on");
const QString kOff = QStringLiteral("off");

QLabel* addCaption(QWidget& window, const QString& text, QRect rect) {
    auto* label = new QLabel(&window);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(rect);
    setFittedText(*label, text);
    return label;
}

} // namespace

Form2::Form2(Forms& forms)
    : Check1(new QCheckBox(this))
    , Text1(new QLineEdit(this))
    , Text2(new QLineEdit(this))
    , Command1(new QPushButton(QStringLiteral("Apply"), this))
    , forms_(forms)
    , main_(forms.find<frmMain>()) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Lyravo AutoTweet"));
    setWindowIcon(programIcon());
    // This size is used directly as pixels, unlike the rectangles, which are converted from twips.
    // At 15 twips per pixel, 233 by 173 equals 3495 by 2595 twips, which leaves 120 twips to the
    // right of and below the Apply button.
    setFixedSize(kClientSize);
    Check1->setGeometry(twipsToScreenPixels(kSwitchRect));
    Label3 = addCaption(*this, QStringLiteral("Enable Lyravo AutoTweet"),
                        twipsToScreenPixels(kSwitchCaptionRect));
    Label1 = addCaption(*this, QStringLiteral("Twitter Username:"),
                        twipsToScreenPixels(kUserCaptionRect));
    Text1->setGeometry(twipsToScreenPixels(kUserRect));
    Label2 = addCaption(*this, QStringLiteral("Twitter Password:"),
                        twipsToScreenPixels(kPassCaptionRect));
    Text2->setGeometry(twipsToScreenPixels(kPasswordRect));
    Text2->setEchoMode(QLineEdit::Password);
    Command1->setGeometry(twipsToScreenPixels(kApplyRect));
    centreOnWorkArea(*this);

    if (main_) {
        Text1->setText(main_->twitterusername);
        Text2->setText(main_->twitterpassword);
        // A stored "On" would leave the switch unchecked, and closing the window would then store
        // "off".
        Check1->setChecked(main_->autotweet == kOn); // letter case counts here
    }
    // The clicked signal answers the user and not setChecked, so filling the controls above
    // changes nothing in the player, and Text_KeyUp has to call the handler itself.
    connect(Check1, &QCheckBox::clicked, this, &Form2::Check1_Click);
    // Apply stores nothing itself; the values are written in closeEvent.
    connect(Command1, &QPushButton::clicked, this, [this] { forms_.unload(this); });
    Text1->installEventFilter(this);
    Text2->installEventFilter(this);
}

void Form2::Check1_Click() {
    if (!main_)
        return;
    if (Check1->isChecked()) {
        main_->autotweet = kOn;
        return;
    }
    // The boxes are emptied along with the switch, so closing the window now stores an empty name
    // and password too.
    main_->autotweet = kOff;
    Text1->clear();
    Text2->clear();
}

void Form2::Text_KeyUp() {
    Check1->setChecked(true);
    Check1_Click();
}

// Watches the boxes without consuming the key: the event goes on to the base class, so editing
// works as usual.
bool Form2::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Text1 || watched == Text2) && event->type() == QEvent::KeyRelease)
        Text_KeyUp();
    return QWidget::eventFilter(watched, event);
}

// The switch is stored first and the empty-box test then overrides it. A name with no password and
// the switch on ends as "off", though the name itself is stored.
void Form2::closeEvent(QCloseEvent* event) {
    if (main_) {
        main_->twitterusername = Text1->text();
        main_->twitterpassword = Text2->text();
        main_->autotweet = Check1->isChecked() ? kOn : kOff;
        if (Text1->text().isEmpty() || Text2->text().isEmpty())
            main_->autotweet = kOff;
    }
    QWidget::closeEvent(event);
}

void showAutoTweet(frmMain& main, const QString&) {
    Forms& forms = main.forms();
    if (Form2* shown = forms.find<Form2>()) {
        ForceFore(*shown);
        return;
    }
    if (Form2* autoTweet = forms.open<Form2>())
        autoTweet->show();
}

} // namespace lyravo
