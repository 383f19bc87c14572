/*
 * Shows an error window with a fixed message, a detail label that starts empty, and two clickable
 * pictures, one for the support page and one that closes the program. The constructor places
 * everything from twips and connects the clicks. Background and outline come from helpers that are
 * called again on each paint and resize, so both follow the window's current size.
 */
#include "player/windows/Dialog.h"

#include "common/installsettings.h"
#include "common/programfolder.h"
#include "common/twips.h"
#include "common/windowshape.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "player/forms.h"
#include "player/windows/pictures.h"

#include <QLabel>
#include <QPainter>

namespace lyravo {
namespace {

// Places and sizes in twips, shown with the screen's twips per pixel.
constexpr QRect kMessageRect{960, 2400, 5655, 375};
constexpr QRect kDetailRect{120, 2760, 3375, 255};
constexpr QRect kSupportRect{6120, 2760, 1095, 240};
constexpr QRect kCloseRect{6960, 80, 345, 195};

QPixmap supportPicture(QSize size) {
    QPixmap picture(size);
    // A new pixmap's contents are undefined, so without this the corners outside the rounded shape
    // could show stray pixels.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3d, 0xa9, 0xfc));
    // The half-pixel inset keeps the smoothed edge inside the picture. At 15 twips per pixel the
    // picture is 73 by 16 pixels and the shape 72 by 15.
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    // The pen was switched off to draw the shape without an outline; text is drawn with the pen,
    // so it needs one again.
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Arial"), 7, QFont::Bold));
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("Support"));
    return picture;
}

} // namespace

Dialog::Dialog(Forms& forms)
    : Label1(new QLabel(QStringLiteral("An Error Has Occured."), this))
    , Label2(new QLabel(this))
    , Image18(new ClickableLabel(this))
    , Image2(new ClickableLabel(this))
    , forms_(forms) {
    setUpLoadingWindow(*this);
    setWindowTitle(QStringLiteral("Lyravo - An Error Has Occured"));
    Label1->setGeometry(twipsToScreenPixels(kMessageRect));
    setUpMessageLabel(*Label1);
    Label2->setGeometry(twipsToScreenPixels(kDetailRect));
    // Plain text makes any markup in the detail appear literally instead of being rendered.
    Label2->setTextFormat(Qt::PlainText);
    Label2->setStyleSheet(QStringLiteral("color: rgb(128, 128, 128);"));
    Image18->setGeometry(twipsToScreenPixels(kSupportRect));
    Image18->setPixmap(supportPicture(twipsToScreenPixels(kSupportRect).size()));
    Image18->setCursor(Qt::PointingHandCursor);
    Image2->setGeometry(twipsToScreenPixels(kCloseRect));
    Image2->setPixmap(closePicture(twipsToScreenPixels(kCloseRect).size()));
    Image2->setCursor(Qt::PointingHandCursor);
    connect(Image18, &ClickableLabel::clicked, this, &Dialog::openSupportPage);
    connect(Image2, &ClickableLabel::clicked, this, &Dialog::closeProgram);
}

void Dialog::openSupportPage() {
    // The settings are read afresh from the program folder at each click, so the link works
    // without a main window to ask.
    const InstallSettings install = readInstallSettings(programFolder());
    forms_.platform().shell.openUrl(install.webSite + u"/support.php");
}

// Unloading every window leaves the error dialog itself, which the program must not
// outlive: it goes last.
void Dialog::closeProgram() {
    forms_.unloadAllForms(QString());
    forms_.unload(this);
}

void Dialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLoadingBackground(painter, rect());
}

void Dialog::resizeEvent(QResizeEvent*) {
    // A window region does not grow or shrink with its window, so it is applied again for every
    // new size.
    applyRoundedRegion(*this, 1);
}

} // namespace lyravo
