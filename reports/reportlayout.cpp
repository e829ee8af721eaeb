/*
 * Breaks a report into pages of positioned drawing steps and paints those pages at any resolution.
 * paginate() comes first: it fills paras_ with measured paragraphs and pages_ with steps that name
 * a paragraph by its index, while y_ moves down the current page and newPage() puts it back to the
 * top. Painting, text extraction and search then read these two lists without changing them.
 * Coordinates are in units of 1/96 inch, which render() scales to the device.
 */
#include "reports/reportlayout.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <map>

namespace vg::reports {
namespace {

constexpr double kNamePad = 3;    // inside the name box, above and below its text
constexpr double kBandGap = 2;    // between the name box and its block
constexpr double kFooter = 22;    // reserved at the foot of every page
const QColor kNameFill(0xF0, 0xF0, 0xF0);
const QColor kNameFrame(0xE2, 0xE2, 0xE2);
const QColor kHeadingFill(0xF5, 0xF5, 0xF5);
const QColor kHeadingFrame(0xE4, 0xE4, 0xE4);
const QColor kMatch(0xFF, 0xEB, 0x3B);

QFont makeFont(int px, bool bold, bool italic) {
    QFont f(QStringLiteral("Arial"));
    // A pixel size counts in layout units, so the text measures the same whatever the resolution
    // of the device it is painted on.
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    // Laid out once, painted at any resolution: no hinting, so advances scale.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace

QSizeF ReportLayout::a4() { return {mmToPx(210), mmToPx(297)}; }

ReportLayout::ReportLayout(ReportContent content) : content_(std::move(content)) {}

QMarginsF ReportLayout::defaultMargins() const {
    const double m = mmToPx(content_.marginMm);
    return {m, m, m, m};
}

// Each style has two cache slots, upright and italic: style 3 uses keys 6 and 7. The two tables
// are indexed by the value of Style, so a new or moved style must be matched in both. A std::map
// keeps its elements in place as it grows, so the references returned stay valid.
static const QFont& styleFont(int style, bool italic) {
    static std::map<int, QFont> cache;
    const int key = style * 2 + (italic ? 1 : 0);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    static const int px[] = {29, 13, 11, 12, 13, 19, 15, 15, 11};
    static const bool bold[] = {true, true, false, true, false, false, false, true, false};
    return cache.emplace(key, makeFont(px[style], bold[style], italic)).first->second;
}

// Taken from the upright font, so a line has the same height with or without italic runs.
double ReportLayout::lineHeight(Style s) const {
    return QFontMetricsF(styleFont(int(s), false)).lineSpacing();
}

// Measures the first upTo characters, or all of them when upTo is negative. With runs of 5 and 4
// characters and upTo 7, the first run is added whole and the second adds its first 2 characters.
// Tab stops are not considered here, which is why addPara() sends text with a tab to the full
// layout.
static double runsWidth(const QList<TextRun>& runs, int style, qsizetype upTo = -1) {
    double w = 0;
    qsizetype seen = 0;
    for (const TextRun& r : runs) {
        const QFontMetricsF fm(styleFont(style, r.italic));
        if (upTo >= 0 && seen + r.text.size() >= upTo)
            return w + fm.horizontalAdvance(r.text.left(upTo - seen));
        w += fm.horizontalAdvance(r.text);
        seen += r.text.size();
    }
    return w;
}

// The italic runs that fall in [from, from + length) of a paragraph, as formats of that stretch.
static QList<QTextLayout::FormatRange> italicFormats(const QList<TextRun>& runs, int from, int length) {
    QList<QTextLayout::FormatRange> formats;
    int at = 0;
    for (const TextRun& r : runs) {
        // Cuts the run to the stretch and counts from its start: an italic run over 10 to 20, seen
        // from 15 with length 10, becomes start 0, length 5.
        const int start = std::max(at, from);
        const int end = std::min(at + int(r.text.size()), from + length);
        if (r.italic && start < end) {
            QTextLayout::FormatRange f;
            f.start = start - from;
            f.length = end - start;
            f.format.setFontItalic(true);
            formats << f;
        }
        at += int(r.text.size());
    }
    return formats;
}

// Used twice for wrapped text: lineSpans() finds the breaks with wrapping on, and drawLine() lays
// out one found line with wrapping off. The tab stop is a share of the width, so both calls need
// the same width for a tab to land where it was measured.
static void buildLayout(QTextLayout& layout, const QString& text, const QList<QTextLayout::FormatRange>& formats,
                        int style, double width, bool wrap) {
    layout.setText(text);
    layout.setFont(styleFont(style, false));
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setTabs({QTextOption::Tab(width * 0.62, QTextOption::LeftTab)});
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

// Where the lines of a paragraph break. The text is laid out a window at a time, and the last
// line of a window, which the window may have cut, is laid out again at the head of the next:
// the engine seeks a word boundary through the rest of its text for every line, so a long text
// without blanks (a note of a megabyte) would cost the square of its length in one layout.
static std::vector<std::pair<int, int>> lineSpans(const QString& plain, const QList<TextRun>& runs, int style,
                                                  double width) {
    constexpr int kWindow = 2048;
    std::vector<std::pair<int, int>> spans;
    const int size = int(plain.size());
    int from = 0;
    do {
        int length = std::min(kWindow, size - from);
        // A window never ends between the halves of a surrogate pair.
        if (from + length < size && plain.at(from + length - 1).isHighSurrogate())
            --length;
        const bool last = from + length == size;
        QTextLayout layout;
        buildLayout(layout, plain.mid(from, length), italicFormats(runs, from, length), style, width, true);
        const int count = layout.lineCount();
        // The window's last line may be cut short; it is taken only at the end of the text, or
        // when it is the window's only line (a run of characters that never break).
        const int keep = last || count < 2 ? count : count - 1;
        for (int i = 0; i < keep; ++i) {
            const QTextLine line = layout.lineAt(i);
            spans.emplace_back(from + line.textStart(), line.textLength());
        }
        // Without the test for keep, a window that gave no lines would be laid out for ever.
        if (last || keep == 0)
            break;
        const QTextLine next = keep < count ? layout.lineAt(keep) : QTextLine();
        // When a line was held back, the next window starts at it: if the window at 0 has its last
        // line at 2010, the next begins at 2010, not 2048. Otherwise the whole window was used up.
        from += next.isValid() ? next.textStart() : length;
    } while (from < size);
    // At least one span is returned, so a laid out paragraph has a line to place.
    if (spans.empty())
        spans.emplace_back(0, size);
    return spans;
}

// Measures a paragraph, stores it and returns its index in paras_. Callers keep the index, not a
// reference, because the next addPara() may move the elements; paginate() makes old indexes
// invalid by clearing the list. The width must be the one the line is later drawn with.
int ReportLayout::addPara(const QString& text, Style style, double width, Marks marks) {
    Para p;
    // Only a firm's block carries marks; a name, a title or a reference line is text as it stands.
    if (marks == Marks::Italic) {
        p.runs = italicRuns(text);
        for (const TextRun& r : p.runs)
            p.plain += r.text;
    } else if (!text.isEmpty()) {
        p.runs = {TextRun{text, false}};
        p.plain = text;
    }
    p.style = style;
    // Most lines fit: measuring them is cheap; only the others get a full text layout.
    if (p.plain.contains(u'\t') || runsWidth(p.runs, int(style)) > width - 1) {
        p.laidOut = true;
        p.spans = lineSpans(p.plain, p.runs, int(style), width);
        p.lines = int(p.spans.size());
    }
    paras_.push_back(std::move(p));
    return int(paras_.size()) - 1;
}

// Starts a page with its footer already on it. The footer has no paragraph, hence -1, and carries
// the page number, counted from 1, in the field that holds the line index for text.
void ReportLayout::newPage() {
    pages_.emplace_back();
    y_ = margins_.top();
    const double x0 = margins_.left();
    const double w = paper_.width() - margins_.left() - margins_.right();
    // The footer starts 4 units below the text limit: with a paper height of 1120 and a bottom
    // margin of 40, text ends at 1058 and the footer runs from 1062 to 1080.
    const QRectF foot(x0, paper_.height() - margins_.bottom() - kFooter + 4, w, kFooter - 4);
    pages_.back().push_back({Op::Footer, foot, -1, int(pages_.size()), 0});
}

// Places a paragraph line by line, so it may continue on the next page. With skipBlankAtTop, a
// blank paragraph that would open a new page is dropped and leaves no gap there.
void ReportLayout::placeLines(int para, double x, double width, bool skipBlankAtTop) {
    const Para& p = paras_[std::size_t(para)];
    const double h = lineHeight(p.style);
    for (int line = 0; line < p.lines; ++line) {
        // Tested once per line: after newPage() the line is placed even if it is still too tall,
        // so this cannot loop.
        if (y_ + h > bottom_) {
            newPage();
            if (skipBlankAtTop && p.plain.isEmpty())
                return;
        }
        pages_.back().push_back({Op::Line, QRectF(x, y_, width, h), para, line, Qt::AlignLeft});
        y_ += h;
    }
}

// Two columns start at the same height: product and designation centred in the left half, contacts
// and date in the right. An empty product or designation takes no space.
void ReportLayout::placeTitle() {
    const TitleBlock& t = content_.title;
    const double x0 = margins_.left();
    const double w = paper_.width() - margins_.left() - margins_.right();
    const double half = w / 2;
    double left = y_ + 4;
    for (const auto& [text, style] : {std::pair{t.product, Style::Product}, std::pair{t.designation, Style::Designation}}) {
        if (text.isEmpty())
            continue;
        const int para = addPara(text, style, half);
        const double h = lineHeight(style) * paras_[std::size_t(para)].lines;
        pages_.back().push_back({Op::Line, QRectF(x0, left, half, h), para, 0, Qt::AlignHCenter});
        left += h;
    }
    double right = y_ + 4;
    QStringList lines = t.contacts;
    if (!t.dateLine.isEmpty())
        lines << t.dateLine;
    for (const QString& text : lines) {
        const int para = addPara(text, Style::Contact, half - 10);
        const double h = lineHeight(Style::Contact);
        pages_.back().push_back({Op::Line, QRectF(x0 + half + 10, right, half - 10, h), para, 0, Qt::AlignLeft});
        right += h * paras_[std::size_t(para)].lines;
    }
    // The longer column decides: if the left ends at 80 and the right at 95, the rule is at 101
    // and the content starts at 109.
    y_ = std::max(left, right) + 6;
    pages_.back().push_back({Op::Rule, QRectF(x0, y_, w, 0), -1, 0, 0});
    y_ += 8;
}

void ReportLayout::placeFirms() {
    const double x0 = margins_.left();
    const double w = paper_.width() - margins_.left() - margins_.right();
    const double nameHeight = lineHeight(Style::Name);
    const double blockHeight = lineHeight(Style::Block);
    const ReportRecords& r = content_.records;
    for (int i = 0; i < r.size(); ++i) {
        const int name = addPara(r.names[i], Style::Name, w - 2 * kNamePad);
        const double boxH = nameHeight * paras_[std::size_t(name)].lines + 2 * kNamePad;
        // The name box never stands alone at the foot of a page.
        if (y_ + boxH + kBandGap + blockHeight > bottom_ && y_ > margins_.top() + 1)
            newPage();
        // The box goes in before its text, since steps are painted in the order they were added
        // and the fill would cover the name.
        pages_.back().push_back({Op::Box, QRectF(x0, y_, w, boxH), -1, 0, 0});
        const double textY = y_ + kNamePad;
        for (int line = 0; line < paras_[std::size_t(name)].lines; ++line)
            pages_.back().push_back({Op::Line, QRectF(x0 + kNamePad, textY + line * nameHeight, w - 2 * kNamePad, nameHeight),
                                     name, line, Qt::AlignLeft});
        y_ += boxH + kBandGap;

        QStringList lines = r.texts[i].split(QStringLiteral("\r\n"));
        // "a\r\nb\r\n" splits into "a", "b" and an empty string; just that last one is removed,
        // and blank lines inside the text stay as empty paragraphs.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast(); // every line ends with CR LF
        for (const QString& line : lines)
            placeLines(addPara(line, Style::Block, w - 4, Marks::Italic), x0 + 2, w - 4, true);
    }
}

void ReportLayout::placeReference() {
    const double x0 = margins_.left();
    const double w = paper_.width() - margins_.left() - margins_.right();
    if (!content_.heading.isEmpty()) {
        const int para = addPara(content_.heading, Style::Heading, w - 12);
        // The 12 units are the padding of 6 above and 6 below the heading's text.
        const double h = lineHeight(Style::Heading) * paras_[std::size_t(para)].lines + 12;
        pages_.back().push_back({Op::HeadingBox, QRectF(x0, y_, w, h), -1, 0, 0});
        pages_.back().push_back({Op::Line, QRectF(x0 + 6, y_ + 6, w - 12, h - 12), para, 0, Qt::AlignHCenter});
        y_ += h + 10;
    }
    const double h = lineHeight(Style::Body);
    // The columns and the gap of 8 between them fill the width less 4: for w = 704 that is 398 + 8
    // + 294 = 700.
    const double leftW = (w - 4) * 0.58 - 8;
    const double rightW = (w - 4) * 0.42;
    for (const BodyParagraph& b : content_.body) {
        const Style s = b.heading ? Style::BodyHeading : Style::Body;
        // A heading gets half a line of space above it, except at the top of a page.
        if (b.heading && y_ > margins_.top() + 1)
            y_ += lineHeight(s) / 2;
        const qsizetype tab = b.text.indexOf(u'\t');
        if (tab < 0 || b.heading) {
            placeLines(addPara(b.text, s, w - 4), x0 + 2, w - 4, true);
            continue;
        }
        // A row of a table: the name on the left, the telephone and the rest in a column of
        // their own; the row is kept on one page.
        const int left = addPara(b.text.left(tab), s, leftW);
        // The split is at the first tab; later ones stay in the right cell, so "A\tB\tC" gives "A"
        // and "B\tC".
        const int right = addPara(b.text.mid(tab + 1), s, rightW);
        // The taller cell sets the height of the row, so the next row starts below both.
        const int rows = std::max(paras_[std::size_t(left)].lines, paras_[std::size_t(right)].lines);
        if (y_ + rows * h > bottom_ && y_ > margins_.top() + 1)
            newPage();
        for (int line = 0; line < paras_[std::size_t(left)].lines; ++line)
            pages_.back().push_back({Op::Line, QRectF(x0 + 2, y_ + line * h, leftW, h), left, line, Qt::AlignLeft});
        for (int line = 0; line < paras_[std::size_t(right)].lines; ++line)
            pages_.back().push_back(
                {Op::Line, QRectF(x0 + 2 + leftW + 8, y_ + line * h, rightW, h), right, line, Qt::AlignLeft});
        y_ += rows * h;
    }
}

// Builds everything anew, so it can be called again for another paper or other margins. The limits
// must be set before newPage(), and a page must exist before the title is placed. The title stands
// on the first page alone.
void ReportLayout::paginate(QSizeF paper, QMarginsF margins) {
    paper_ = paper;
    margins_ = margins;
    paras_.clear();
    pages_.clear();
    bottom_ = paper.height() - margins.bottom() - kFooter;
    // Too small a page to hold a line: keep one page rather than loop.
    bottom_ = std::max(bottom_, margins.top() + 60);
    newPage();
    placeTitle();
    // Firm records are laid out only when both heading and body are empty; either one makes it a
    // reference report.
    if (content_.heading.isEmpty() && content_.body.isEmpty())
        placeFirms();
    else
        placeReference();
}

// Draws one line and marks the search text in it. A paragraph that was laid out in full is drawn
// from its stored span; a simple one is drawn run by run with the font's own widths, the same way
// it was measured.
void ReportLayout::drawLine(QPainter& p, const Op& op) const {
    const Para& para = paras_[std::size_t(op.para)];
    const int style = int(para.style);
    const QFont& font = styleFont(style, false);
    const double ascent = QFontMetricsF(font).ascent();
    QList<std::pair<qsizetype, qsizetype>> matches;
    // The test is needed: an empty search text would match at every step without moving the loop
    // forward.
    if (!highlight_.isEmpty()) {
        // A wrapped line looks for matches about its own stretch only, not through the whole
        // paragraph for each of its lines.
        qsizetype from = 0, to = para.plain.size();
        if (para.laidOut && op.line < int(para.spans.size())) {
            const auto [start, length] = para.spans[std::size_t(op.line)];
            // The search reaches one character less than the match length past each end, so a
            // match cut by a line break is marked on both lines. For 5 characters and a line of 50
            // starting at 100, it covers 96 to 154.
            from = std::max<qsizetype>(0, start - highlight_.size() + 1);
            to = std::min<qsizetype>(para.plain.size(), qsizetype(start) + length + highlight_.size() - 1);
        }
        const QStringView text = QStringView(para.plain).first(to);
        for (qsizetype at = text.indexOf(highlight_, from, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(highlight_, at + highlight_.size(), Qt::CaseInsensitive))
            matches.append({at, at + highlight_.size()});
    }
    if (para.laidOut) {
        // Only the line's own stretch is laid out again, on one line.
        if (op.line >= int(para.spans.size()))
            return;
        const auto [start, length] = para.spans[std::size_t(op.line)];
        QTextLayout layout;
        buildLayout(layout, para.plain.mid(start, length), italicFormats(para.runs, start, length), style,
                    op.rect.width(), false);
        if (layout.lineCount() < 1)
            return;
        const QTextLine line = layout.lineAt(0);
        const QPointF origin(op.rect.x(), op.rect.y());
        for (const auto& [from, to] : matches) {
            // Cuts the match to this line and counts from its start: a match from 98 to 103 on a
            // line starting at 100 is marked from 0 to 3. The marking is painted before the text,
            // which would otherwise be hidden.
            const int a = std::max(int(from), start) - start;
            const int b = std::min(int(to), start + length) - start;
            if (a < b)
                p.fillRect(QRectF(origin.x() + line.cursorToX(a), op.rect.y(),
                                  line.cursorToX(b) - line.cursorToX(a), line.height()), kMatch);
        }
        p.setPen(Qt::black);
        line.draw(&p, origin);
        return;
    }
    double x = op.rect.x();
    if (op.align & (Qt::AlignHCenter | Qt::AlignRight)) {
        // The space left over is split when centring: text 200 wide in a rectangle of 300 moves
        // right by 50.
        const double free = op.rect.width() - runsWidth(para.runs, style);
        x += (op.align & Qt::AlignRight) ? free : free / 2;
    }
    for (const auto& [from, to] : matches) {
        const double a = runsWidth(para.runs, style, from);
        const double b = runsWidth(para.runs, style, to);
        p.fillRect(QRectF(x + a, op.rect.y(), b - a, op.rect.height()), kMatch);
    }
    p.setPen(Qt::black);
    for (const TextRun& r : para.runs) {
        const QFont& f = styleFont(style, r.italic);
        p.setFont(f);
        // drawText() takes the baseline, not the top. The upright font's ascent is used for all
        // runs, so italic words stand on the same baseline.
        p.drawText(QPointF(x, op.rect.y() + ascent), r.text);
        x += QFontMetricsF(f).horizontalAdvance(r.text);
    }
}

// Paints a page, counted from 0, in layout units; a number out of range paints nothing. The
// painter's state is saved and restored, so the caller's pen, font and hints survive.
void ReportLayout::paintPage(QPainter& p, int page) const {
    if (page < 0 || page >= pageCount())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Op& op : pages_[std::size_t(page)]) {
        switch (op.kind) {
        case Op::Line:
            drawLine(p, op);
            break;
        case Op::Box:
            p.fillRect(op.rect, kNameFill);
            p.setPen(QPen(kNameFrame, 1));
            p.drawRect(op.rect);
            break;
        case Op::HeadingBox:
            p.fillRect(op.rect, kHeadingFill);
            p.setPen(QPen(kHeadingFrame, 1));
            p.drawRect(op.rect);
            break;
        case Op::Rule:
            p.setPen(QPen(kNameFrame, 1));
            p.drawLine(op.rect.topLeft(), op.rect.topRight());
            break;
        case Op::Footer:
            p.setPen(Qt::black);
            p.setFont(styleFont(int(Style::Footer), false));
            // Here op.line is the page number set by newPage().
            p.drawText(op.rect, Qt::AlignRight | Qt::AlignBottom,
                       QStringLiteral("Страница %1  ").arg(op.line));
            break;
        }
    }
    p.restore();
}

void ReportLayout::render(QPainter& painter, QPagedPaintDevice& device, double deviceDpi) const {
    const double scale = deviceDpi / 96.0;
    for (int page = 0; page < pageCount(); ++page) {
        // The device is already on its first page when painting starts, so a new one is asked for
        // just between pages.
        if (page > 0)
            device.newPage();
        painter.save();
        // At 300 dpi the factor is 3.125. The save and restore around it keep the scale from
        // multiplying with each page.
        painter.scale(scale, scale);
        paintPage(painter, page);
        painter.restore();
    }
}

// Gives each paragraph whole and once, although it has one step per line, so a search finds words
// that a line break separates. A paragraph split between pages is returned in full for both.
QString ReportLayout::pageText(int page) const {
    QStringList lines;
    if (page < 0 || page >= pageCount())
        return {};
    int last = -1;
    for (const Op& op : pages_[std::size_t(page)]) {
        if (op.kind == Op::Line && op.para != last) {
            lines << paras_[std::size_t(op.para)].plain;
            last = op.para;
        }
    }
    return lines.join(u'\n');
}

// Unlike pageText(), gives one entry per placed line, cut where the layout broke it.
QStringList ReportLayout::pageLines(int page) const {
    QStringList lines;
    if (page < 0 || page >= pageCount())
        return lines;
    for (const Op& op : pages_[std::size_t(page)]) {
        if (op.kind != Op::Line)
            continue;
        const Para& para = paras_[std::size_t(op.para)];
        if (para.laidOut && op.line < int(para.spans.size()))
            lines << para.plain.mid(para.spans[std::size_t(op.line)].first, para.spans[std::size_t(op.line)].second);
        else
            lines << para.plain;
    }
    return lines;
}

// Searches forward from page index from, with a negative value taken as 0, and does not wrap
// round. Returns -1 for an empty text or no match. Case is ignored, as it is when drawLine() marks
// the matches.
int ReportLayout::findPage(const QString& needle, int from) const {
    if (needle.isEmpty())
        return -1;
    for (int page = std::max(0, from); page < pageCount(); ++page)
        if (pageText(page).contains(needle, Qt::CaseInsensitive))
            return page;
    return -1;
}

} // namespace vg::reports
