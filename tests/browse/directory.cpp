/*
 * Builds a throwaway directory database for the browse tests and fills it by SQL text. The
 * constructor creates the file, runs the schema script and adds two towns; the row helpers then
 * compose one INSERT each and pass it to exec(), which runs it on the fixture's own connection.
 * addSampleFirms() loads the common set through these helpers and raw SQL. Check ok() before
 * adding rows, because a constructor that returned early has no tables.
 */
#include "directory.h"

#include "data/dberror.h"
#include "data/query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

TestDirectory::TestDirectory() : base_(std::make_unique<vg::data::Connection>(QStringLiteral("BaseOrt"))) {
    if (!dir_.isValid())
        return;
    const QString file = dir_.filePath(QStringLiteral("Data.dat"));
    // SQLite takes a zero-length file as an empty database, so the schema can be created in it.
    QFile empty(file);
    if (!empty.open(QIODevice::WriteOnly))
        return;
    empty.close();
    base_->setDatabaseFile(file);
    base_->setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    QFile schema(QStringLiteral(VG_SOURCE_DIR "/data/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        return;
    // The whole script goes in as one string, so a single run() has to carry out several
    // statements; the joined INSERTs below rely on this too.
    exec(QString::fromUtf8(schema.readAll()));
    exec(QStringLiteral("INSERT INTO CITY VALUES (1, 'Вестград'); INSERT INTO CITY VALUES (2, 'Заречный')"));
    ok_ = true;
}

void TestDirectory::exec(const QString& sql) {
    vg::data::Query q(*base_);
    q.setSql(sql);
    q.run();
}

QString TestDirectory::quoted(const QString& text) {
    // Null and empty differ here: a null string becomes NULL, an empty one ''. Inner quotes are
    // doubled, so Д'АРТАНЬЯН becomes 'Д''АРТАНЬЯН'.
    if (text.isNull())
        return QStringLiteral("NULL");
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

namespace {
QString n(qint64 v) { return QString::number(v); }
// Keeps quoted() from writing NULL for the letter, office and note that a caller of address()
// leaves out.
QString orEmpty(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }
} // namespace

// Statements are joined, not formatted with arg(): a name may hold "%1".
void TestDirectory::firm(qint64 id, const QString& name, bool html, const QString& htmlPath,
                         qint64 noteId, qint64 privateId) {
    // PRIVATE_ID comes before NOTE_ID here, the reverse of the parameters; keep the values in
    // column order.
    exec(u"INSERT INTO FIRM (ID, NAME, HTML_BOOL, HTML_PATH, PRIVATE_ID, NOTE_ID) VALUES ("_s + n(id) +
         u", "_s + quoted(name) + u", "_s + quoted(html ? u"True"_s : u"False"_s) + u", "_s +
         quoted(htmlPath) + u", "_s + n(privateId) + u", "_s + n(noteId) + u')');
}

void TestDirectory::address(qint64 id, qint64 firmId, qint64 cityId, qint64 streetId, int number,
                            const QString& letter, const QString& office, const QString& note) {
    // There is no column list, so the values must follow the table's own order: the street comes
    // right after the firm, and the city, third among the parameters, goes last.
    exec(u"INSERT INTO ADDRESS VALUES ("_s + n(id) + u", "_s + n(firmId) + u", "_s + n(streetId) +
         u", "_s + (number < 0 ? u"NULL"_s : n(number)) + u", "_s + quoted(orEmpty(letter)) + u", "_s +
         quoted(orEmpty(office)) + u", "_s + quoted(orEmpty(note)) + u", "_s + n(cityId) + u')');
}

void TestDirectory::phone(qint64 addressId, const QString& number, qint64 noteId) {
    exec(u"INSERT INTO Phone VALUES ("_s + n(addressId) + u", "_s + quoted(number) + u", "_s + n(noteId) + u')');
}

void TestDirectory::rubric(qint64 id, const QString& name) {
    exec(u"INSERT INTO ACTIVITY VALUES ("_s + n(id) + u", "_s + quoted(name) + u", 0)"_s);
}

void TestDirectory::link(qint64 addressId, qint64 rubricId, bool banner) {
    exec(u"INSERT INTO ADDRESS_ACTIVITY VALUES ("_s + n(addressId) + u", "_s + n(rubricId) + u", "_s +
         quoted(banner ? u"True"_s : u"False"_s) + u')');
}

void TestDirectory::writeFile(const QString& relativePath, const QByteArray& bytes) {
    const QString path = dir_.filePath(relativePath);
    // QFile::open() creates no folders, so Html/ must exist before Html/alfa.html can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
}

// Tests compare names, row numbers and counts from this set, so a change here must be matched in
// them, in kSampleFirms and in the list in the header.
void addSampleFirms(TestDirectory& d) {
    d.exec(u"INSERT INTO STREET VALUES (1, 'ул. Ленина'); INSERT INTO STREET VALUES (2, 'Тихий пер.');"
           u"INSERT INTO STREET VALUES (3, 'Соборная пл.'); INSERT INTO STREET VALUES (4, 'Северное шоссе');"
           u"INSERT INTO Phone_Note VALUES (1, 'приёмная');"
           u"INSERT INTO NOTE VALUES (1, 'ПРОДАЖА ЧАЯ И КОФЕ'); INSERT INTO NOTE VALUES (2, '   ');"
           u"INSERT INTO NOTE VALUES (3, 'Работаем без выходных'); INSERT INTO PRIVATE VALUES (1, 'ООО')"_s);
    d.rubric(1, u"АВТОСЕРВИС"_s);
    d.rubric(2, u"БАНКИ"_s);
    // Id 3 is skipped so that row and id differ: this rubric is third in the list but has key 4.
    d.rubric(4, u"КАФЕ"_s);
    d.rubric(5, u"ПУСТАЯ РУБРИКА"_s);

    d.firm(1, u"АЛЬФА"_s, true, u"alfa.html"_s, 3, 1);
    d.exec(u"INSERT INTO FIRM_FULL_NAME VALUES (1, 'Общество с ограниченной ответственностью «Альфа»')"_s);
    d.address(11, 1, 1, 1, 12, u"А"_s, u"5"_s, u"вход со двора"_s);
    d.phone(11, u"(4212) 12-34-56"_s, 1);
    d.phone(11, u"8-924-123-45-67"_s, 77);
    d.address(12, 1, 2, 2, 3);
    d.phone(12, u"(4212) 00-00-01"_s);
    d.link(11, 1);
    d.link(11, 4, true);
    d.link(12, 2);
    d.link(12, 1); // a second address of the firm under the same rubric
    d.exec(u"INSERT INTO EMAIL VALUES (1, 'info@alfa.ru'); INSERT INTO WWW VALUES (1, 'www.alfa.ru');"
           u"INSERT INTO WWW VALUES (1, 'alfa.com')"_s);
    // Byte escapes put exactly these bytes in the page, whatever the encoding of this source.
    d.writeFile(u"Html/alfa.html"_s, "<html><body><p>\xD1\xF2\xF0\xE0\xED\xE8\xF6\xE0 \xE0\xEB\xFC\xF4\xFB</p></body></html>");

    d.firm(2, u"БЕТА"_s, false, {}, 2);
    d.address(21, 2, 1, 3, 9);
    d.link(21, 1);

    d.firm(3, u"Д'АРТАНЬЯН"_s);
    d.address(31, 3, 1, 99, 5, u"Б"_s, u"1"_s, u"x"_s);
    d.exec(u"INSERT INTO WWW VALUES (3, 'ab'); INSERT INTO WWW VALUES (3, 'httpfile:///etc/passwd');"
           u"INSERT INTO WWW VALUES (3, 'file:///etc/passwd'); INSERT INTO WWW VALUES (3, 'javascript:alert(1)')"_s);

    d.firm(4, u"100% КАЧЕСТВО"_s);
    d.address(41, 4, 1, 4, 0);
    d.link(41, 2);

    d.firm(5, u"ГАММА"_s, false, {}, 1);
    d.exec(u"INSERT INTO EMAIL VALUES (5, 'a@b.ru%3Fattach%3D%2Fetc%2Fpasswd')"_s);

    d.firm(6, u"ДЕЛЬТА"_s);
    QString many;
    // Gives ids 601 to 681 with house numbers 1 to 81, in the column order address() uses, all
    // sent in one exec().
    for (int i = 1; i <= 81; ++i)
        many += u"INSERT INTO ADDRESS VALUES ("_s + n(600 + i) + u", 6, 1, "_s + n(i) + u", '', '', '', 1);"_s;
    d.exec(many);

    d.firm(7, u"ЕЖИК"_s);
    d.exec(u"INSERT INTO FIRM_FULL_NAME VALUES (7, ''); INSERT INTO EMAIL VALUES (7, '');"
           u"INSERT INTO WWW VALUES (7, '')"_s);
    d.firm(8, u"БАРС"_s, true, u"..\\secret.html"_s);
    // Lies beside Html/, where the firm's path leads from that folder, so this page exists while
    // the next firm's does not.
    d.writeFile(u"secret.html"_s, "<p>secret</p>");
    d.firm(9, u"БУК"_s, true, u"missing.html"_s);
}
