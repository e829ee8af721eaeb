/*
 * Data-driven checks of the card texts and input rules that need no window: how an address is
 * written for people and for the map, which stored values become links and which links may be
 * opened, which page files are found, and how search and type-ahead input is filtered. Qt Test
 * runs a slot once for every row of the _data slot of the same name, and the slot fetches the
 * columns by name. Inputs and expected texts both stand in the rows, so a changed limit or rule
 * shows up as a named row. The slots share no state and may run in any order.
 */
#include "browse/cardtext.h"
#include "browse/searchbar.h"
#include "browse/tooltip.h"
#include "browse/typeahead.h"
#include "directory.h"

#include <QTextDocument>
#include <QtTest>
#include <cmath>

using namespace vg::browse;

// The pure texts of a card: address line, map entry, phone, web address, link targets.
class TestCardText : public QObject {
    Q_OBJECT
private slots:
    void addressLine_data();
    void addressLine();
    void addressLineIsCutTo140();
    void mapEntry_data();
    void mapEntry();
    void webAddress_data();
    void webAddress();
    void webNode_data();
    void webNode();
    void linkTarget_data();
    void linkTarget();
    void htmlPageStaysInsideHtml_data();
    void htmlPageStaysInsideHtml();
    void toolTipWrapsAndCuts_data();
    void toolTipWrapsAndCuts();
    void searchTextKeepsCapitalsOf1251();
    void typeAheadCharacters_data();
    void typeAheadCharacters();
};

void TestCardText::addressLine_data() {
    QTest::addColumn<QString>("street");
    QTest::addColumn<bool>("hasNumber");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("office");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("firmList");
    QTest::addColumn<QString>("otherCards");

    // The full form: town, street, then number, letter and office run together as 12А-5, and the
    // note in brackets after two blanks.
    QTest::newRow("full") << "ул. Ленина" << true << "12" << "А" << "5" << "вход со двора"
                          << "Вестград, ул. Ленина, 12А-5  (вход со двора)"
                          << "Вестград, ул. Ленина, 12А-5  (вход со двора)";
    QTest::newRow("number only") << "пер. Тихий" << true << "3" << "" << "" << ""
                                 << "Вестград, пер. Тихий, 3" << "Вестград, пер. Тихий, 3";
    // Without a street the line ends at the town; number, letter, office and note are dropped
    // although the row supplies them.
    QTest::newRow("no street: town alone") << "" << true << "12" << "А" << "5" << "x"
                                           << "Вестград" << "Вестград";
    // The row where the two forms differ. ZeroHouse::EndsLine stops after the street when the
    // number is 0, while ZeroHouse::Written prints it and goes on with letter and office as 0Б-7.
    QTest::newRow("house 0") << "ул. Мира" << true << "0" << "Б" << "7" << "" << "Вестград, ул. Мира"
                             << "Вестград, ул. Мира, 0Б-7";
    // Letter and office depend on hasNumber: with no number they are left out of both forms.
    QTest::newRow("no house number") << "ул. Мира" << false << "" << "Б" << "7" << ""
                                     << "Вестград, ул. Мира" << "Вестград, ул. Мира";
    // The blank in "4 к1" belongs to the stored letter; the line neither trims it nor adds one of
    // its own.
    QTest::newRow("letter kept as stored") << "ул. Мира" << true << "4" << " к1" << "" << ""
                                           << "Вестград, ул. Мира, 4 к1" << "Вестград, ул. Мира, 4 к1";
}

