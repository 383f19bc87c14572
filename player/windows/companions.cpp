/*
 * Gives the companion windows their common frame, pictures, texts and browser placement, and
 * carries out what their pages ask for. In CompanionPoll the pace decides when tickOnce runs;
 * readCompanionRequest then fetches a word and its argument, the search action or the shell
 * carries them out, and clearCompanionRequest blanks the word. The word in the page is the state
 * these steps share: it stays set until the action has returned, so the timer has to be stopped
 * meanwhile.
 */
#include "player/windows/companions.h"

#include "common/accessiblebutton.h"
#include "common/programnames.h"
#include "common/scaledpicture.h"
#include "common/taskbar.h"
#include "common/textfit.h"
#include "common/twips.h"
#include "common/urlcode.h"
#include "common/windowdrag.h"
#include "common/windowshape.h"
#include "platform/browser.h"
#include "platform/dialogs.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "player/bridge/documentguard.h"
#include "player/bridge/pagefields.h"
#include "player/bridge/webaddress.h"
#include "player/forms.h"
#include "player/logging.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/pictures.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace lyravo {
namespace {

// The player's offset of its companions, in twips.
constexpr int kBesideLeftTwips = 4000;
constexpr int kBesideTopTwips = 2500;

constexpr QStringView kSearch = u"search";
constexpr QStringView kUrl = u"url";

// Re-clips the window to its rounded rectangle after every sizing; a child of the window.
class RoundedRegionKeeper final : public QObject {
public:
    // The window is both the parent and the watched object, so the keeper goes when the window
    // does and needs no other owner.
    RoundedRegionKeeper(QWidget& window, int inset)
        : QObject(&window)
        , window_(window)
        , inset_(inset) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Resize)
            applyRoundedRegion(window_, inset_);
        // False lets the window handle its own events as usual; the keeper only listens.
        return false;
    }

private:
    QWidget& window_;
    int inset_;
};

} // namespace

void setUpFramelessCompanion(QWidget& window, const QString& caption, QSize clientSize,
                             int regionInset) {
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    keepOutOfTaskbar(window);
    applyTaskbarMinimizeBit(window);
    window.setWindowTitle(caption);
    window.setWindowIcon(programIcon());
    new RoundedRegionKeeper(window, regionInset);
    window.setFixedSize(clientSize);
    // Qt holds back the resize event of a hidden window until it is shown, so the first clip is
    // made here directly.
    applyRoundedRegion(window, regionInset);
    discardCtrlN(window);
}

