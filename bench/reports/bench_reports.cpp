// Report records, the PDF file and the preview through the reports library, each beside the
// cheapest way to do the same work by hand.
//
//   bench_reports DIR            an installation (vestgrad-makedata DIR --firms 200000), or
//   bench_reports --firms N      a sample installation of N firms made here (default 200000)
//
// The firms reported are the first of the alphabetic list: 5,000 for the records and their
// PDF, 500 for the preview.

#include "data/connection.h"
#include "data/cp1251.h"
#include "data/query.h"
#include "reports/exports.h"
#include "reports/firmblock.h"
#include "reports/previewdialog.h"
#include "reports/progresswindow.h"
#include "support/benchkit.h"
#include "reports/reportlayout.h"
#include "reports/reportrecords.h"
#include "tools/makedata/generator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace vg;

namespace {

using vg::bench::ms;

// The same block built by hand: every statement prepared once and bound per firm; towns,
// streets and phone notes looked up once each.
class BareBlock {
public:
    // The statements live as long as this object, so preparing them is paid for once and stays
    // outside the timed runs. The connection is borrowed and is not closed here.
    explicit BareBlock(sqlite3* db) : db_(db) {
        prep(address_, "SELECT id, Street_id, building_number, building_char, office, note, City_ID FROM ADDRESS "
                       "WHERE firm_id = ?");
        prep(city_, "SELECT name FROM City WHERE id = ?");
        prep(street_, "SELECT NAME FROM STREET WHERE ID = ?");
        prep(phone_, "SELECT NAME, Note_ID FROM Phone WHERE address_id = ?");
        prep(note_, "SELECT NAME FROM Phone_Note WHERE id = ?");
        prep(email_, "SELECT NAME FROM EMAIL WHERE firm_id = ?");
        prep(www_, "SELECT NAME FROM WWW WHERE firm_id = ?");
        prep(additional_, "SELECT FIRM.NOTE, PRIVATE.NAME FROM FIRM INNER JOIN PRIVATE ON "
                          "FIRM.PRIVATE_ID = PRIVATE.ID WHERE FIRM.ID = ?");
    }
    ~BareBlock() {
        for (sqlite3_stmt* s : {address_, city_, street_, phone_, note_, email_, www_, additional_})
            sqlite3_finalize(s);
    }