void TestCardText::addressLine() {
    QFETCH(QString, street);
    QFETCH(bool, hasNumber);
    QFETCH(QString, number);
    QFETCH(QString, letter);
    QFETCH(QString, office);
    QFETCH(QString, note);
    QFETCH(QString, firmList);
    QFETCH(QString, otherCards);
    const AddressParts a{QStringLiteral("Вестград"), street, hasNumber, number, letter, office, note};
    QCOMPARE(vg::browse::addressLine(a, ZeroHouse::EndsLine), firmList);
    QCOMPARE(vg::browse::addressLine(a, ZeroHouse::Written), otherCards);
    // A line with a house has two commas, one after the town and one after the street, so their
    // count gives the expected answer. House 0 under EndsLine leaves one comma and must report no
    // house. New rows need streets and notes without commas.
    QCOMPARE(lineHasHouse(a, ZeroHouse::EndsLine), firmList.count(u',') == 2);
}

void TestCardText::addressLineIsCutTo140() {
    // The parts add up to 20 + 2 + 50 + 2 + 2 + 5 + 3 + 60 + 1 = 145: town, separator, street,
    // separator, number, dash with office, two blanks with the bracket, note, closing bracket.
    // Cutting to 140 takes the closing bracket and four letters of the note, which leaves 56 of
    // them.
    AddressParts a{QString(20, u'Т'), QString(50, u'С'), true, QStringLiteral("12"), {},
                   QStringLiteral("1234"), QString(60, u'П')};
    const QString line = vg::browse::addressLine(a, ZeroHouse::EndsLine);
    QCOMPARE(line.size(), 140); // 145 before the cut
    QVERIFY(line.startsWith(QString(20, u'Т') + QStringLiteral(", ") + QString(50, u'С') +
                            QStringLiteral(", 12-1234  (")));
    QVERIFY(line.endsWith(QString(55, u'П')));
}

void TestCardText::mapEntry_data() {
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("house");
    // The type word is split off whether it stands before or after the name, and the name is put
    // in lower case.
    QTest::newRow("ул. in front") << "ул. Ленина" << "12" << "" << "ул." << "ленина" << "12";
    QTest::newRow("ул. at the end") << "Садовая ул." << "1" << "" << "ул." << "садовая" << "1";
    QTest::newRow("lane") << "Тихий пер." << "3" << "" << "пер." << "тихий" << "3";
    // The type is a fixed spelling, not a copy from the street: "пл." loses its full stop, "пр."
    // becomes "проспект" and "б-р" becomes "бульвар".
    QTest::newRow("square, no full stop") << "Соборная пл." << "9" << "" << "пл" << "соборная" << "9";
    QTest::newRow("highway") << "Северное шоссе" << "100" << "" << "шоссе" << "северное" << "100";
    QTest::newRow("avenue") << "Мира пр." << "7" << "" << "проспект" << "мира" << "7";
    QTest::newRow("boulevard") << "Амурский б-р" << "2" << "" << "бульвар" << "амурский" << "2";
    // A street without a type word is entered as "ул.".
    QTest::newRow("short name") << "Луч" << "5" << "" << "ул." << "луч" << "5";
    QTest::newRow("capital letter") << "ул. Ленина" << "12" << "А" << "ул." << "ленина" << "12 а";
    // The letter is trimmed and put in lower case before the cut: "12345 б2" has 8 characters, and
    // the first 7 give "12345 б".
    QTest::newRow("letter trimmed, cut to 7") << "ул. Ленина" << "12345" << " Б2 " << "ул." << "ленина"
                                               << "12345 б";
    // The twentieth character of the name is a blank, and it goes too, so 19 characters are
    // expected.
    QTest::newRow("name cut to 20") << "ул. Очень-очень длинное название" << "1" << "" << "ул."
                                     << "очень-очень длинное" << "1";
}

void TestCardText::mapEntry() {
    QFETCH(QString, street);
    QFETCH(QString, number);
    QFETCH(QString, letter);
    const MapAddress entry = mapAddressFor(street, number, letter);
    QTEST(entry.streetType, "type");
    QTEST(entry.streetName, "name");
    QTEST(entry.houseNumber, "house");
    QCOMPARE(entry.x, 0.0f);
}

