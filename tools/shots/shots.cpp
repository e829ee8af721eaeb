// vestgrad-shots INSTALLATION OUTDIR: opens the main window over an installation and saves
// pictures of it by eye: the cards of five firms of different kinds (card_1.png ...) and ten
// of its banners on one sheet (banners.png). Runs offscreen unless a display is chosen.
#include "app/applicationsetup.h"
#include "app/mainwindow.h"
#include "app/vgapplication.h"
#include "browse/firmstab.h"
#include "data/connection.h"
#include "data/filenames.h"
#include "data/query.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <cstdio>

namespace {

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Firms of five kinds whose cards show most of what a card holds: a shop chain, a service, a
// person's office, a public body, a farm. Of each kind the firm with a full name and the most
// contacts and notes.
QList<qint64> chosenFirms(vg::data::Connection& base) {
    const char* const starts[] = {"АПТЕКА \"", "АВТОСЕРВИС \"", "НОТАРИУС ", "СРЕДНЯЯ ШКОЛА №", "КФХ ",
                                  "РЕСТОРАН \"", "БАНК \"", "МАГАЗИН \""};
    QList<qint64> ids;
    for (const char* start : starts) {
        if (ids.size() == 5)
            break;
        vg::data::Query q(base);
        q.setRowLimit(1);
        q.setSql(QStringLiteral("SELECT FIRM.ID AS ID FROM FIRM JOIN FIRM_FULL_NAME ON FIRM_FULL_NAME.FIRM_ID = FIRM.ID "
                                "WHERE FIRM.NAME LIKE :P AND (SELECT COUNT(*) FROM ADDRESS WHERE "
                                "ADDRESS.FIRM_ID = FIRM.ID) > 0 ORDER BY "
                                "(EXISTS (SELECT 1 FROM EMAIL WHERE EMAIL.FIRM_ID = FIRM.ID)) + "
                                "(EXISTS (SELECT 1 FROM WWW WHERE WWW.FIRM_ID = FIRM.ID)) + (FIRM.NOTE_ID > 0) + "
                                "(FIRM.HTML_PATH <> '') DESC, FIRM.ID"));
        q.setParam(QStringLiteral("P"), QString::fromUtf8(start) + u'%');
        q.run();
        if (!q.eof())
            ids << q.integer(u"ID");
    }
    return ids;
}

// Ten pictures of the Banners folder, two columns, as a sheet.
bool bannerSheet(const QString& dir, const QString& out) {
    QDir banners(vg::data::findFileNoCase(dir, QStringLiteral("Banners")));
    QStringList files = banners.entryList({QStringLiteral("*.jpg")}, QDir::Files);
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return a.section(u'.', 0, 0).toInt() < b.section(u'.', 0, 0).toInt();
    });
    files = files.mid(0, 10);
    if (files.isEmpty())
        return false;
    const QImage first(banners.filePath(files.front()));
    const int gap = 8, w = first.width(), h = first.height();
    QImage sheet(2 * w + 3 * gap, 5 * h + 6 * gap, QImage::Format_RGB32);
    sheet.fill(QColor(120, 120, 120));
    QPainter p(&sheet);
    for (int i = 0; i < int(files.size()); ++i)
        p.drawImage(gap + (i % 2) * (w + gap), gap + (i / 2) * (h + gap), QImage(banners.filePath(files[i])));
    p.end();
    return sheet.save(out);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vg::app::VgApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: vestgrad-shots INSTALLATION OUTDIR\n");
        return 2;
    }
    vg::app::setUpApplication(app);
    const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);

    vg::app::MainWindow window(dir);
    window.setDialogs({[](QWidget*, const QString& details) { std::fprintf(stderr, "%s\n", qPrintable(details)); },
                       [](QWidget*, const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); },
                       [](QDialog&) {}, {}});
    if (!window.create())
        return 1;
    window.resize(1280, 860);
    window.show();
    settle(1500);

    int saved = 0;
    const QList<qint64> firms = chosenFirms(window.baseOrt());
    for (int i = 0; i < int(firms.size()); ++i) {
        if (!window.firmsTab()->openFirmById(firms[i]))
            continue;
        settle(1200); // the card timer, the card and the map follow
        const QString file = QStringLiteral("%1/card_%2.png").arg(out).arg(i + 1);
        const bool ok = window.grab().save(file);
        saved += ok;
        std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(file));
    }
    const QString sheet = out + QStringLiteral("/banners.png");
    const bool ok = bannerSheet(dir, sheet);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(sheet));
    return saved == 5 && ok ? 0 : 1;
}
