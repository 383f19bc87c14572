#include "player/windows/Form4.h"

#include "common/windowshape.h"
#include "player/windows/pictures.h"

#include <QLabel>
#include <QPainter>

namespace lyravo {

Form4::Form4(Forms&)
    : Label1(new QLabel(QStringLiteral("Applying your personal settings..."), this)) {
    setUpLoadingWindow(*this);
    // 240, 2400, 6975 × 375 twips at the design's 15 twips per pixel.
    Label1->setGeometry(16, 160, 465, 25);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(
        QStringLiteral("color: white; font-family: Arial, sans-serif; font-weight: bold;"));
}

void Form4::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLoadingBackground(painter, rect());
}

void Form4::resizeEvent(QResizeEvent*) {
    applyRoundedRegion(*this, 1);
}

} // namespace lyravo
