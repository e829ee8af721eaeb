/*
 * Checks which update offers a start of the main window makes, and how its dialogs and tool-bar
 * buttons behave. Each test writes the offer rows of a fresh installation, builds the window over
 * it and then shows it, because the offers appear on showing. Dialogs are not run modally: a
 * handler records the name, shows the dialog and lets a scripted user act on it. Messages, errors
 * and opened links are recorded as well, and the connection check always says no, so a requested
 * download stops before it reaches the network.
 */
#include "updatefixture.h"

#include "app/mainwindow.h"
#include "update/basedialog.h"
#include "update/updatecenter.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using vg::app::MainWindow;
using vg::testsupport::Fixture;
using vg::testsupport::settingsDate;
using vg::testsupport::setUpdateRow;

namespace {

// A start of the program over a fixture. Each dialog it would show modally is recorded by
// its name and handed to `act`, the user; by default the user presses Escape.
struct Start {
    MainWindow window;
    QStringList dialogs;
    QStringList messages;
    QStringList errors;
    QList<QUrl> opened;
    // Called for each dialog at the time it opens, so a test may replace it between two steps.
    std::function<void(QDialog&)> act;
    bool ok = false;

    explicit Start(const Fixture& f) : window(f.path()) {
        // Installed before create(), so that errors while creating are collected and can be
        // printed by the test.
        window.setDialogs({[this](QWidget*, const QString& d) { errors << d; },
                           [this](QWidget*, const QString& t) { messages << t; },
                           [this](QDialog& d) {
                               dialogs << d.objectName();
                               d.show();
                               if (act)
                                   act(d);
                               else
                                   QTest::keyClick(&d, Qt::Key_Escape);
                               // Stands in for the end of a modal run: a dialog the scripted user
                               // left open is rejected here, so the program never goes on with it
                               // still visible.
                               if (d.isVisible())
                                   d.reject();
                           }});
        // The two empty hooks leave dialogs and messages to the handlers set above, where the
        // tests expect to find them.
        window.updates()->setHooks({{}, {}, [] { return false; }, [this](const QUrl& u) { opened << u; }});
        ok = window.create();
    }
    bool show() {
        QSignalSpy shown(&window, &MainWindow::formShown);
        window.show();
        // wait() notices only signals sent after it begins, so the count covers one that was sent
        // during show().
        return shown.wait(10000) || shown.count() > 0;
    }
    QToolButton* button(const char* name) { return window.findChild<QToolButton*>(QString::fromLatin1(name)); }
    // The name must be that of an existing button, as the pointer is used without a test.
    bool visible(const char* name) { return button(name)->isVisible(); }
};

// Dates of a case: days from today, or a word for a row that is not there or cannot be read.
void setRow(const Fixture& f, const QString& name, const QString& when, bool remember) {
    // Deletes the row itself, which is a different case from a row with an unreadable date.
    if (when == u"missing") {
        f.exec(QStringLiteral("DELETE FROM SETTINGS WHERE NAME = '%1'").arg(name));
        return;
    }
    QString date;
    // Dates are worked out from today, so the cases do not age: "past" is yesterday and "future"
    // is tomorrow. "iso past" is three days ago in year-month-day form, to show that this form is
    // read too. Other text is stored as it stands.
    if (when == u"past")
        date = settingsDate(-1);
    else if (when == u"today")
        date = settingsDate(0);
    else if (when == u"future")
        date = settingsDate(1);
    else if (when == u"iso past")
        date = QDate::currentDate().addDays(-3).toString(Qt::ISODate);
    else
        date = when;
    setUpdateRow(f, name, date, remember);
}

} // namespace

class TestOffers : public QObject {
    Q_OBJECT
private slots:
    void offersByDate_data();
    void offersByDate();
    void rememberedDatabaseOfferStillOpensByButton();
    void programOfferAndItsPage();
    void databaseDialogKeys();
    void successNote();
};

