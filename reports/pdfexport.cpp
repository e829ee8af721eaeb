/*
 * Turns a paginated layout into a PDF file. The pages are painted into memory first, then
 * addDocumentInfo() appends a new information dictionary to the finished bytes, and only then does
 * saveBytes() write them out. A failure in the first two steps returns before anything reaches the
 * disk.
 */
#include "reports/exports.h"

#include "reports/reportlayout.h"
#include "reports/titleblock.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace vg::reports {
namespace {

constexpr int kPdfDpi = 1200;

// A PDF text string in UTF-16 with its byte order mark.
QByteArray pdfString(const QString& s) {
    QByteArray hex = "<FEFF";
    // Adding 0x10000 gives five hex digits, so the last four keep their leading zeros: "A" is
    // 10041, cut to 0041.
    for (QChar c : s)
        hex += QByteArray::number(c.unicode() + 0x10000, 16).right(4).toUpper();
    return hex + '>';
}

// Qt writes title and creator only; an incremental update adds a complete information
// dictionary (author and subject too) that readers take in place of the first.
bool addDocumentInfo(QByteArray& pdf, const QString& title) {
    // The update extends the last trailer in the file; without a plain-text trailer it can't be
    // built.
    const qsizetype start = pdf.lastIndexOf("startxref");
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    if (start < 0 || trailer < 0)
        return false;
    const QByteArray tail = pdf.mid(trailer, start - trailer);
    const auto size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(QString::fromLatin1(tail));
    const auto root = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(QString::fromLatin1(tail));
    const auto prev = QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")).match(QString::fromLatin1(pdf.mid(start)));
    if (!size.hasMatch() || !root.hasMatch() || !prev.hasMatch())
        return false;
    // /Size is one above the highest object number, so with /Size 20 the new object is 20 and the
    // new /Size is 21.
    const int object = size.captured(1).toInt();
    if (!pdf.endsWith('\n'))
        pdf += '\n';
    // Offsets count from the start of the file, so each is taken just before its part is appended.
    const qsizetype offset = pdf.size();
    pdf += QByteArray::number(object) + " 0 obj\n<<\n/Title " + pdfString(title) +
           "\n/Author " + pdfString(reportAuthor()) + "\n/Subject " + pdfString(reportSubject()) +
           "\n/Creator " + pdfString(makerWebAddress()) + "\n/Producer " + pdfString(QStringLiteral("Вестград 2008")) +
           "\n/CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
           "Z)\n>>\nendobj\n";
    const qsizetype xref = pdf.size();
    // A table entry must be exactly 20 bytes, hence the padded offset and the space before the
    // line feed.
    pdf += "xref\n0 1\n0000000000 65535 f \n" + QByteArray::number(object) + " 1\n" +
           QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // /Prev points to the former table, through which readers still find the older objects.
    pdf += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " + root.captured(1).toLatin1() +
           "\n/Info " + QByteArray::number(object) + " 0 R\n/Prev " + prev.captured(1).toLatin1() +
           "\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return true;
}

} // namespace

bool writePdf(const ReportLayout& layout, const QString& fileName, QString* error) {
    QByteArray bytes;
    {
        // The inner scope ends the painter, writer and buffer before the bytes are changed below.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfDpi);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(QStringLiteral("Вестград"));
        writer.setCreator(makerWebAddress());
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("не удалось начать документ PDF");
            return false;
        }
        layout.render(painter, writer, kPdfDpi);
        painter.end();
    }
    if (!addDocumentInfo(bytes, QStringLiteral("Вестград"))) {
        if (error)
            *error = QStringLiteral("не удалось дописать сведения о документе PDF");
        return false;
    }
    return saveBytes(bytes, fileName, error);
}

} // namespace vg::reports
