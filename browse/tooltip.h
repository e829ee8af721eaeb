#pragma once

#include <QString>

class QAbstractItemView;
class QFont;
class QHelpEvent;
class QStyleOptionViewItem;

namespace vg::browse {

// Tool tips of the lists and cards: only for a text the view actually cuts, and always as
// plain text, since firm texts are outside input ("<b>" or "<img src=...>" in a name must
// show as typed and load nothing).

// Whether the text of an item, laid out as the option says, is wider than the room the
// style gives it.
bool itemTextIsCut(const QStyleOptionViewItem& option, const QAbstractItemView& view);

// Shows the text as a plain-text tool tip for the help event, or hides any tool tip when the
// text is not cut.
void showCutTextToolTip(const QHelpEvent& event, const QStyleOptionViewItem& option,
                        QAbstractItemView& view);

// A text as a tool tip shows it: plain, wrapped at blanks (a word too long anywhere) at about
// 600 pixels of the tool tip font, and cut with "…" after a screenful of lines.
QString plainToolTip(const QString& text);
// The same for a given font, line width in pixels and number of lines.
QString plainToolTip(const QString& text, const QFont& font, int width, int maxLines);

constexpr int kToolTipWidth = 600;

} // namespace vg::browse
