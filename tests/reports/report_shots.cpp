// Not a test: shows the preview of a three-firm report and of the services report on a
// sample installation and writes each window as a PNG file, for a look by eye.
//
//   report_shots OUTDIR

#include "data/connection.h"
#include "data/query.h"
#include "reports/firmblock.h"
#include "reports/previewdialog.h"
#include "reports/referencetext.h"
#include "tools/makedata/generator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <cstdio>

using namespace vg;

namespace {

// Two pictures come from each call: the whole screen under the name given, and the preview window
// alone beside it. The window's name is made by cutting four characters, so the file must end in
// an extension of that length: report-services.png gives report-services-window.png.
void shoot(reports::ReportPreview& preview, const QString& file) {
    preview.show();
    // Painting happens only while events are handled. This local loop runs for 1.5 seconds so that
    // the window is on the screen before it is grabbed.
    QEventLoop wait;
    QTimer::singleShot(1500, &wait, &QEventLoop::quit);
    wait.exec();
    QScreen* screen = preview.screen();
    screen->grabWindow(0).save(file);
    preview.grab().save(file.chopped(4) + QStringLiteral("-window.png"));
    std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    // The generated folder is the source of everything below, both Data.dat and the Html pages. It
    // is declared before the connection, so it is removed only after the connection is gone.
    makedata::Options o;
    o.firms = 300;
    o.pictures = false;
    makedata::generate(dir.path(), o);

    data::Connection base;
    base.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    base.setDatabaseFile(dir.filePath(QStringLiteral("Data.dat")));
    // Three firms with phones noted, an e-mail and a form of ownership where there are some.
    data::Query firms(base);
    // EXISTS keeps one row for a firm with several e-mails or phones, where a join would repeat it
    // and LIMIT 3 would count the repeats.
    firms.setSql(QStringLiteral(
        "SELECT FIRM.ID, FIRM.NAME FROM FIRM WHERE EXISTS (SELECT 1 FROM EMAIL WHERE EMAIL.FIRM_ID = FIRM.ID) "
        "AND EXISTS (SELECT 1 FROM ADDRESS JOIN Phone ON Phone.ADDRESS_ID = ADDRESS.ID "
        "WHERE ADDRESS.FIRM_ID = FIRM.ID AND Phone.NOTE_ID <> 0) ORDER BY FIRM.NAME LIMIT 3"));
    firms.run();
    reports::FirmReportBlock block(base);
    reports::ReportContent content;
    content.title = reports::reportTitle(QDate::currentDate());
    for (firms.first(); !firms.eof(); firms.next()) {
        // Names and texts are parallel lists: the same index has to mean the same firm, so both
        // are added in one step.
        content.records.names << firms.text(u"NAME", 100);
        content.records.texts << block.text(firms.integer(u"ID"));
    }
    reports::ReportPreview preview;
    preview.resize(1000, 780);
    preview.setReport(content);
    shoot(preview, QDir(out).filePath(QStringLiteral("report-three-firms.png")));

    QFile page(dir.filePath(QStringLiteral("Html/Slujbi/Spravka.html")));
    page.open(QIODevice::ReadOnly);
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(page.readAll()));
    preview.setReport(reports::referenceReport(QStringLiteral("Справочные службы"), doc, 10));
    shoot(preview, QDir(out).filePath(QStringLiteral("report-services.png")));
    std::printf("services: %d pages\n", preview.pageCount());

    QFile gos(dir.filePath(QStringLiteral("Html/Slujbi/Gosorgany.html")));
    gos.open(QIODevice::ReadOnly);
    // The document and the preview are used again; setHtml and setReport replace what they held,
    // so the services page has to be shot and counted before this.
    doc.setHtml(QString::fromUtf8(gos.readAll()));
    preview.setReport(reports::referenceReport(QStringLiteral("Государственные органы"), doc, 5));
    shoot(preview, QDir(out).filePath(QStringLiteral("report-state-bodies.png")));
    std::printf("state bodies: %d pages\n", preview.pageCount());
    return 0;
}
