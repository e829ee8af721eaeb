/*
 * Shows the full text of an item as a tool tip when the view had to cut it, measuring the text
 * against the room the style leaves.
 */
#include "browse/tooltip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextDocument>
#include <QToolTip>

namespace vg::browse {

bool itemTextIsCut(const QStyleOptionViewItem& option, const QAbstractItemView& view) {
    if (option.text.isEmpty())
        return false;
    const QStyle* style = view.style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, &view);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, &view) + 1;
    // The margin comes off both sides: with 3 pixels, a 100 pixel rectangle holds 94, and a text
    // of 95 counts as cut.
    return option.fontMetrics.horizontalAdvance(option.text) > textRect.width() - 2 * margin;
}

// Escapes markup characters; the result is itself rich text, which lets the tool tip wrap.
QString plainToolTip(const QString& text) { return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal); }

void showCutTextToolTip(const QHelpEvent& event, const QStyleOptionViewItem& option,
                        QAbstractItemView& view) {
    if (!itemTextIsCut(option, view)) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(event.globalPos(), plainToolTip(option.text), view.viewport(), option.rect);
}

} // namespace vg::browse