void TestCardText::webAddress_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::newRow("www.") << "www.firm.ru" << "www.firm.ru";
    QTest::newRow("http") << "http://firm.ru" << "http://firm.ru";
    QTest::newRow("https") << "https://firm.ru" << "https://firm.ru";
    QTest::newRow("bare") << "firm.ru" << "http://firm.ru";
    QTest::newRow("two letters") << "ab" << "http://ab";
    // The prefix is added even to an empty name. linkTarget() refuses the result, as its "no host"
    // row shows.
    QTest::newRow("empty") << "" << "http://";
    QTest::newRow("cut to 50") << QString(60, u'a') << QStringLiteral("http://") + QString(43, u'a');
}

void TestCardText::webAddress() {
    QFETCH(QString, name);
    QTEST(vg::browse::webAddress(name), "address");
}

void TestCardText::webNode_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("link"); // empty: nothing to open
    QTest::newRow("bare host") << "firm.ru" << "http://firm.ru" << "http://firm.ru";
    QTest::newRow("www") << "www.firm.ru" << "www.firm.ru" << "www.firm.ru";
    // A scheme in capitals is recognised and kept as typed in both text and link; the lower case
    // comes later, from linkTarget().
    QTest::newRow("https") << "HTTPS://firm.ru" << "HTTPS://firm.ru" << "HTTPS://firm.ru";
    // A colon alone does not make a scheme. Here it introduces a port, so the value is treated as
    // a bare host and gets the prefix.
    QTest::newRow("host and port") << "firm.ru:8080/price" << "http://firm.ru:8080/price"
                                   << "http://firm.ru:8080/price";
    QTest::newRow("file") << "file:///etc/passwd" << "file:///etc/passwd" << "";
    QTest::newRow("javascript") << "javascript:alert(1)" << "javascript:alert(1)" << "";
    // The whole scheme has to match. A test for the first four letters would turn this file path
    // into a link.
    QTest::newRow("a scheme beginning with http") << "httpfile:///etc/passwd" << "httpfile:///etc/passwd" << "";
    QTest::newRow("mail") << "mailto:a@b.ru" << "mailto:a@b.ru" << "";
    QTest::newRow("a drive") << "C:\\Windows\\calc.exe" << "C:\\Windows\\calc.exe" << "";
    QTest::newRow("other scheme, cut to 50") << "ftp://" + QString(60, u'a') << ("ftp://" + QString(60, u'a')).left(50) << "";
}

void TestCardText::webNode() {
    QFETCH(QString, name);
    const vg::browse::WebNode node = vg::browse::webNode(name);
    QTEST(node.text, "text");
    QTEST(node.link, "link");
}

void TestCardText::toolTipWrapsAndCuts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines"); // lines shown; 0: more than one
    QTest::addColumn<bool>("cut");
    QTest::newRow("short: one line as it stands") << "ООО «Альфа» <b>" << 1 << false;
    QTest::newRow("words wrap at the width") << QString(QStringLiteral("слово ")).repeated(40).trimmed() << 0
                                             << false;
    // About 40 of these letters fit on a line, so 150 need four lines, with no blank to break at.
    QTest::newRow("a word too long wraps anywhere") << QString(150, u'Ж') << 0 << false;
    QTest::newRow("10 KB: a screenful and an ellipsis") << QString(10240, u'Ш') << 20 << true;
    QTest::newRow("many lines: a screenful and an ellipsis") << QStringLiteral("строка\n").repeated(30) << 20
                                                              << true;
}