QPixmap companionPicture(QStringView name, QSize size) {
    // The picture drawn for the screen's device pixel ratio ("<name>@2x.png" on a 2× screen).
    QPixmap picture =
        pixmapForRatio(u":/companions/" + name + u".png", qGuiApp->devicePixelRatio());
    // The plain picture already has the wanted size at a ratio of 1, so the scaling below passes
    // it by.
    if (picture.isNull()) {
        picture = QPixmap(size);
        picture.fill(QColor(0x1c, 0x21, 0x2b));
    }
    // Drawn for 15 twips per pixel; another density scales it.
    if (picture.deviceIndependentSize().toSize() != size) {
        // Scaling counts device pixels: for 100 × 40 at a ratio of 2 the result is 200 × 80
        // pixels, and setting the ratio makes that 100 × 40 in layout units again.
        const qreal ratio = picture.devicePixelRatio();
        picture = picture.scaled(size * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
    }
    return picture;
}

ClickableLabel* addCompanionPicture(QWidget& window, QStringView name, QRect rect,
                                    const QString& buttonName) {
    auto* picture = new ClickableLabel(&window);
    picture->setGeometry(rect);
    picture->setPixmap(companionPicture(name, rect.size()));
    if (!buttonName.isEmpty()) {
        presentAsButton(*picture, buttonName);
        // Tab reaches the picture, but a click does not move the focus to it.
        picture->setFocusPolicy(Qt::TabFocus);
    }
    return picture;
}

QLabel* addSilverText(QWidget& window, const QString& text, QRect rect) {
    auto* label = new QLabel(&window);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(rect);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(QStringLiteral("color: rgb(192, 192, 192); background: transparent;"));
    // The font is the label's own, not its style sheet's, so that the text can be set smaller.
    QFont font = label->font();
    font.setFamily(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    label->setFont(font);
    // Comes after the geometry and the font, since the text is fitted to the box with both.
    setFittedText(*label, text);
    return label;
}

LoadingCover::LoadingCover(QWidget& window, QRect rect, QRect textRect, int pointSize)
    : QFrame(&window)
    , Label1(new QLabel(QStringLiteral("Loading..."), this)) {
    setGeometry(rect);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    Label1->setGeometry(textRect);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Arial"), pointSize, QFont::Bold);
    Label1->setFont(font);
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    setFittedText(*Label1, Label1->text());
    // Reorders only the siblings that exist now; a widget added to the window later is stacked
    // above the cover.
    raise();
}

void placeBrowserView(Browser& browser, QWidget& window, QRect rect) {
    if (QWidget* view = browser.view()) {
        // Changing the parent hides the view and moves it to the origin, so the geometry and the
        // show have to follow.
        view->setParent(&window);
        view->setGeometry(rect);
        view->show();
    }
}

void placeBesideMain(QWidget& window, Forms& forms) {
    const frmMain* main = forms.find<frmMain>();
    if (!main)
        return;
    const QRect player = main->geometryTwips();
    // The sum is made in twips and converted once: a player at (2000, 500) gives (6000, 3000),
    // which is (400, 200) at 15 twips per pixel.
    window.move(twipsToPixels(player.left() + kBesideLeftTwips, player.top() + kBesideTopTwips,
                              main->twipsPerPixel()));
}

CompanionRequest readCompanionRequest(Browser& browser, const QString& base) {
    using namespace pagefields;
    if (!showsDocumentBelow(browser, base)) {
        qCDebug(lcWindows) << "not polled, not below" << base << ":" << browser.locationUrl();
        return {};
    }
    // A named object, so that it lives through the read below; the page may have moved on since
    // its address was checked.
    const PageOrigin origin(browser.page(), urlOrigin(base));
    const QStringList values =
        browser.page().readFields({{kPlayerForm, kCommand}, {kPlayerForm, kArgument}});
    // A missing value reads as an empty string, so a read without an answer becomes an empty word,
    // which tickOnce ignores.
    return {values.value(0), values.value(1)};
}

void clearCompanionRequest(Page& page) {
    using namespace pagefields;
    // The argument stays as it is, for without a word it asks for nothing.
    page.writeField(kPlayerForm, kCommand, QString());
}

CompanionPoll::CompanionPoll(QTimer& timer, Browser& browser, Shell& shell, SearchAction search)
    : timer_(timer)
    , browser_(browser)
    , shell_(shell)
    , search_(std::move(search))
    , pace_(timer, browser, timer, [this] { tickOnce(); }) {}

void CompanionPoll::setBase(const QString& base) {
    using namespace pagefields;
    // Only the word is watched; the argument is read along with it.
    pace_.watch({{kPlayerForm, kCommand}}, base);
}

// With the word "search" and the argument "jazz", the timer stops, search_ gets "jazz", the word
// is blanked and the timer starts a full interval again. An empty or unknown word leaves both the
// page and the timer alone.
void CompanionPoll::tickOnce() {
    const CompanionRequest request = readCompanionRequest(browser_, pace_.site());
    // The window may have been closed while the page was asked.
    if (pace_.isClosed() || !timer_.isActive())
        return;
    if (request.word == kSearch) {
        // The word is still in the page while the action runs, so a timer tick during it would
        // carry out the same request again.
        timer_.stop();
        search_(request.argument);
    } else if (request.word == kUrl) {
        timer_.stop();
        openWebAddress(shell_, request.argument);
    } else {
        return;
    }
    // The action may have closed the window, and then neither the page may be written nor the
    // timer restarted. This object itself must outlive the action, as pace_ is read here.
    if (pace_.isClosed())
        return;
    clearCompanionRequest(browser_.page());
    timer_.start();
}

void showCompanionMessage(Forms& forms, QWidget* owner, const QString& text) {
    forms.platform().dialogs.messageBox(owner, text, MessageButtons::Ok, MessageIcon::None,
                                        programs::kPlayerTitle.toString());
}

} // namespace lyravo