// The rows spell out the rules. A due date shows the matching button, and its dialog as well
// unless the offer is remembered. A due program update hides the database offer. The success note
// comes last, after an offer if there is one.
void TestOffers::offersByDate_data() {
    QTest::addColumn<QString>("prg");
    QTest::addColumn<bool>("prgRemember");
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("baseRemember");
    QTest::addColumn<bool>("swapped"); // a database update was swapped in at this start
    QTest::addColumn<bool>("prgButton");
    QTest::addColumn<bool>("baseButton");
    QTest::addColumn<QStringList>("dialogs");
    const QStringList none;
    const QStringList prgForm{QStringLiteral("TDl_Prg_Form")};
    const QStringList baseForm{QStringLiteral("TDl_Base_Form")};
    const QString success = QStringLiteral("TDl_Success_Form");
    QTest::newRow("nothing due") << "future" << false << "future" << false << false << false << false << none;
    QTest::newRow("program due") << "past" << false << "future" << false << false << true << false << prgForm;
    // Remembering silences only the dialog; the button stays as the way back to the offer.
    QTest::newRow("program due, remembered") << "past" << true << "future" << false << false << true << false << none;
    QTest::newRow("database due") << "future" << false << "past" << false << false << false << true << baseForm;
    QTest::newRow("database due, remembered") << "future" << false << "past" << true << false << false << true << none;
    QTest::newRow("both due") << "past" << false << "past" << false << false << true << false << prgForm;
    // The program update wins even when its own dialog is silenced: the database offer is not
    // remembered here, yet neither its dialog nor its button appears.
    QTest::newRow("both due, program remembered") << "past" << true << "past" << false << false << true << false << none;
    QTest::newRow("both due, both remembered") << "past" << true << "past" << true << false << true << false << none;
    // The day itself counts as due, so the comparison with today is inclusive.
    QTest::newRow("database due from today") << "future" << false << "today" << false << false << false << true << baseForm;
    QTest::newRow("database due, ISO date") << "future" << false << "iso past" << false << false << false << true << baseForm;
    QTest::newRow("rows missing") << "missing" << false << "missing" << false << false << false << false << none;
    QTest::newRow("program row missing") << "missing" << false << "past" << false << false << false << true << baseForm;
    // One text is no date at all, the other has the right form but names a day that does not
    // exist. Both count as not due and raise no error.
    QTest::newRow("dates unreadable") << "когда-нибудь" << false << "31.02.2009" << false << false << false << false << none;
    QTest::newRow("swapped in, nothing due") << "future" << false << "future" << false << true << false << false
                                             << QStringList{success};
    // Two dialogs in a fixed order: the offer first, then the note about the swap.
    QTest::newRow("swapped in, database due") << "future" << false << "past" << false << true << false << true
                                              << (baseForm + QStringList{success});
    QTest::newRow("swapped in, program due") << "past" << false << "past" << false << true << true << false
                                             << (prgForm + QStringList{success});
}

void TestOffers::offersByDate() {
    QFETCH(QString, prg);
    QFETCH(bool, prgRemember);
    QFETCH(QString, base);
    QFETCH(bool, baseRemember);
    QFETCH(bool, swapped);
    QFETCH(bool, prgButton);
    QFETCH(bool, baseButton);
    QFETCH(QStringList, dialogs);
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    setRow(f, QStringLiteral("Prg_Update"), prg, prgRemember);
    setRow(f, QStringLiteral("Base_Update"), base, baseRemember);
    // Must follow the two setRow() calls. The update file is a copy of the prepared database, so
    // the same offer rows are still there after the swap and the expected dates hold.
    if (swapped)
        QVERIFY(QFile::copy(f.dataFile(), f.file(QStringLiteral("Data_Update.dat"))));
    Start s(f);
    QVERIFY2(s.ok, qPrintable(s.errors.join(u'\n')));
    // Checked before showing, while the flag still waits for its note; the last check of the test
    // sees it cleared.
    QCOMPARE(s.window.baseUpdated(), swapped);
    QVERIFY(s.show());
    QCOMPARE(s.dialogs, dialogs);
    QCOMPARE(s.visible("Prg_Update_Button"), prgButton);
    QCOMPARE(s.visible("Base_Update_Button"), baseButton);
    QVERIFY(s.visible("Help_Button"));
    QVERIFY(s.visible("About_Open_Button"));
    // In every data row at most one update button is expected, so testing the one that is visible
    // is enough.
    if (prgButton || baseButton) // the update button stands left of help and About
        QVERIFY(s.button(prgButton ? "Prg_Update_Button" : "Base_Update_Button")->x() < s.button("Help_Button")->x());
    QVERIFY(s.button("Help_Button")->x() < s.button("About_Open_Button")->x());
    QVERIFY(s.messages.isEmpty());
    QVERIFY(!s.window.baseUpdated());
}

