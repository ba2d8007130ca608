#pragma once
// How wide a text is in the picture's font, and how a text too wide for its room is cut or
// wrapped: the measures every label of the map is laid out with.

#include <string>
#include <string_view>
#include <vector>

namespace plot {

/// Width of a text in the picture's font (DejaVu Sans, or its bold), on the wide side, so that what
/// the layout keeps apart stays apart in every back end.
double estimateTextWidth(std::string_view utf8, double size, bool bold = false);

/// A text cut to at most `maxWidth`, ending in an ellipsis when cut (on a UTF-8 boundary).
std::string fitted(const std::string& text, double size, double maxWidth, bool bold = false);

/// A text cut in its middle to at most `maxWidth`, so that both ends stay ("Drug + … number 12"):
/// methods share their beginning, the drug's name, and differ at the end.
std::string fittedMiddle(const std::string& text, double size, double maxWidth);

/// A text in lines of at most `maxWidth`, broken between words (inside a word only where the word
/// alone is wider): every character kept, the blanks between lines dropped.
std::vector<std::string> wrapped(const std::string& text, double size, double maxWidth);

}  // namespace plot