    // Must give exactly the text that the reports library gives for the same firm, since main
    // compares the two. The order of the sections, the spacing and every length cut are therefore
    // part of the contract.
    QString text(qint64 firm) {
        QString out;
        QStringList ids;
        auto add = [&out](const QString& l) { out += l + QStringLiteral("\r\n"); };
        // A statement that has been stepped must be reset before it can be bound again, hence
        // reset, bind, step throughout this class.
        sqlite3_reset(address_);
        sqlite3_bind_int64(address_, 1, firm);
        while (sqlite3_step(address_) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(address_, 0);
            ids << QString::number(id);
            // The cache holds the full name and the cut is made on use.
            QString l = cached(towns_, city_, sqlite3_column_int64(address_, 6)).left(20);
            const QString street = cached(streets_, street_, sqlite3_column_int64(address_, 1)).left(50);
            // The parts are nested: without a street the number, office and note are dropped, and
            // without a number the office and note are. A full line reads like "Town, Street,
            // 12А-5  (note)".
            if (!street.isEmpty()) {
                l += QStringLiteral(", ") + street;
                const QString number = col(address_, 2);
                if (!number.isEmpty()) {
                    l += QStringLiteral(", ") + number + col(address_, 3).left(5);
                    if (const QString o = col(address_, 4).left(4); !o.isEmpty())
                        l += u'-' + o;
                    if (const QString n = col(address_, 5).left(60); !n.isEmpty())
                        l += QStringLiteral("  (") + n + u')';
                }
            }
            // The limit for the whole line applies on top of the limits of its parts.
            add(l.left(140));
            // The phone statement runs to its end for each address while address_ stays on its
            // current row; they are separate statements, so neither disturbs the other.
            sqlite3_reset(phone_);
            sqlite3_bind_int64(phone_, 1, id);
            while (sqlite3_step(phone_) == SQLITE_ROW) {
                // SQLite returns 0 for a NULL integer, so both NULL and 0 mean no note and skip
                // the lookup.
                const qint64 noteId = sqlite3_column_int64(phone_, 1);
                const QString note = noteId ? cached(notes_, note_, noteId).left(130) : QString();
                const QString number = QStringLiteral("  ") + col(phone_, 0).left(30);
                add(note.isEmpty() ? number : number + QStringLiteral(" <i>(") + note + QStringLiteral(")</i>"));
            }
        }
        // Addresses of mail come before those of sites, with the same cut for both.
        for (sqlite3_stmt* s : {email_, www_}) {
            sqlite3_reset(s);
            sqlite3_bind_int64(s, 1, firm);
            while (sqlite3_step(s) == SQLITE_ROW)
                add(col(s, 0).left(50));
        }
        sqlite3_reset(additional_);
        sqlite3_bind_int64(additional_, 1, firm);
        // Only the first row is used. Because of the inner join, a firm with no matching PRIVATE
        // row yields no row at all and so loses its note line as well.
        if (sqlite3_step(additional_) == SQLITE_ROW) {
            if (const QString p = col(additional_, 1).left(30); !p.isEmpty())
                add(QStringLiteral("Форма собственности: ") + p);
            if (const QString n = col(additional_, 0); !n.isEmpty())
                add(QStringLiteral("Дополнительная информация : ") + n);
        }
        // The ID list changes per firm: this statement is prepared each time, as it must be.
        const QByteArray sql = "SELECT DISTINCT(ADDRESS_ACTIVITY.ACTIVITY_ID), ACTIVITY.NAME FROM ADDRESS_ACTIVITY, "
                               "ACTIVITY WHERE ACTIVITY.id=ADDRESS_ACTIVITY.ACTIVITY_ID AND "
                               "ADDRESS_ACTIVITY.ADDRESS_ID IN (" + ids.join(u',').toLatin1() + ") ORDER BY 2";
        // A firm without addresses leaves the list as IN (), which SQLite accepts as an empty set,
        // so the loop below finds no rows.
        sqlite3_stmt* r = nullptr;
        sqlite3_prepare_v2(db_, sql.constData(), -1, &r, nullptr);
        bool first = true;
        while (sqlite3_step(r) == SQLITE_ROW) {
            // The heading is added with the first row only, so a firm with no activities gets no
            // heading.
            if (std::exchange(first, false))
                add(QStringLiteral("Виды деятельности:"));
            add(QStringLiteral("  ") + col(r, 1).left(80).toLower());
        }
        sqlite3_finalize(r);
        return out + QStringLiteral("\r\n\r\n");
    }

private:
    void prep(sqlite3_stmt*& s, const char* sql) { sqlite3_prepare_v2(db_, sql, -1, &s, nullptr); }
    // Text is stored as Windows-1251, so the raw bytes are fetched and decoded here. SQLite's
    // pointer lasts only until the statement is stepped or reset, which is why a QString is made
    // at once. A NULL column gives an empty view.
    static QString col(sqlite3_stmt* s, int c) {
        return data::fromCp1251(QByteArrayView(static_cast<const char*>(sqlite3_column_blob(s, c)),
                                               sqlite3_column_bytes(s, c)));
    }
    static QString one(sqlite3_stmt* s, qint64 id) {
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, id);
        return sqlite3_step(s) == SQLITE_ROW ? col(s, 0) : QString();
    }
    // Misses are kept too: an id with no row is stored as an empty string and is not queried
    // again.
    static QString cached(QHash<qint64, QString>& cache, sqlite3_stmt* s, qint64 id) {
        if (auto it = cache.constFind(id); it != cache.constEnd())
            return *it;
        return *cache.insert(id, one(s, id));
    }
    // One cache per table, because the same id can mean different rows in different tables. They
    // are not cleared between runs, so later runs, the preview's included, find them already
    // filled.
    QHash<qint64, QString> towns_, streets_, notes_;
    sqlite3* db_;
    sqlite3_stmt *address_ = nullptr, *city_ = nullptr, *street_ = nullptr, *phone_ = nullptr, *note_ = nullptr,
                 *email_ = nullptr, *www_ = nullptr, *additional_ = nullptr;
};

// The floor of a PDF of the same lines: each drawn at a fixed place, no measuring, no wrap.
double barePdf(const reports::ReportRecords& r, const QString& file) {
    QElapsedTimer t;
    t.start();
    QPdfWriter w(file);
    w.setResolution(1200);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    // 1200 dots per inch divided by 12.5 gives 96 units per inch, so the positions and the font
    // size below are in units of 1/96 inch and an A4 page is about 1123 units high.
    p.scale(12.5, 12.5);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    p.setFont(f);
    double y = 40;
    for (int i = 0; i < r.size(); ++i) {
        // Empty parts are kept by split, so the blank lines that end each block take up space and
        // separate the firms.
        QStringList lines = r.texts[i].split(QStringLiteral("\r\n"));
        lines.prepend(r.names[i]);
        for (const QString& l : lines) {
            // Baselines run from 40 to 1075 in steps of 15, which makes 70 lines a page. Testing
            // before drawing means a page is started only when there is a line to put on it.
            if (y > 1080) {
                w.newPage();
                y = 40;
            }
            p.drawText(QPointF(20, y), l);
            y += 15;
        }
    }
    // Ending the painter finishes the document, so that work falls inside the measured time.
    p.end();
    return ms(t);
}

} // namespace