void TestCardText::toolTipWrapsAndCuts() {
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(bool, cut);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    const QFontMetricsF metrics(font);
    const QString ellipsis = QStringLiteral("…");
    // 40 "Ж" to a line, whatever the font's exact advances.
    const int width = int(std::ceil(metrics.horizontalAdvance(QString(40, u'Ж')))) + 1;
    const QString tip = plainToolTip(text, font, width, 20);
    QVERIFY(tip.startsWith(QStringLiteral("<p style='white-space:pre'>")));
    QVERIFY(tip.endsWith(QStringLiteral("</p>")));
    // 27 and 4 are the lengths of the opening and closing tags checked above; they have to change
    // together with the wrapper.
    const QString body = tip.mid(27, tip.size() - 27 - 4);
    // The text itself is escaped, so a br tag found here is a break set by plainToolTip() and not
    // part of the input.
    const QStringList shown = body.split(QStringLiteral("<br>"));
    if (lines > 0)
        QCOMPARE(shown.size(), lines);
    else
        QVERIFY(shown.size() > 1 && shown.size() < 20);
    for (const QString& escaped : shown) {
        // Escaped text would measure too wide, as a less-than sign takes four characters. Reading
        // it back as plain text gives the line that is drawn.
        QTextDocument d;
        d.setHtml(escaped);
        const QString line = d.toPlainText();
        QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
    }
    // The loop has already measured the last line, so the ellipsis must fit within the width as
    // well.
    QCOMPARE(shown.last().endsWith(ellipsis), cut);
    if (!cut && lines == 1)
        QCOMPARE(body, text.toHtmlEscaped()); // markup is text
}

void TestCardText::linkTarget_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("target"); // empty: not opened
    QTest::newRow("mail") << "mailto:info@firm.ru" << "mailto:info@firm.ru";
    QTest::newRow("mail, empty") << "mailto:" << "";
    // A question mark in a mail link starts header fields. The whole link is refused; it is not
    // shortened to the bare address.
    QTest::newRow("mail, parameters refused") << "mailto:info@x.ru?attach=/etc/passwd" << "";
    // %3F, %3D and %2F decode to a question mark, an equals sign and a slash, so the encoded
    // spelling has to be refused as well.
    QTest::newRow("mail, encoded parameters refused") << "mailto:a@b.ru%3Fattach%3D%2Fetc%2Fpasswd" << "";
    QTest::newRow("mail, second target") << "mailto:a@b.ru&to=c@d.ru" << "";
    QTest::newRow("mail, fragment") << "mailto:a@b.ru#x" << "";
    QTest::newRow("mail, blank inside") << "mailto:a b@c.ru" << "";
    QTest::newRow("mail, control character") << "mailto:a@b.ru\n-x" << "";
    QTest::newRow("mail, no local part") << "mailto:@b.ru" << "";
    QTest::newRow("mail, no domain") << "mailto:a@" << "";
    QTest::newRow("mail, two at signs") << "mailto:a@b@c.ru" << "";
    QTest::newRow("mail, Cyrillic domain") << "mailto:info@почта.рф" << "mailto:info@почта.рф";
    QTest::newRow("mail, scheme in capitals") << "MAILTO:info@firm.ru" << "mailto:info@firm.ru";
    QTest::newRow("http without a host") << "http:/etc/passwd" << "";
    QTest::newRow("web, other scheme") << "httpfile:///etc/passwd" << "";
    QTest::newRow("http") << "http://firm.ru/a?b=1" << "http://firm.ru/a?b=1";
    QTest::newRow("https") << "HTTPS://firm.ru" << "https://firm.ru";
    QTest::newRow("www") << "www.firm.ru" << "http://www.firm.ru";
    QTest::newRow("file") << "file:///etc/passwd" << "";
    QTest::newRow("program") << "C:\\Windows\\calc.exe" << "";
    QTest::newRow("javascript") << "javascript:alert(1)" << "";
    QTest::newRow("relative") << "firm.ru" << "";
    QTest::newRow("no host") << "http://" << "";
}

void TestCardText::linkTarget() {
    QFETCH(QString, link);
    QFETCH(QString, target);
    const QUrl url = vg::browse::linkTarget(link);
    // Refusal is reported as an invalid QUrl, so the text is compared only for links that were let
    // through.
    QCOMPARE(url.isValid(), !target.isEmpty());
    if (!target.isEmpty())
        QCOMPARE(url.toString(), target);
}

