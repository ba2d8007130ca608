#pragma once

#include <QRect>

namespace orvalis::ui {

/// Twips (1440 to an inch) to pixels at the primary screen's logical DPI, rounded to the nearest.
int twipsToPixels(int twips);

/// A window rectangle given in twips, converted to pixels.
QRect twipsRect(int left, int top, int width, int height);

} // namespace orvalis::ui