void TestOffers::rememberedDatabaseOfferStillOpensByButton() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    setRow(f, QStringLiteral("Prg_Update"), QStringLiteral("future"), false);
    setRow(f, QStringLiteral("Base_Update"), QStringLiteral("past"), true);
    // The program row lies in the future, so it cannot hide the database button this test needs.
    Start s(f);
    QVERIFY(s.ok);
    QVERIFY(s.show());
    QVERIFY(s.dialogs.isEmpty());
    QVERIFY(s.visible("Base_Update_Button"));

    // Asks the database file through a connection of its own, so it sees what was really stored
    // and not what the dialog holds in memory.
    const auto remember = [&f] {
        return f.value(QStringLiteral("SELECT Remember FROM SETTINGS WHERE NAME = 'Base_Update'"));
    };
    bool tickedWhenShown = false;
    QString storedWhileOpen;
    // Set only after the window is shown, so it handles just the dialog opened by the button.
    s.act = [&](QDialog& d) {
        auto* box = d.findChild<QCheckBox*>(QStringLiteral("Dl_CheckBox"));
        tickedWhenShown = box->isChecked();
        // Clicks near the left edge at half height, where the box itself is drawn; the middle of a
        // wide widget could lie beyond its text and miss.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        // Read with the dialog still open, to prove that the click itself stores the choice and
        // not the closing.
        storedWhileOpen = remember(); // before the dialog is closed
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Close_Button")), Qt::LeftButton);
    };
    QTest::mouseClick(s.button("Base_Update_Button"), Qt::LeftButton);
    QCOMPARE(s.dialogs, QStringList{QStringLiteral("TDl_Base_Form")});
    QVERIFY(tickedWhenShown);
    // The row started as remembered, so the one click unticks the box and stores the opposite.
    QCOMPARE(storedWhileOpen, QStringLiteral("False"));
    // Closing with the close button must not count as accepting the download.
    QVERIFY(!s.window.updates()->downloadRequested());

    // Shown again: the box as now stored, and ticking stores 'True' at once.
    s.act = [&](QDialog& d) {
        // The dialog is left open this time, and the handler in Start rejects it.
        auto* box = d.findChild<QCheckBox*>(QStringLiteral("Dl_CheckBox"));
        tickedWhenShown = box->isChecked();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        storedWhileOpen = remember();
    };
    QTest::mouseClick(s.button("Base_Update_Button"), Qt::LeftButton);
    QVERIFY(!tickedWhenShown);
    QCOMPARE(storedWhileOpen, QStringLiteral("True"));
}

void TestOffers::programOfferAndItsPage() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    setRow(f, QStringLiteral("Prg_Update"), QStringLiteral("past"), false);
    vg::testsupport::setUpdateServer(f, QStringLiteral("update.example.org"));
    // Written out in full to pin how the page address is built from the bare server name in the
    // ini file.
    const QUrl page(QStringLiteral("http://update.example.org/index.cfm?Part=7"));
    Start s(f);
    QVERIFY(s.ok);
    QStringList texts;
    bool untickedWhenShown = false;
    bool closeIsDefault = false;
    QString storedWhileOpen;
    // Set before show(), because this offer is made by the start itself and not by a button.
    s.act = [&](QDialog& d) {
        for (const QLabel* l : d.findChildren<QLabel*>())
            texts << l->text();
        auto* box = d.findChild<QCheckBox*>(QStringLiteral("Prg_CheckBox"));
        untickedWhenShown = !box->isChecked();
        closeIsDefault = d.findChild<QPushButton*>(QStringLiteral("Close_Button"))->isDefault();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        storedWhileOpen = f.value(QStringLiteral("SELECT Remember FROM SETTINGS WHERE NAME = 'Prg_Update'"));
        auto* link = d.findChild<QLabel*>(QStringLiteral("Site_Link"));
        // A failed check inside this function leaves only the function, not the test. The other
        // results are therefore kept in variables and compared after the dialog has closed.
        QCOMPARE(link->toolTip(), QStringLiteral("Открыть сайт"));
        // Sends the label's signal directly, which avoids having to find the link's position
        // inside the rich text.
        emit link->linkActivated(page.toString());
        QTest::keyClick(&d, Qt::Key_Return); // the default button closes
    };
    QVERIFY(s.show());
    QCOMPARE(s.dialogs, QStringList{QStringLiteral("TDl_Prg_Form")});
    QVERIFY(untickedWhenShown);
    QVERIFY(closeIsDefault);
    QCOMPARE(storedWhileOpen, QStringLiteral("True"));
    QVERIFY(texts.contains(QStringLiteral("Для загрузки пройдите по данной ссылке")));
    QVERIFY(texts.contains(QStringLiteral("либо воспользуйтесь кнопкой загрузки\nв правом верхнем углу экрана")));
    // The label holds HTML, so the address is looked for in its escaped form.
    QVERIFY(texts.join(u' ').contains(page.toString().toHtmlEscaped()));
    // Exactly one entry: following the link opens the page, and closing the dialog does not open
    // it again.
    QCOMPARE(s.opened, QList<QUrl>{page});

    // The tool-bar button opens the page with the system's handler, no dialog.
    QTest::mouseClick(s.button("Prg_Update_Button"), Qt::LeftButton);
    // The second entry comes from the button, while the number of dialogs stays at one.
    QCOMPARE(s.opened, (QList<QUrl>{page, page}));
    QCOMPARE(s.dialogs.size(), 1);
}

