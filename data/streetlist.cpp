/*
 * Reads the streets that have addresses into plain entries, either directly on a given connection
 * or on a worker thread that opens its own connection and runs the same read there.
 */
#include "streetlist.h"

#include "query.h"

#include <memory>

namespace vg::data {

QString removeStreetAbbreviation(const QString& name) {
    QString s = name;
    return s.remove(QStringLiteral("ул."), Qt::CaseInsensitive);
}

std::vector<StreetEntry> readStreetList(Connection& base) {
    Query q(base, QStringLiteral("Query_Search_STREETS"));
    // DISTINCT covers the whole row, not just the ID: a street with addresses in cities 1 and 2
    // gives two entries.
    q.setSql(QStringList{QStringLiteral("SELECT DISTINCT(STREET.ID), STREET.NAME, ADDRESS.CITY_ID"),
                         QStringLiteral("FROM STREET, ADDRESS"),
                         QStringLiteral("where STREET.ID = ADDRESS.street_id"),
                         QStringLiteral("Order by name asc")});
    q.run();
    std::vector<StreetEntry> out;
    out.reserve(std::size_t(q.rowCount()));
    for (q.first(); !q.eof(); q.next())
        out.push_back({q.integer(u"ID"), removeStreetAbbreviation(q.text(u"NAME", 50)),
                       q.integer(u"CITY_ID")});
    return out;
}

std::future<std::vector<StreetEntry>> readStreetListLater(Connection& base, std::function<void()> done) {
    // Engine and file name are taken here, on the calling thread, so the worker does not touch
    // base.
    std::shared_ptr<const Engine> engine = base.sharedEngine();
    const QString file = base.databaseFile();
    return std::async(std::launch::async, [engine, file, done = std::move(done)] {
        // Declared before the reader and so destroyed after it: done runs once the connection is
        // gone, also when the read throws and the future carries the error.
        struct Done {
            const std::function<void()>& f;
            ~Done() {
                if (f)
                    f();
            }
        } notify{done};
        Connection reader(QStringLiteral("StreetListReader"));
        reader.setEngine(engine);
        reader.setDatabaseFile(file);
        reader.setReadOnly(true);
        // The window's own connection may be committing a write just then.
        reader.setBusyTimeout(5000);
        return readStreetList(reader);
    });
}

} // namespace vg::data