int main(int argc, char** argv) {
    // QApplication picks its platform plugin when constructed, so the default has to be set before
    // it. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir work;
    const QString source = vg::bench::installationFor(args, work, 200000);
    const QString path = QDir(source).filePath(QStringLiteral("Data.dat"));
    data::Connection base(QStringLiteral("BaseOrt"));
    base.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    base.setDatabaseFile(path);
    // This query runs once, outside the timings; the firm lists below are taken from its result.
    data::Query list(base, QStringLiteral("Query_Main"));
    list.setSql(QStringLiteral("SELECT ID, NAME FROM FIRM ORDER BY NAME ASC"));
    list.run();
    std::printf("installation: %s, %d firms; cores: %d\n", qPrintable(source), list.rowCount(),
                QThread::idealThreadCount());

    // A second, read-only connection to the same file keeps the bare side clear of the data
    // classes.
    sqlite3* bare = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr);

    // Builds the list from the whole query and then lowers its count, so a smaller installation
    // simply gives fewer firms.
    auto firstFirms = [&](int n) {
        reports::ReportFirmList l = reports::ReportFirmList::ofQuery(list, QStringLiteral("NAME"));
        l.count = std::min(n, l.count);
        return l;
    };

    // Records of 5,000 firms, with the progress window shown as in the program.
    reports::FirmReportBlock block(base);
    reports::ShowReportForm progress;
    progress.show();
    progress.startBlinking();
    // Filled by the library side, then compared by the bare side and reused for the PDF, so the
    // library side must have run before the comparison means anything.
    reports::ReportRecords records;
    BareBlock bareBlock(bare);
    const reports::ReportFirmList ids = firstFirms(5000);
    // Stays false after a single mismatch in any run, and decides the exit code.
    bool same = true;
    const vg::bench::Paired recordsFig = vg::bench::measurePaired(
        5,
        [&] {
            QElapsedTimer t;
            t.start();
            records = reports::buildRecords(firstFirms(5000), block,
                                            [&](int i, int n) { progress.setProgress(i, n); });
            return ms(t);
        },
        [&] {
            QElapsedTimer t;
            t.start();
            QStringList texts;
            // Positions in a firm list count from 1.
            for (int i = 1; i <= ids.count; ++i)
                texts << bareBlock.text(ids.at(i).id);
            // The clock is read before the comparison so that checking is not charged to the bare
            // side.
            const double took = ms(t);
            same = same && texts == records.texts;
            return took;
        });
    progress.hide();
    vg::bench::printPaired("records of 5000 firms", recordsFig);
    std::printf("  the two give the same blocks: %s\n", same ? "yes" : "NO");

    // Their PDF.
    reports::ReportContent content;
    content.title = reports::reportTitle(QDate::currentDate());
    content.records = records;
    int pages = 0;
    qint64 size = 0;
    const QString pdf = work.filePath(QStringLiteral("report.pdf"));
    const vg::bench::Paired pdfFig = vg::bench::measurePaired(
        5,
        [&] {
            QElapsedTimer t;
            t.start();
            // Layout is built anew in each run, so measuring and page breaking count towards the
            // PDF time along with the writing.
            reports::ReportLayout layout(content);
            layout.paginate();
            QString error;
            reports::writePdf(layout, pdf, &error);
            pages = layout.pageCount();
            return ms(t);
        },
        [&] { return barePdf(records, work.filePath(QStringLiteral("bare.pdf"))); });
    size = QFileInfo(pdf).size();
    vg::bench::printPaired("PDF of 5000 firms", pdfFig);
    std::printf("  %d pages, %lld bytes\n", pages, size);

    // Preview of 500 firms: the records, then the window open with its pages.
    reports::ReportPreview preview;
    // Filled by the preview side below and laid out again by the bare side, which therefore
    // depends on the preview side having run first.
    reports::ReportContent small;
    int previewPages = 0;
    const vg::bench::Paired previewFig = vg::bench::measurePaired(
        5,
        [&] {
            QElapsedTimer t;
            t.start();
            small.title = content.title;
            small.records = reports::buildRecords(firstFirms(500), block);
            preview.setReport(small);
            preview.show();
            // Lets the pending show and paint events run while the clock is still going.
            QCoreApplication::processEvents();
            const double took = ms(t);
            // The page count has to be read before clearReport, and it comes after the clock so
            // that it costs nothing.
            previewPages = preview.pageCount();
            preview.hide();
            preview.clearReport();
            return took;
        },
        // Bare: the same pages painted into pictures, as a preview holds them, with no window.
        [&] {
            QElapsedTimer t;
            t.start();
            // These texts carry the cost of collecting the records; the pages themselves are laid
            // out from small.
            QStringList texts;
            for (int i = 1; i <= 500; ++i)
                texts << bareBlock.text(ids.at(i).id);
            reports::ReportLayout layout(small);
            layout.paginate();
            std::vector<QPicture> pictures(std::size_t(layout.pageCount()));
            for (int p = 0; p < layout.pageCount(); ++p) {
                // The painter's scope is one page, so each recording is finished before the next
                // one begins.
                QPainter painter(&pictures[std::size_t(p)]);
                layout.paintPage(painter, p);
            }
            return ms(t);
        });
    vg::bench::printPaired("preview of 500 firms", previewFig);
    std::printf("  %d pages in the preview\n", previewPages);
    sqlite3_close(bare);
    // The exit code reports only whether the two texts agreed; the timings do not affect it.
    return same ? 0 : 1;
}
