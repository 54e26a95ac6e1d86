#pragma once

class QApplication;
class QString;

// The look of the whole client: the font for Chinese text and the one style sheet
// (src/common/style/app_style.qss). Applying it twice changes nothing.
void applyAppStyle(QApplication &app);
// The style sheet's text.
QString appStyleSheet();
