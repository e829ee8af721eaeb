#pragma once

#include "reports/markup.h"
#include "reports/reportrecords.h"
#include "reports/titleblock.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <utility>
#include <vector>

class QPainter;
class QPrinter;
class QPagedPaintDevice;

namespace vg::reports {

// A paragraph of a reference report's body; a tab separates a name from its telephone.
struct BodyParagraph {
    QString text;
    bool heading = false;
};

// What a report shows: the title block, then either one band per firm record or a framed
// heading over a reference text.
struct ReportContent {
    TitleBlock title;
    ReportRecords records;
    QString heading;
    QList<BodyParagraph> body;
    double marginMm = 5;
};

// The one layout of every report, for preview, printer and PDF alike. Units are pixels of
// 96 per inch; a page is painted from the top-left corner of the paper. Bands grow with
// their text and split across pages line by line; the title band stands on the first page
// and "Страница N" at the bottom right of every page.
class ReportLayout {
public:
    explicit ReportLayout(ReportContent content);

    static QSizeF a4();                     // 210 × 297 mm in layout pixels
    static double mmToPx(double mm) { return mm * 96.0 / 25.4; }

    // Lays the pages out for a paper size and margins (layout pixels).
    void paginate(QSizeF paper, QMarginsF margins);
    void paginate() { paginate(a4(), defaultMargins()); }
    QMarginsF defaultMargins() const;

    int pageCount() const { return int(pages_.size()); }
    QSizeF paperSize() const { return paper_; }
    void paintPage(QPainter& painter, int page) const;
    // Paints every page on a printer or PDF device, a new page for each.
    void render(QPainter& painter, QPagedPaintDevice& device, double deviceDpi) const;

    // Find: matches are marked in yellow when painted.
    void setHighlight(const QString& text) { highlight_ = text; }
    // The first page from `from` on whose text holds the needle (letter case ignored), -1.
    int findPage(const QString& needle, int from) const;
    QString pageText(int page) const;
    // The text of each line placed on the page, as wrapped.
    QStringList pageLines(int page) const;

    const ReportContent& content() const { return content_; }

private:
    enum class Style { Product, Designation, Contact, Name, Block, Heading, Body, BodyHeading, Footer };
    struct Para {
        QString plain;
        QList<TextRun> runs;
        Style style;
        int lines = 1;
        bool laidOut = false; // needs a text layout: it wraps or holds a tab
        std::vector<std::pair<int, int>> spans; // of a laid-out paragraph: each line's start, length
    };
    struct Op {
        enum Kind { Line, Box, HeadingBox, Rule, Footer } kind;
        QRectF rect;
        int para = -1;
        int line = 0;
        int align = 0;
    };
    using Page = std::vector<Op>;

    enum class Marks { None, Italic }; // whether "<i>" and "</i>" are marks or text
    int addPara(const QString& text, Style style, double width, Marks marks = Marks::None);
    double lineHeight(Style s) const;
    void newPage();
    void placeTitle();
    void placeFirms();
    void placeReference();
    void placeLines(int para, double x, double width, bool skipBlankAtTop);
    void drawLine(QPainter& p, const Op& op) const;

    ReportContent content_;
    QSizeF paper_;
    QMarginsF margins_;
    QString highlight_;
    std::vector<Para> paras_;
    std::vector<Page> pages_;
    double y_ = 0;
    double bottom_ = 0;
};

} // namespace vg::reports
