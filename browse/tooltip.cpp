/*
 * Shows the full text of a list item as a tool tip when the view has no room for it. The text is
 * measured against the room the style gives it, then broken into lines here and wrapped in HTML
 * that keeps exactly those breaks. The number of lines follows from the height of the screen.
 */
#include "browse/tooltip.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QTextLayout>
#include <algorithm>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolTip>

namespace vg::browse {

bool itemTextIsCut(const QStyleOptionViewItem& option, const QAbstractItemView& view) {
    if (option.text.isEmpty())
        return false;
    const QStyle* style = view.style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, &view);
    // The style leaves this margin free on both sides: with a margin of 3, a text rectangle of 100
    // pixels has room for 94.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, &view) + 1;
    return option.fontMetrics.horizontalAdvance(option.text) > textRect.width() - 2 * margin;
}

QString plainToolTip(const QString& text, const QFont& font, int width, int maxLines) {
    width = std::max(width, 1);
    maxLines = std::max(maxLines, 1);
    // No more of the text than a screenful could show is laid out.
    const qsizetype bound = qsizetype(maxLines) * (width / 2 + 1);
    bool cut = text.size() > bound;
    const QString shown = cut ? text.left(bound) : text;

    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : shown.split(u'\n')) {
        if (lines.size() >= maxLines) {
            cut = true;
            break;
        }
        // Keeps a blank line of the text as a line of its own, which counts towards the limit.
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A valid line beyond the limit means that some text is left over.
            if (lines.size() >= maxLines) {
                cut = true;
                break;
            }
            line.setLineWidth(width);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            // Wrapping leaves the blank at the end of the line, where it would only widen the tool
            // tip.
            while (!part.isEmpty() && part.back().isSpace())
                part.chop(1);
            lines << part;
        }
        layout.endLayout();
    }
    if (cut && !lines.isEmpty()) {
        static const QString ellipsis = QStringLiteral("…");
        const QFontMetricsF metrics(font);
        QString& last = lines.last();
        // Makes room for the ellipsis; if the width is too small even for that, it stands alone.
        while (!last.isEmpty() && metrics.horizontalAdvance(last + ellipsis) > width)
            last.chop(1);
        last += ellipsis;
    }
    // Escaped only now, since earlier the cut could split an entity such as "&amp;" and the widths
    // would be measured on the markup.
    for (QString& line : lines)
        line = line.toHtmlEscaped();
    // Breaks are the ones made here: the label adds none and keeps every blank.
    return QStringLiteral("<p style='white-space:pre'>") + lines.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

QString plainToolTip(const QString& text) {
    const QFont font = QToolTip::font();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int height = screen ? screen->availableGeometry().height() : 768;
    const int lineHeight = std::max(1, QFontMetrics(font).lineSpacing());
    // Two lines fewer than fit: a height of 1040 with lines of 20 gives 50.
    return plainToolTip(text, font, kToolTipWidth, std::max(1, height / lineHeight - 2));
}

void showCutTextToolTip(const QHelpEvent& event, const QStyleOptionViewItem& option,
                        QAbstractItemView& view) {
    if (!itemTextIsCut(option, view)) {
        QToolTip::hideText();
        return;
    }
    // The rectangle is in viewport coordinates, and Qt hides the tip once the mouse leaves it.
    QToolTip::showText(event.globalPos(), plainToolTip(option.text), view.viewport(), option.rect);
}

} // namespace vg::browse
