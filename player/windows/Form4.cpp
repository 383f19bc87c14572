#include "player/windows/Form4.h"

#include "common/windowshape.h"
#include "player/forms.h"
#include "player/windows/pictures.h"

#include <QLabel>
#include <QPainter>

namespace lyravo {
namespace {

// Positions at the design's 15 twips per pixel.
constexpr QRect kMessageRect{16, 160, 465, 25}; // 240, 2400, 6975 × 375
constexpr QRect kCloseRect{478, 0, 13, 15};     // 7170, 0, 195 × 225

} // namespace

Form4::Form4(Forms& forms)
    : Label1(new QLabel(QStringLiteral("Applying your personal settings..."), this))
    , Image2(new ClickableLabel(this))
    , forms_(forms) {
    setUpLoadingWindow(*this);
    Label1->setGeometry(kMessageRect);
    setUpMessageLabel(*Label1);
    Image2->setGeometry(kCloseRect);
    Image2->setPixmap(closePicture(kCloseRect.size()));
    Image2->setCursor(Qt::PointingHandCursor);
    connect(Image2, &ClickableLabel::clicked, this, [this] { forms_.unloadAllForms(QString()); });
}

void Form4::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLoadingBackground(painter, rect());
}

void Form4::resizeEvent(QResizeEvent*) {
    applyRoundedRegion(*this, 1);
}

} // namespace lyravo