void TestOffers::databaseDialogKeys() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    setRow(f, QStringLiteral("Base_Update"), QStringLiteral("past"), false);
    vg::testsupport::setUpdateServer(f, QStringLiteral("update.example.org"));
    Start s(f);
    QVERIFY(s.ok);
    bool addIsDefault = false;
    // Return goes to the dialog and not to a button, so it reaches the download only if that
    // button is the default one.
    s.act = [&](QDialog& d) {
        addIsDefault = d.findChild<QPushButton*>(QStringLiteral("Add_Button"))->isDefault();
        QCOMPARE(d.findChild<QPushButton*>(QStringLiteral("Add_Button"))->text(), QStringLiteral("Загрузить"));
        QVERIFY(d.findChild<QLabel*>(QStringLiteral("Base_Label"))->text().contains(QStringLiteral("update.example.org")));
        QTest::keyClick(&d, Qt::Key_Return); // "Загрузить"
    };
    QVERIFY(s.show());
    QVERIFY(addIsDefault);
    // The download was asked for; with no connection it stops at once, the button untouched.
    QCOMPARE(s.messages, QStringList{QStringLiteral("Отсутствует подключение к интернету.")});
    // The refused attempt must leave the offer usable, since the next step clicks the same button.
    QVERIFY(s.button("Base_Update_Button")->isEnabled());
    QVERIFY(!s.window.updates()->downloadRequested());

    // An empty function makes the handler in Start fall back to pressing Escape.
    s.act = {}; // Escape: nothing is asked for
    QTest::mouseClick(s.button("Base_Update_Button"), Qt::LeftButton);
    // The dialog was shown a second time, but the message count stays at one, so Escape asked for
    // no download.
    QCOMPARE(s.dialogs.size(), 2);
    QCOMPARE(s.messages.size(), 1);
}

void TestOffers::successNote() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    // The presence of this file is what makes the start swap a database in; a plain copy is enough
    // to bring up the note.
    QVERIFY(QFile::copy(f.dataFile(), f.file(QStringLiteral("Data_Update.dat"))));
    Start s(f);
    QVERIFY(s.ok);
    // True from the swap until the note has been shown, which is why it is tested on both sides of
    // show().
    QVERIFY(s.window.baseUpdated());
    QString text;
    bool closeIsDefault = false;
    s.act = [&](QDialog& d) {
        text = d.findChild<QLabel*>(QStringLiteral("Success_Label"))->text();
        closeIsDefault = d.findChild<QPushButton*>(QStringLiteral("Close_Button"))->isDefault();
        QTest::keyClick(&d, Qt::Key_Escape);
        // Escape has to close the note by itself; without this check the handler's own reject()
        // would hide a dialog that ignores the key.
        QVERIFY(!d.isVisible());
    };
    QVERIFY(s.show());
    QCOMPARE(s.dialogs, QStringList{QStringLiteral("TDl_Success_Form")});
    QCOMPARE(text, QStringLiteral("База данных обновлена."));
    QVERIFY(closeIsDefault);
    QVERIFY(!s.window.baseUpdated());
}

// Gives a runner the test without exposing its class; the caller owns the object.
QObject* newTestOffers() { return new TestOffers; }

#include "test_offers.moc"