void TestCardText::htmlPageStaysInsideHtml_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("found");
    QTest::newRow("plain") << "firm1.html" << true;
    // The name is matched without regard to case, also where the file system tells capitals apart.
    QTest::newRow("other case") << "FIRM1.HTML" << true;
    QTest::newRow("subfolder, backslash") << "sub\\page.htm" << true;
    QTest::newRow("missing") << "firm2.html" << false;
    QTest::newRow("dot dot") << "..\\secret.html" << false;
    QTest::newRow("dot dot inside") << "sub/../../secret.html" << false;
    QTest::newRow("absolute") << "/tmp/secret.html" << false;
    QTest::newRow("drive") << "C:\\secret.html" << false;
    QTest::newRow("folder") << "sub" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCardText::htmlPageStaysInsideHtml() {
    QFETCH(QString, path);
    QFETCH(bool, found);
    TestDirectory d;
    d.writeFile(QStringLiteral("Html/firm1.html"), "<p>1</p>");
    d.writeFile(QStringLiteral("Html/sub/page.htm"), "<p>2</p>");
    // This file lies beside Html, so the dot-dot rows lead to something that exists:
    // "sub/../../secret.html" climbs out of sub and then out of Html. An empty result there means
    // the path was refused, not that the file was missing.
    d.writeFile(QStringLiteral("secret.html"), "<p>3</p>");
    const QString file = htmlPageFile(d.dir(), path);
    QCOMPARE(!file.isEmpty(), found);
    if (found)
        QVERIFY(file.startsWith(d.dir() + QStringLiteral("/Html/")));
}

void TestCardText::searchTextKeepsCapitalsOf1251() {
    SearchTextValidator v;
    QString text = QStringLiteral("ооо «ромашка» 'n' 50% ★ ﬁ€");
    int pos = int(text.size());
    // validate() rewrites text and pos in place, which is why both are variables and are compared
    // afterwards.
    QCOMPARE(v.validate(text, pos), QValidator::Acceptable);
    // ★ is not in the code page; € is; "ﬁ" capitalises to two letters and is dropped.
    QCOMPARE(text, QStringLiteral("ООО «РОМАШКА» 'N' 50%  €"));
    // The cursor stays at the end: two of the 26 characters are dropped, so it moves from 26 to
    // 24.
    QCOMPARE(pos, text.size());
}

void TestCardText::typeAheadCharacters_data() {
    QTest::addColumn<QString>("ch");
    QTest::addColumn<bool>("takesPart");
    // The first and last characters of each range are listed, so a bound that is off by one fails.
    // Backspace takes part as well.
    const QString in = QStringLiteral("\b\"%&'()+,-./09AZazАЯаяЖж");
    // Rows are named by code, "in U+0041" for A, since backspace and escape cannot be printed.
    for (QChar c : in)
        QTest::newRow(qPrintable(QStringLiteral("in U+%1").arg(c.unicode(), 4, 16, QChar(u'0')))) << QString(c) << true;
    // Ё, ё and Є lie outside the run from А to я in Unicode, so a plain range test leaves them
    // out.
    const QString out = QStringLiteral(" *ЁёЄ!?#\r\x1b_;:");
    for (QChar c : out)
        QTest::newRow(qPrintable(QStringLiteral("out U+%1").arg(c.unicode(), 4, 16, QChar(u'0')))) << QString(c) << false;
}

void TestCardText::typeAheadCharacters() {
    QFETCH(QString, ch);
    QTEST(TypeAhead::takesPart(ch.at(0)), "takesPart");
}

#include "test_cardtext.moc"
// The class is local to this source, so code elsewhere creates it through this function. The
// object has no parent and belongs to the caller.
QObject* newTestCardText() { return new TestCardText; }
