#pragma once

#include <QString>

class QWidget;

namespace lyravo {

// A picture control that acts as a button shows itself to assistive technology as a push
// button with the given name; its press action, and Space or Enter while it has the focus,
// click it as the pointer would (left-button press and release over its centre).
void presentAsButton(QWidget& control, const QString& name);

} // namespace lyravo
