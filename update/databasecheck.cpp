/*
 * Checks a file in two stages: its first 100 bytes and its size by plain reading, then its table
 * list through the database engine. The cheap stage comes first, so a web page saved as a database
 * or a cut-off file is refused before the engine opens it. The first failed test supplies the
 * returned text.
 */
#include "databasecheck.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/query.h"

#include <QFile>
#include <QSet>
#include <QtEndian>

namespace vg::update {
namespace {

// The 100-byte header: the magic text, the page size (1 means 65536) and, for files written
// by SQLite 3.7.0 or later, the number of pages.
QString checkHeader(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("файл обновления не открывается");
    const QByteArray h = f.read(100);
    // The explicit zero belongs to the literal, so all 16 bytes of the magic text are compared.
    // The size test keeps the reads below, the last of them at offset 92, inside the array.
    if (h.size() < 100 || !h.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return QStringLiteral("загруженный файл не является базой данных");
    const auto* p = reinterpret_cast<const uchar*>(h.constData());
    qint64 pageSize = qFromBigEndian<quint16>(p + 16);
    if (pageSize == 1)
        pageSize = 65536;
    const qint64 pages = qFromBigEndian<quint32>(p + 28);
    const quint32 changeCounter = qFromBigEndian<quint32>(p + 24);
    const quint32 validFor = qFromBigEndian<quint32>(p + 92);
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 1000 & 999 is
    // 992. This also rules out 0, by which the size is divided further down.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("загруженный файл не является базой данных");
    // The page count holds only if the two counters agree; older writers leave it stale. Ten pages
    // of 4096 need 40960 bytes, so a file of 36864 fails here although it ends on a page boundary.
    if (pages > 0 && changeCounter == validFor && f.size() < pages * pageSize)
        return QStringLiteral("файл обновления загружен не полностью");
    // Catches a cut inside a page even without a usable page count: 10000 bytes with pages of 4096
    // leave 1808.
    if (f.size() % pageSize != 0)
        return QStringLiteral("файл обновления загружен не полностью");
    return {};
}

} // namespace

const QStringList& directoryTables() {
    // Built once, on the first call. The order decides which missing table is named first.
    static const QStringList tables = {
        QStringLiteral("FIRM"),          QStringLiteral("FIRM_FULL_NAME"),
        QStringLiteral("ADDRESS"),       QStringLiteral("CITY"),
        QStringLiteral("STREET"),        QStringLiteral("Phone"),
        QStringLiteral("Phone_Note"),    QStringLiteral("EMAIL"),
        QStringLiteral("WWW"),           QStringLiteral("NOTE"),
        QStringLiteral("PRIVATE"),       QStringLiteral("ACTIVITY"),
        QStringLiteral("ADDRESS_ACTIVITY"), QStringLiteral("Banners_Tab"),
        QStringLiteral("Banners_Main_Tab"), QStringLiteral("SETTINGS"),
        QStringLiteral("MAP_LINK_TAB"),  QStringLiteral("MAP_STREET_LINKS"),
        QStringLiteral("MAP_STREET_NAMES")};
    return tables;
}

QString checkDirectoryDatabase(const QString& path, const QString& enginePath) {
    if (QString why = checkHeader(path); !why.isEmpty())
        return why;
    try {
        data::Connection c(QStringLiteral("DownloadCheck"));
        c.setEngineFile(enginePath);
        c.setDatabaseFile(path);
        // Declared after the connection, so it is destroyed before the connection it works on.
        data::Query q(c);
        q.setSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        q.run();
        QSet<QString> present;
        // Names are upper-cased on both sides because SQLite ignores their case: "Phone" here
        // matches "PHONE" in the file.
        for (q.first(); !q.eof(); q.next())
            present.insert(q.text(u"name", 0).toUpper());
        for (const QString& t : directoryTables()) {
            if (!present.contains(t.toUpper()))
                return QStringLiteral("в файле обновления нет таблицы %1").arg(t);
        }
    } catch (const data::DbError& e) {
        // An engine error becomes a reason for refusal; other exception types pass on to the
        // caller.
        return e.message();
    }
    return {};
}

} // namespace vg::update
