/*
 * Draws a frameless-looking loading panel with a message and a close picture on a painted
 * background. The picture does not just dismiss the panel: it unloads all the forms through the
 * registry. The rounded outline follows the window's size.
 */
#include "player/windows/Form4.h"

#include "common/twips.h"
#include "common/windowshape.h"
#include "player/forms.h"
#include "player/windows/pictures.h"

#include <QLabel>
#include <QPainter>

namespace lyravo {
namespace {

// Places and sizes in twips, shown with the screen's twips per pixel.
constexpr QRect kMessageRect{240, 2400, 6975, 375};
constexpr QRect kCloseRect{7170, 0, 195, 225};

} // namespace

Form4::Form4(Forms& forms)
    : Label1(new QLabel(QStringLiteral("Applying your personal settings..."), this))
    , Image2(new ClickableLabel(this))
    , forms_(forms) {
    setUpLoadingWindow(*this);
    Label1->setGeometry(twipsToScreenPixels(kMessageRect));
    setUpMessageLabel(*Label1);
    Image2->setGeometry(twipsToScreenPixels(kCloseRect));
    Image2->setPixmap(closePicture(twipsToScreenPixels(kCloseRect).size()));
    Image2->setCursor(Qt::PointingHandCursor);
    connect(Image2, &ClickableLabel::clicked, this, [this] { forms_.unloadAllForms(QString()); });
}

void Form4::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLoadingBackground(painter, rect());
}

// The outline has to be cut anew for a new size. Qt also delivers a resize event before the first
// show, so the window first appears already rounded.
void Form4::resizeEvent(QResizeEvent*) {
    applyRoundedRegion(*this, 1);
}

} // namespace lyravo
