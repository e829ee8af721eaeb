/*
 * Checks the steps of a report one by one, without the main window. Rows of a small database
 * become a block of lines per firm, blocks and names become records, and records with a title
 * become the content of a report. The preview and the PDF need that content laid out in pages
 * first, while TXT is written from the records and RTF from the content directly. Tests on a
 * ReportDb check ok() and call addFirms before they read; layout tests use manyFirms, which needs
 * no database. PDF and RTF files are read back with outside programs.
 */
#include "reportdb.h"

#include "data/cp1251.h"
#include "data/query.h"
#include "reports/clipboardcopy.h"
#include "reports/exports.h"
#include "reports/firmblock.h"
#include "reports/markup.h"
#include "reports/previewdialog.h"
#include "reports/progresswindow.h"
#include "reports/referencetext.h"
#include "reports/reportlayout.h"
#include "reports/reportrecords.h"
#include "reports/savename.h"

#include <QFile>
#include <QLabel>
#include <QImage>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTextDocument>
#include <QTextLayout>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace vg;
using namespace vg::reports;

namespace {

// Firms of the block cases:
//  1 "АЛЬФА"  two addresses (house 0 with letter, office and note; a town without street),
//             phones with a note, without, and with a note that points nowhere; e-mail, web,
//             ownership, note; rubrics on both addresses, one of them shared
//  2 "БЕТА"   a note but no form of ownership; no address
//  3 "<b>&amp;" markup-like data
void addFirms(ReportDb& db) {
    // Several expectations rest on rows that point nowhere: firm 2 has ownership 7 and phone
    // '22-33-44' has note 9, neither of which exists. Firm 3's name and note are bound as :T1 and
    // :T2, so their special characters reach the table as plain data.
    db.exec(QStringLiteral(
        "INSERT INTO CITY VALUES (1, 'Вестград'), (2, 'Заречный');"
        "INSERT INTO STREET VALUES (1, 'ул. Ленина');"
        "INSERT INTO PRIVATE VALUES (1, 'ООО');"
        "INSERT INTO Phone_Note VALUES (1, 'факс');"
        "INSERT INTO FIRM (ID, NAME, PRIVATE_ID, NOTE) VALUES (1, 'АЛЬФА', 1, 'Круглосуточно'),"
        " (2, 'БЕТА', 7, 'Без выходных'), (3, :T1, 1, :T2);"
        "INSERT INTO ADDRESS VALUES (10, 1, 1, 0, 'а', '12', 'вход со двора', 1),"
        " (11, 1, 0, 5, '', '', '', 2), (12, 3, 1, 7, '', '', '', 1);"
        "INSERT INTO Phone VALUES (10, '(4212) 12-34-56', 1), (10, '8-924-123-45-67', 0),"
        " (11, '22-33-44', 9), (12, '<i>1</i>', 0);"
        "INSERT INTO EMAIL VALUES (1, 'info@alfa.ru');"
        "INSERT INTO WWW VALUES (1, 'alfa.ru');"
        "INSERT INTO ACTIVITY VALUES (1, 'Банки', 0), (2, 'КАФЕ', 0), (3, 'Автосервис', 0);"
        "INSERT INTO ADDRESS_ACTIVITY VALUES (10, 2, 'False'), (10, 1, 'False'), (11, 2, 'False'),"
        " (11, 3, 'False');"),
        {QStringLiteral("<b>&amp;"), QStringLiteral("a < b & c")});
}

// Runs an outside program and returns its output. A failure comes back as a "<failed: ...>" text,
// which the callers' checks do not match and, where they print the text, show as the reason.
QString run(const QString& program, const QStringList& args, int timeoutMs = 120000) {
    QProcess p;
    p.start(program, args);
    // waitForFinished is false for a program that could not start as well as for one that ran out
    // of time.
    if (!p.waitForFinished(timeoutMs) || p.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Builds the records by hand, in ID order, so that the writer tests do not depend on buildRecords.
ReportRecords threeFirms(ReportDb& db) {
    FirmReportBlock block(db.base());
    ReportRecords r;
    for (qint64 id : {1, 2, 3}) {
        data::Query name(db.base());
        name.setSql(QStringLiteral("SELECT NAME FROM FIRM WHERE ID = %1").arg(id));
        name.run();
        // Names and texts are parallel lists: entry i of one belongs to entry i of the other, so
        // both grow together.
        r.names << name.text(u"NAME", 100);
        r.texts << block.text(id);
    }
    return r;
}

// Makes n numbered firms without a database. The number in the name lets a test find one firm on
// the pages, and 60 or 80 of them are enough to fill several.
ReportRecords manyFirms(int n) {
    ReportRecords r;
    for (int i = 1; i <= n; ++i) {
        r.names << QStringLiteral("ФИРМА НОМЕР %1").arg(i);
        // The same shape as a real block, down to the two empty lines at its end. The phone's last
        // part is i % 100, so firm 33 has 10-20-33 and firm 133 would have it too.
        r.texts << FirmReportBlock::joined({QStringLiteral("Вестград, ул. Ленина, %1").arg(i),
                                            QStringLiteral("  (4212) 10-20-%1 <i>(приёмная)</i>").arg(i % 100),
                                            QStringLiteral("Виды деятельности:"), QStringLiteral("  кафе"),
                                            QString(), QString()});
    }
    return r;
}

ReportContent firmContent(const ReportRecords& r) {
    ReportContent c;
    // The date is fixed because the layout, PDF and RTF tests look for "Декабрь 05, 2026" in the
    // result.
    c.title = reportTitle(QDate(2026, 12, 5));
    c.records = r;
    return c;
}

} // namespace

// A slot ending in _data fills the table of the test with the same name, which then runs once per
// row. Databases and folders are local to a test, so no order between tests is needed.
class TestReports : public QObject {
    Q_OBJECT
private slots:
    void firmBlockLines();
    void blockWithoutOwnershipOrAddress();
    void builderChoice_data();
    void builderChoice();
    void recordsFollowListOrder();
    void saveNames_data();
    void saveNames();
    void italicMarks_data();
    void italicMarks();
    void reportDate();
    void layoutSplitsAcrossPages();
    void longLinesWrapWhole_data();
    void longLinesWrapWhole();
    void txtReadBack();
    void pdfReadBack();
    void rtfReadBack();
    void failedSaveKeepsOldFile();
    void previewFindsAndTurnsPages();
    void referenceBodyFromPage();
    void progressWindowClosesOnError();
};

void TestReports::previewFindsAndTurnsPages() {
    ReportPreview preview;
    preview.setReport(firmContent(manyFirms(60)));
    preview.show();
    const int pages = preview.pageCount();
    // More than three pages keep the first, second, last but one and last page apart in the steps
    // below.
    QVERIFY(pages > 3);
    QCOMPARE(preview.currentPage(), 1);
    QCOMPARE(preview.view()->zoomMode(), QPrintPreviewWidget::FitToWidth);
    preview.findChild<QAction*>(QStringLiteral("Preview_Last_Page"))->trigger();
    QCOMPARE(preview.currentPage(), pages);
    preview.findChild<QAction*>(QStringLiteral("Preview_Prior_Page"))->trigger();
    QCOMPARE(preview.currentPage(), pages - 1);

    // Find goes to the page of the text, again to the next page holding it, and round.
    const int target = preview.layout()->findPage(QStringLiteral("ФИРМА НОМЕР 33"), 0) + 1;
    // The words are given in lower case, while the page has capitals: the search ignores case.
    QVERIFY(preview.findNext(QStringLiteral("фирма номер 33")));
    QCOMPARE(preview.currentPage(), target);
    preview.goToPage(1);
    // Every firm has this word. The first search may stop on the page already open; repeating the
    // same text has to move on, so the second one gives page 2.
    QVERIFY(preview.findNext(QStringLiteral("приёмная")));
    QCOMPARE(preview.currentPage(), 1);
    QVERIFY(preview.findNext(QStringLiteral("приёмная")));
    QCOMPARE(preview.currentPage(), 2);
    QVERIFY(!preview.findNext(QStringLiteral("нет такого текста")));

    // Page setup: landscape paper lays the report out again, on more pages.
    preview.execDialog = [&](QDialog& d) {
        if (qobject_cast<QPageSetupDialog*>(&d))
            preview.printer()->setPageOrientation(QPageLayout::Landscape);
        return int(QDialog::Accepted);
    };
    preview.findChild<QAction*>(QStringLiteral("Preview_Page_Setup"))->trigger();
    // Landscape paper is lower, so fewer lines fit on a page and the same firms need more pages.
    QVERIFY(preview.pageCount() > pages);
    QVERIFY(preview.layout()->paperSize().width() > preview.layout()->paperSize().height());

    // A new report replaces the pages of the one before.
    preview.setReport(firmContent(manyFirms(1)));
    QCOMPARE(preview.pageCount(), 1);
}

void TestReports::referenceBodyFromPage() {
    QTextDocument page;
    page.setHtml(QStringLiteral(
        "<h3>Экстренные службы</h3><p>Код города &mdash; 4212.</p>"
        "<table><tr><td>Пожарная охрана</td><td><b>01</b></td><td>круглосуточно</td></tr>"
        "<tr><td>Милиция</td><td>02</td><td></td></tr></table><p></p><h3>Справки</h3>"));
    const QList<BodyParagraph> body = referenceBody(page);
    // Two headings, one paragraph and two table rows; the empty paragraph before the last heading
    // gives nothing.
    QCOMPARE(body.size(), 5);
    QVERIFY(body[0].heading);
    QCOMPARE(body[0].text, QStringLiteral("Экстренные службы"));
    QCOMPARE(body[1].text, QStringLiteral("Код города — 4212."));
    // A table row becomes one paragraph: the first cell, a tab, then the other cells parted by two
    // blanks. Bold is dropped.
    QCOMPARE(body[2].text, QStringLiteral("Пожарная охрана\t01  круглосуточно"));
    // The empty third cell leaves no blanks behind.
    QCOMPARE(body[3].text, QStringLiteral("Милиция\t02"));
    QVERIFY(body[4].heading);

    ReportContent c = referenceReport(QStringLiteral("Справочные службы"), page, 10);
    QCOMPARE(c.heading, QStringLiteral("Справочные службы"));
    // A reference report has a heading of its own in place of the dated title.
    QVERIFY(c.title.dateLine.isEmpty());
    ReportLayout layout(c);
    // Pages exist only after paginate(), so it comes before pageCount and pageText.
    layout.paginate();
    QCOMPARE(layout.pageCount(), 1);
    const QString text = layout.pageText(0);
    // The tab parts the paragraph into two columns, and pageText gives each column as a line of
    // its own.
    QVERIFY(text.contains(QStringLiteral("Пожарная охрана\n01  круглосуточно")));
}

void TestReports::progressWindowClosesOnError() {
    ShowReportForm form;
    // The text the window holds before the first setProgress.
    QCOMPARE(form.progressLabel()->text(), QStringLiteral("Обработанно фирм: 1 из 100"));
    bool thrown = false;
    try {
        // The work runs inside runModal, which must hide the window and still let the exception
        // through. A modal window left open would block the rest of the program.
        form.runModal([&] {
            form.startBlinking();
            form.setProgress(7, 10);
            throw std::runtime_error("no such table: ADDRESS");
        });
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    QVERIFY(thrown); // to the caller's error display
    QVERIFY(!form.isVisible());
    // The label keeps the last progress reported before the exception.
    QCOMPARE(form.progressLabel()->text(), QStringLiteral("Обработанно фирм: 7 из 10"));
    // The next report runs as usual.
    int runs = 0;
    // The same window is used again, so the failed run must leave no state that stops the next
    // one.
    form.runModal([&] { ++runs; });
    QCOMPARE(runs, 1);
    // Waits for the closing timer to run out before the form is destroyed.
    QTRY_VERIFY(!form.timerCloseForm().isActive());
}

void TestReports::firmBlockLines() {
    ReportDb db;
    QVERIFY(db.ok());
    addFirms(db);
    FirmReportBlock block(db.base());
    // Address 10 has house 0, letter а and office 12, which gives "0а-12"; a house of 0 is printed
    // when there is a street. Address 11 has house 5 but no street, so only the town remains. Note
    // 9 is missing, so that phone stands alone. The rubrics of both addresses are merged, sorted
    // and put in lower case, and "кафе", present on both, appears once.
    const QStringList expected{
        QStringLiteral("Вестград, ул. Ленина, 0а-12  (вход со двора)"),
        QStringLiteral("  (4212) 12-34-56 <i>(факс)</i>"),
        QStringLiteral("  8-924-123-45-67"),
        QStringLiteral("Заречный"),
        QStringLiteral("  22-33-44"),
        QStringLiteral("info@alfa.ru"),
        QStringLiteral("alfa.ru"),
        QStringLiteral("Форма собственности: ООО"),
        QStringLiteral("Дополнительная информация : Круглосуточно"),
        QStringLiteral("Виды деятельности:"),
        QStringLiteral("  автосервис"),
        QStringLiteral("  банки"),
        QStringLiteral("  кафе"),
        QString(),
        QString()};
    QCOMPARE(block.lines(1), expected);
    // The last line ends in CR LF too, so the two empty lines close the block and part it from the
    // next firm.
    QCOMPARE(block.text(1), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void TestReports::blockWithoutOwnershipOrAddress() {
    ReportDb db;
    QVERIFY(db.ok());
    addFirms(db);
    FirmReportBlock block(db.base());
    // Form of ownership 7 does not exist: the inner join drops the note as well.
    QCOMPARE(block.lines(2), (QStringList{QString(), QString()}));
    // A firm ID that is not there gives the two empty lines only.
    QCOMPARE(block.lines(99), (QStringList{QString(), QString()}));
    // Firm 3 has one address and one phone but no e-mail or web, so index 0 is the address, 1 the
    // phone, 2 the ownership and 3 the note.
    const QStringList markup = block.lines(3);
    QCOMPARE(markup.value(1), QStringLiteral("  <i>1</i>"));
    QCOMPARE(markup.value(3), QStringLiteral("Дополнительная информация : a < b & c"));

    // Line breaks stored inside a text become lines of their own; only CR LF stays in a block.
    db.exec(QStringLiteral("UPDATE FIRM SET NOTE = :T1 WHERE ID = 3"),
            {QStringLiteral("первая\nвторая\r\nтретья\rчетвёртая")});
    // LF, CR LF and a lone CR each count as one break: three breaks make four lines, and only the
    // first carries the label.
    const QStringList broken = block.lines(3);
    QCOMPARE(broken.mid(3, 4), (QStringList{QStringLiteral("Дополнительная информация : первая"),
                                            QStringLiteral("вторая"), QStringLiteral("третья"),
                                            QStringLiteral("четвёртая")}));
    const QString text = block.text(3);
    // Equal counts mean that no LF stands without its CR; the next check says the same of CR.
    QCOMPARE(text.count(u'\n'), text.count(QStringLiteral("\r\n")));
    QCOMPARE(text.count(u'\r'), text.count(QStringLiteral("\r\n")));
    // A name has to stay on one line, so its CR LF becomes a single blank.
    const ReportRecords r = buildRecords(ReportFirmList::ofOne({QStringLiteral("ДВЕ\r\nСТРОКИ"), 3}), block);
    QCOMPARE(r.names, QStringList{QStringLiteral("ДВЕ СТРОКИ")});
    // The current row's name is as wide as a list's: 10 KB of it would be a box taller than a page.
    const ReportRecords huge = buildRecords(ReportFirmList::ofOne({QString(10000, u'Щ'), 3}), block);
    // 10000 letters come back cut to kReportNameWidth.
    QCOMPARE(huge.names.first(), QString(kReportNameWidth, u'Щ'));

    // The copied card of a firm without an address has no rubrics, even where another firm
    // has an address row of ID 0.
    db.exec(QStringLiteral("INSERT INTO ADDRESS VALUES (0, 3, 1, 1, '', '', '', 1);"
                           "INSERT INTO ADDRESS_ACTIVITY VALUES (0, 1, 'False')"));
    // A missing address must not be read as ID 0. If it were, firm 2 would get "Банки" from the
    // row just added.
    QCOMPARE(firstAddressRubrics(db.base(), 2), QStringList());
    // Address 10 holds rubrics 2 and 1 in that order and they come back sorted. "Автосервис"
    // belongs to address 11 and stays out. Unlike in the block, the letters keep their stored
    // case.
    QCOMPARE(firstAddressRubrics(db.base(), 1), (QStringList{QStringLiteral("Банки"), QStringLiteral("КАФЕ")}));
}

// The source numbers are not the tab indexes of the main window: the bookmark is 2 here, while its
// tab is 4. The search flag matters for source 0 alone; the rubric row with a search gives the
// rubric builder all the same.
void TestReports::builderChoice_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("search");
    QTest::addColumn<bool>("save");
    QTest::addColumn<int>("builder");
    QTest::newRow("firm list, current firm") << 0 << false << false << int(Builder::ShowReportFirm);
    QTest::newRow("firm list, save current") << 0 << false << true << int(Builder::SaveFirm);
    QTest::newRow("search result") << 0 << true << false << int(Builder::ShowReportFirms);
    QTest::newRow("save search result") << 0 << true << true << int(Builder::SaveFirms);
    QTest::newRow("rubric firms") << 1 << false << false << int(Builder::ShowReportActivityFirms);
    QTest::newRow("save rubric firms") << 1 << true << true << int(Builder::SaveActivityFirms);
    QTest::newRow("bookmark") << 2 << false << false << int(Builder::ShowReportFavoreFirms);
    QTest::newRow("save bookmark") << 2 << false << true << int(Builder::SaveFavoreFirms);
    QTest::newRow("services page") << 3 << false << false << int(Builder::None);
    QTest::newRow("state bodies page") << 4 << true << true << int(Builder::None);
}

void TestReports::builderChoice() {
    QFETCH(int, source);
    QFETCH(bool, search);
    QFETCH(bool, save);
    QFETCH(int, builder);
    const Builder b = chooseBuilder(source, search, save);
    QCOMPARE(int(b), builder);
    // The last row asks for a save on a reference page: the builder is None, and None must not
    // count as saving.
    QCOMPARE(savesFile(b), save && b != Builder::None);
}

void TestReports::recordsFollowListOrder() {
    ReportDb db;
    QVERIFY(db.ok());
    addFirms(db);
    data::Query list(db.base(), QStringLiteral("Query_Activity_Firms"));
    // Descending IDs give the order 3, 2, 1, so records built in table order would not match.
    list.setSql(QStringLiteral("SELECT NAME AS FIRM_NAME, ID FROM FIRM ORDER BY ID DESC"));
    list.run();
    // A row in the middle, so that a cursor left at the start or the end would be noticed.
    list.setRecNo(2);
    FirmReportBlock block(db.base());
    QList<std::pair<int, int>> progress;
    // Progress is told once per firm as (number, count), with the number starting at 1 and ending
    // at the count.
    const ReportRecords r = buildRecords(ReportFirmList::ofQuery(list, QStringLiteral("FIRM_NAME")), block,
                                         [&](int i, int n) { progress.append({i, n}); });
    QCOMPARE(r.names, (QStringList{QStringLiteral("<b>&amp;"), QStringLiteral("БЕТА"), QStringLiteral("АЛЬФА")}));
    QCOMPARE(r.texts.value(2), block.text(1));
    QCOMPARE(progress, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    QCOMPARE(list.recNo(), 2); // the list's own cursor stays where the user left it
    // The firms are taken when the report starts: a list reopened meanwhile changes nothing.
    const ReportFirmList taken = ReportFirmList::ofQuery(list, QStringLiteral("FIRM_NAME"));
    list.setSql(QStringLiteral("SELECT NAME AS FIRM_NAME, ID FROM FIRM WHERE ID = 1"));
    list.run();
    // The list was taken with three firms and the query now holds one. at() counts from 1, so
    // at(3) is the last firm of the old order, АЛЬФА.
    QCOMPARE(taken.count, 3);
    QCOMPARE(taken.at(3).name, QStringLiteral("АЛЬФА"));

    // Both calls append to this list, so it is emptied before the single-firm case.
    progress.clear();
    const ReportRecords one = buildRecords(ReportFirmList::ofOne({QStringLiteral("АЛЬФА"), 1}), block,
                                           [&](int i, int n) { progress.append({i, n}); });
    QCOMPARE(one.names, QStringList{QStringLiteral("АЛЬФА")});
    QVERIFY(progress.isEmpty()); // one firm: no progress shown
}

// Filters 1, 2 and 3 stand for txt, rtf and pdf. The extension is added unless the name already
// ends in it, whatever its case, and a name that has it is left as typed.
void TestReports::saveNames_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("format");
    QTest::newRow("txt upper case kept") << "/d/REPORT.TXT" << 1 << "/d/REPORT.TXT" << int(Txt);
    QTest::newRow("txt appended") << "/d/report" << 1 << "/d/report.txt" << int(Txt);
    QTest::newRow("rtf saved as txt") << "/d/report.rtf" << 1 << "/d/report.rtf.txt" << int(Txt);
    QTest::newRow("pdf appended") << "/d/report" << 3 << "/d/report.pdf" << int(Pdf);
    QTest::newRow("pdf mixed case") << "/d/report.PdF" << 3 << "/d/report.PdF" << int(Pdf);
    QTest::newRow("rtf") << "/d/отчёт" << 2 << "/d/отчёт.rtf" << int(Rtf);
    // These three letters are Cyrillic, so the name does not end in the Latin "txt" however alike
    // they look.
    QTest::newRow("cyrillic look-alike not an extension") << "/d/a.тхт" << 1 << "/d/a.тхт.txt" << int(Txt);
    // The name is shorter than an extension, so a comparison of its ending must cope with too few
    // characters.
    QTest::newRow("short name") << "x" << 2 << "x.rtf" << int(Rtf);
}

void TestReports::saveNames() {
    QFETCH(QString, chosen);
    QFETCH(int, filter);
    QFETCH(QString, file);
    QFETCH(int, format);
    const SaveTarget t = saveTarget(chosen, filter);
    QCOMPARE(t.fileName, file);
    QCOMPARE(int(t.format), format);
}

// Only the pair <i> and </i> are marks; other tags and entities are the firm's own text and pass
// through unchanged.
void TestReports::italicMarks_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<int>("italicRunsCount");
    QTest::newRow("phone note") << "  12-34 <i>(факс)</i>" << "  12-34 (факс)" << 1;
    QTest::newRow("no marks") << "Вестград" << "Вестград" << 0;
    QTest::newRow("other tags are text") << "<b>a</b> &amp;" << "<b>a</b> &amp;" << 0;
    // Without a closing mark the italics run to the end of the line: "a " is upright and "b" is
    // italic.
    QTest::newRow("unclosed") << "a <i>b" << "a b" << 1;
    // Marks with nothing between them must not give an empty run.
    QTest::newRow("empty italic") << "<i></i>x" << "x" << 0;
}

void TestReports::italicMarks() {
    QFETCH(QString, line);
    QFETCH(QString, plain);
    QFETCH(int, italicRunsCount);
    QCOMPARE(withoutMarks(line), plain);
    int italics = 0;
    // Upright runs are in the list as well, so only the italic ones are counted.
    for (const TextRun& r : italicRuns(line))
        italics += r.italic ? 1 : 0;
    QCOMPARE(italics, italicRunsCount);
}

void TestReports::reportDate() {
    // The namespace is spelled out because inside this class the bare name reportDate finds the
    // test method. The day has two digits, so 5 is written "05", and the month stands in the
    // nominative.
    QCOMPARE(reports::reportDate(QDate(2026, 12, 5)), QStringLiteral("Декабрь 05, 2026"));
    QCOMPARE(reports::reportDate(QDate(2008, 3, 21)), QStringLiteral("Март 21, 2008"));
    QCOMPARE(reportTitle(QDate(2008, 5, 1)).dateLine, QStringLiteral("Дата: Май 01, 2008"));
}

void TestReports::layoutSplitsAcrossPages() {
    ReportRecords r = manyFirms(40);
    // One block far longer than a page, and a name too long for one line.
    QStringList lines;
    // This block has no empty lines at its end, so "строка 119" is the very last line of the
    // report.
    for (int i = 0; i < 120; ++i)
        lines << QStringLiteral("  строка %1").arg(i);
    // 300 wide letters make the name itself wrap, so a name may take up more than one line on a
    // page.
    r.names << QString(300, u'Ж');
    r.texts << FirmReportBlock::joined(lines);
    ReportLayout layout(firmContent(r));
    layout.paginate();
    QVERIFY(layout.pageCount() >= 3);
    // Every firm and every line appears once; the page that ends the long block starts with
    // its continuation, not with a name.
    QString all;
    for (int p = 0; p < layout.pageCount(); ++p)
        all += layout.pageText(p) + u'\n';
    // The line break in the searched text matters: without it "НОМЕР 4" would also be counted in
    // "НОМЕР 40".
    for (int i = 1; i <= 40; ++i)
        QCOMPARE(all.count(QStringLiteral("ФИРМА НОМЕР %1\n").arg(i)), 1);
    QCOMPARE(all.count(QStringLiteral("строка 119")), 1);
    QVERIFY(layout.pageText(layout.pageCount() - 1).startsWith(QStringLiteral("  строка")));
    // findPage ignores case and gives -1 for a text that is on no page.
    QCOMPARE(layout.findPage(QStringLiteral("фирма номер 40"), 0), layout.findPage(QStringLiteral("ФИРМА НОМЕР 40"), 0));
    QCOMPARE(layout.findPage(QStringLiteral("нет такого"), 0), -1);
    // The title stands on the first page only.
    QVERIFY(layout.pageText(0).contains(QStringLiteral("Дата: Декабрь 05, 2026")));
    QVERIFY(!layout.pageText(1).contains(QStringLiteral("Дата:")));

    // A page too small for a line does not loop.
    ReportLayout tiny(firmContent(manyFirms(3)));
    // Margins of 20 on a side of 50 leave 10 by 10, less than a line is high. A line must be
    // placed on a page even when it does not fit, or pages would be added without end.
    tiny.paginate(QSizeF(50, 50), QMarginsF(20, 20, 20, 20));
    QVERIFY(tiny.pageCount() >= 1);
}

// Texts of any length from the directory (a firm's note is not cut): every character is
// placed once, in order, lines break where one layout of the whole text breaks them, and the
// preview and PDF are made in time proportional to the text, not to its square.
void TestReports::longLinesWrapWhole_data() {
    QTest::addColumn<QString>("line");
    QString words;
    // Stops soon after 12000 characters, under the 20000 up to which the breaks are compared, so
    // this is the row that runs the comparison. The factor 7919 varies the word lengths: i = 1
    // gives 7919, i = 13 gives 2947.
    for (int i = 0; words.size() < 12000; ++i)
        words += QStringLiteral("слово%1 ").arg(i * 7919 % 100000) + (i % 9 == 0 ? QStringLiteral("<i>курсив</i> ") : QString());
    QTest::newRow("words with italics") << words;
    QTest::newRow("no blank, 300 KB") << QString(300000, u'Щ');
    // Each of these characters takes two UTF-16 units, 40000 in all. A break or a cut between the
    // two units would destroy the character.
    QTest::newRow("surrogate pairs") << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(20000);
    // Two digits per byte make a single word of a million characters.
    QTest::newRow("hex note") << QString::fromLatin1(QByteArray(500000, '\x5a').toHex());
}

void TestReports::longLinesWrapWhole() {
    QFETCH(QString, line);
    ReportRecords r = manyFirms(2);
    r.names << QStringLiteral("ДЛИННАЯ");
    // The words "до" and "после" fence the long line in, so its wrapped pieces can be found among
    // the lines of the pages.
    r.texts << FirmReportBlock::joined({QStringLiteral("до"), line, QStringLiteral("после"), QString(), QString()});
    r.names += manyFirms(1).names;
    r.texts += manyFirms(1).texts;
    ReportLayout layout(firmContent(r));
    layout.paginate();

    QStringList lines;
    for (int p = 0; p < layout.pageCount(); ++p)
        lines += layout.pageLines(p);
    // A missing "до" gives -1 + 1 = 0, which the check for from > 0 catches.
    const qsizetype from = lines.indexOf(QStringLiteral("до")) + 1;
    const qsizetype to = lines.indexOf(QStringLiteral("после"));
    QVERIFY(from > 0 && to > from + 1);
    const QString plain = withoutMarks(line);
    // Joined without a separator, the pieces must give back the line exactly. Blanks at a break
    // therefore have to stay in the pieces.
    QCOMPARE(lines.mid(from, to - from).join(QString()), plain);
    // Searched from "после" onwards, because a firm of the same name already stands before the
    // long one.
    QVERIFY(lines.indexOf(QStringLiteral("ФИРМА НОМЕР 1"), to) > to); // the next firm follows

    // The same breaks as one layout of the whole text.
    if (plain.size() < 20000) {
        // Font, size, hinting, wrap mode and width have to match what the layout uses; a change
        // there has to be repeated here, or the breaks will differ.
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(13);
        font.setHintingPreference(QFont::PreferNoHinting);
        QTextLayout whole(plain, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        whole.setTextOption(option);
        // The page's width without 5 mm on either side, and without 4 pixels more.
        const double width = ReportLayout::a4().width() - 2 * ReportLayout::mmToPx(5) - 4;
        whole.beginLayout();
        // QTextLayout needs the width of a line set before the next line is created, since it
        // decides where the next one starts.
        for (QTextLine l = whole.createLine(); l.isValid(); l = whole.createLine())
            l.setLineWidth(width);
        whole.endLayout();
        QCOMPARE(to - from, qsizetype(whole.lineCount()));
        // Equal line counts could still hide shifted breaks, so the length of each line is
        // compared too.
        for (int i = 0; i < whole.lineCount(); ++i)
            QCOMPARE(lines[from + i].size(), qsizetype(whole.lineAt(i).textLength()));
    }

    QTemporaryDir dir;
    QString error;
    QVERIFY2(writePdf(layout, dir.filePath(QStringLiteral("long.pdf")), &error), qPrintable(error));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("long.pdf"))).size() > 0);

    // Find marks the matches of every page, each line looking about its own stretch.
    const QString needle = plain.mid(plain.size() / 2 / 2 * 2, 2);
    layout.setHighlight(needle);
    // One pixel per unit of the layout, so a page is painted without scaling.
    QImage image(ReportLayout::a4().toSize(), QImage::Format_RGB32);
    bool marked = false;
    for (int p = 0; p < layout.pageCount(); ++p) {
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            layout.paintPage(painter, p);
        }
        // Every page is painted, but only the first one with a match is scanned, and the scan
        // stops at the first pixel of the highlight colour. The colour is compared exactly, so a
        // change of shade has to be made here too.
        if (p == layout.findPage(needle, 0))
            for (int y = 0; y < image.height() && !marked; ++y)
                for (int x = 0; x < image.width() && !marked; ++x)
                    marked = image.pixel(x, y) == qRgb(0xFF, 0xEB, 0x3B);
    }
    QVERIFY(marked);
}

void TestReports::txtReadBack() {
    ReportDb db;
    QVERIFY(db.ok());
    addFirms(db);
    QTemporaryDir dir;
    // A Cyrillic name checks that the path survives the writer as well as the content.
    const QString file = dir.filePath(QStringLiteral("отчёт.txt"));
    QString error;
    QVERIFY2(writeTxt(threeFirms(db), file, &error), qPrintable(error));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString text = data::fromCp1251(bytes);
    // The name comes first and then the block, with the italic marks taken out and their text
    // kept.
    QVERIFY(text.startsWith(QStringLiteral("АЛЬФА\r\nВестград, ул. Ленина, 0а-12  (вход со двора)\r\n"
                                           "  (4212) 12-34-56 (факс)\r\n")));
    // Firm 2 has nothing but its name and two empty lines. The name of firm 3 is written as it is
    // stored: the tag and the entity are not interpreted.
    QVERIFY(text.contains(QStringLiteral("  кафе\r\n\r\n\r\nБЕТА\r\n\r\n\r\n<b>&amp;\r\n")));
    QVERIFY(!text.contains(QStringLiteral("<i>")));
    QVERIFY(!bytes.contains("\n\n")); // every line break is CR LF
    // Equal counts mean that no LF stands alone.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QVERIFY(bytes.contains("\xc0\xcb\xdc\xd4\xc0")); // "АЛЬФА" in 1251
    // Any working file the writer may use has to be gone after a success.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("отчёт.txt")});
}

void TestReports::pdfReadBack() {
    ReportDb db;
    QVERIFY(db.ok());
    addFirms(db);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    ReportRecords r = threeFirms(db);
    // A name is text, marks and all; only the block renders them.
    r.names << QStringLiteral("<i>КУРСИВ</i> В ИМЕНИ");
    r.texts << FirmReportBlock::joined({QStringLiteral("  22-33-44 <i>(факс)</i>"), QString(), QString()});
    // 80 more firms make the report run over several pages, so the last page can be checked apart
    // from the first.
    const ReportRecords more = manyFirms(80);
    r.names += more.names;
    r.texts += more.texts;
    ReportLayout layout(firmContent(r));
    layout.paginate();
    // In the name the marks are printed as characters; in the block below it they are removed.
    QVERIFY(layout.pageText(0).contains(QStringLiteral("<i>КУРСИВ</i> В ИМЕНИ\n  22-33-44 (факс)\n")));
    QString error;
    QVERIFY2(writePdf(layout, file, &error), qPrintable(error));
    QVERIFY(layout.pageCount() > 1);

    const QString info = run(QStringLiteral("pdfinfo"), {file});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Ортис\n"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Subject:\\s+Отчёт Ортис\n"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+http://www.ortis-vestgrad.ru\n"))),
             qPrintable(info));
    // The number of pages in the file must be that of the layout, so printing added no blank page
    // and lost none.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\n").arg(layout.pageCount()))),
             qPrintable(info));
    // A4 is 595.28 by 841.89 points; the pattern allows for either rounding of the height and for
    // decimals.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))),
             qPrintable(info));

    // -f and -l limit the text to page 1, and the dash sends it to standard output.
    const QString first = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("1"), file,
                                                             QStringLiteral("-")});
    // simplified() turns runs of blanks and line breaks into one blank, as the spacing of
    // extracted text follows positions on the page. That is why the address has one blank before
    // its bracket here and two in the block.
    for (const char* expected : {"Вестград", "Дата: Декабрь 05, 2026", "АЛЬФА", "(4212) 12-34-56 (факс)",
                                 "Вестград, ул. Ленина, 0а-12 (вход со двора)", "<b>&amp;",
                                 "<i>КУРСИВ</i> В ИМЕНИ", "22-33-44 (факс)",
                                 "Дополнительная информация : a < b & c", "Страница 1"})
        QVERIFY2(first.simplified().contains(QString::fromUtf8(expected)), expected);
    // Without -l the text runs from the given page to the end, which here is the last page alone.
    const QString last = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-f"), QString::number(layout.pageCount()), file, QStringLiteral("-")});
    QVERIFY(last.contains(QStringLiteral("ФИРМА НОМЕР 80")));
    QVERIFY(last.contains(QStringLiteral("Страница %1").arg(layout.pageCount())));
}

void TestReports::rtfReadBack() {
    ReportDb db;
    QVERIFY(db.ok());
    addFirms(db);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.rtf"));
    QString error;
    // RTF takes the content without a layout: page breaks are left to the program that opens the
    // file.
    const ReportContent content = firmContent(threeFirms(db));
    QVERIFY2(writeRtf(content, file, &error), qPrintable(error));
    // The same content is turned into bytes again, so the raw markup can be checked without an
    // outside program.
    const QByteArray bytes = rtfBytes(content);
    QVERIFY(bytes.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    QVERIFY(bytes.contains("{\\i (\\u1092\\'f4")); // the phone note "(факс)" in italics
    QVERIFY(bytes.contains("<b>&amp;"));

    // The checks above have already run at this point, so a machine without the office program
    // skips only the conversion.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        QSKIP("LibreOffice is not installed");
    // A profile of its own in the temporary folder keeps the conversion apart from the user's
    // settings and from an instance already running. The option takes a URL, not a path.
    const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString();
    QProcess p;
    p.start(office, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                     QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                     QStringLiteral("--outdir"), dir.path(), file});
    QVERIFY(p.waitForFinished(180000));
    // The converter names its output after the input, so report.rtf becomes report.txt in the
    // output folder.
    QFile txt(dir.filePath(QStringLiteral("report.txt")));
    QVERIFY2(txt.open(QIODevice::ReadOnly), p.readAllStandardError().constData());
    const QString text = QString::fromUtf8(txt.readAll());
    // Here the two blanks before a phone are checked as well, since the converted text keeps them.
    for (const char* expected : {"Вестград", "Дата: Декабрь 05, 2026", "АЛЬФА", "  (4212) 12-34-56 (факс)",
                                 "Форма собственности: ООО", "  банки", "<b>&amp;", "a < b & c", "БЕТА"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

void TestReports::failedSaveKeepsOldFile() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.txt"));
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QString error;
    // A folder that is not there: nothing is written, the reason is told.
    QVERIFY(!writeTxt(manyFirms(2), dir.filePath(QStringLiteral("missing/report.txt")), &error));
    QVERIFY(!error.isEmpty());
    // Writing over an existing file replaces the whole of it. The same error text is passed again
    // after the failed attempt.
    QVERIFY(writeTxt(manyFirms(2), file, &error));
    // The QFile object holds only the path, so opening it again reads the new file.
    QVERIFY(old.open(QIODevice::ReadOnly));
    QVERIFY(old.readAll().startsWith(data::toCp1251(u"ФИРМА НОМЕР 1")));
}

QTEST_MAIN(TestReports)
#include "test_reports.moc"
