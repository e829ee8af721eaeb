/*
 * Runs the SQL for bookmarks and their firm lists on one connection, through four reusable
 * queries. Each query is closed before it gets new SQL and again after its result is read, so
 * methods that share one must not be nested. Single changes run as one statement; deleteBookmark()
 * and addFirms() wrap several in BEGIN and COMMIT, issued through tx_ so that the other queries
 * stay free for the work in between.
 */
#include "favourites/bookmarkstore.h"

#include "data/dberror.h"
#include "data/textmatch.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBookmarks, "vestgrad.bookmarks")

namespace vg::favourites {

QString defaultBookmarkName() { return QStringLiteral("По умолчанию"); }

// Cuts every character up to and including 0x20 from both ends and leaves inner ones alone: "  My
// list " becomes "My list", and a name of blanks alone becomes empty.
QString trimmedName(const QString& typed) {
    qsizetype begin = 0;
    qsizetype end = typed.size();
    while (begin < end && typed.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && typed.at(end - 1).unicode() <= 0x20)
        --end;
    return typed.mid(begin, end - begin);
}

BookmarkStore::BookmarkStore(vg::data::Connection& user)
    : user_(&user), favore_(user, QStringLiteral("Query_Favore")),
      favoreIds_(user, QStringLiteral("Query_Favore_FirmsID")),
      favoreFirms_(user, QStringLiteral("Query_Favore_Firms")), tx_(user, QStringLiteral("Transaction")) {}

void BookmarkStore::exec(const QString& sql) {
    tx_.close();
    tx_.setSql(sql);
    tx_.run();
    tx_.close();
}

std::vector<Bookmark> BookmarkStore::bookmarks() {
    favore_.close();
    favore_.setSql(QStringLiteral("SELECT id,name FROM Favore_tab order by name asc"));
    favore_.run();
    std::vector<Bookmark> list;
    list.reserve(std::size_t(favore_.rowCount()));
    for (favore_.first(); !favore_.eof(); favore_.next())
        list.push_back({favore_.integer(u"ID"), favore_.text(u"NAME", kBookmarkNameWidth)});
    favore_.close();
    return list;
}

qint64 BookmarkStore::largestId() {
    favore_.close();
    favore_.setSql(QStringLiteral("SELECT id,name FROM Favore_tab order by id desc"));
    // favore_ is shared with bookmarks() and nameExists(), so the limit goes back to 0 on success
    // and on failure alike; otherwise their next query would still carry the limit of 1.
    favore_.setRowLimit(1);
    try {
        favore_.run();
    } catch (...) {
        favore_.setRowLimit(0);
        throw;
    }
    favore_.setRowLimit(0);
    const qint64 id = favore_.rowCount() > 0 ? favore_.integer(u"ID") : 0;
    favore_.close();
    return id;
}

bool BookmarkStore::nameExists(const QString& name) {
    // The name is bound, never spliced: an apostrophe is a character like any other.
    favore_.close();
    favore_.setSql(QStringLiteral("SELECT id,name FROM Favore_tab Where ") + data::sameText(u"name", u"NAME"));
    favore_.setParam(QStringLiteral("NAME"), name);
    favore_.run();
    const bool found = favore_.rowCount() > 0;
    favore_.close();
    return found;
}

void BookmarkStore::insertBookmark(qint64 id, const QString& name) {
    favore_.close();
    favore_.setSql(QStringLiteral("INSERT INTO Favore_tab (Id,Name) VALUES (%1,:NAME)").arg(id));
    // The name is cut to 25 characters, so one of 30 is stored as its first 25. It is bound as a
    // parameter, while the ID is a number and can go into the text.
    favore_.setParam(QStringLiteral("NAME"), name.left(kBookmarkNameWidth));
    favore_.run();
    favore_.close();
}

void BookmarkStore::deleteBookmark(qint64 id) {
    // BEGIN stands outside the try block: if it fails, no transaction was opened here and there is
    // nothing to roll back.
    exec(QStringLiteral("BEGIN"));
    try {
        exec(QStringLiteral("DELETE FROM Favore_tab WHERE ID = %1").arg(id));
        exec(QStringLiteral("DELETE FROM Favore_firms WHERE Favore_ID = %1").arg(id));
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // If the second DELETE fails, the first is undone too, and the caller gets the original
        // error rather than one from the rollback.
        rollbackQuietly();
        throw;
    }
}

// Empties the bookmark but keeps its row in Favore_tab. A single statement, so it opens no
// transaction.
void BookmarkStore::clearBookmark(qint64 id) {
    favoreFirms_.close();
    favoreFirms_.setSql(QStringLiteral("DELETE FROM Favore_firms WHERE Favore_ID = %1").arg(id));
    favoreFirms_.run();
    favoreFirms_.close();
}

QList<qint64> BookmarkStore::firmIds(qint64 bookmark) {
    favoreIds_.close();
    favoreIds_.setSql(QStringLiteral("SELECT Firm_ID FROM Favore_Firms Where Favore_id =%1").arg(bookmark));
    favoreIds_.run();
    QList<qint64> ids;
    ids.reserve(favoreIds_.rowCount());
    // Rows count from 1 here, columns from 0.
    for (int row = 1; row <= favoreIds_.rowCount(); ++row)
        ids.append(favoreIds_.integerAt(row, 0));
    favoreIds_.close();
    return ids;
}

bool BookmarkStore::contains(qint64 firm, qint64 bookmark) {
    favoreFirms_.close();
    favoreFirms_.setSql(QStringLiteral("SELECT Firm_ID FROM Favore_Firms WHERE FIRM_ID = %1 AND Favore_ID = %2")
                            .arg(firm)
                            .arg(bookmark));
    favoreFirms_.run();
    const bool found = favoreFirms_.rowCount() > 0;
    favoreFirms_.close();
    return found;
}

// Does not look for an existing pair; addFirms() asks contains() before calling it.
void BookmarkStore::insert(qint64 firm, qint64 bookmark) {
    favoreFirms_.close();
    favoreFirms_.setSql(
        QStringLiteral("INSERT INTO Favore_Firms (Firm_Id,Favore_Id) VALUES (%1,%2)").arg(firm).arg(bookmark));
    favoreFirms_.run();
    favoreFirms_.close();
}

void BookmarkStore::remove(qint64 firm, qint64 bookmark) {
    favoreFirms_.close();
    favoreFirms_.setSql(
        QStringLiteral("DELETE FROM Favore_Firms WHERE FIRM_ID = %1 AND Favore_ID = %2").arg(firm).arg(bookmark));
    favoreFirms_.run();
    favoreFirms_.close();
}

// Called while another error is on its way out, so a DbError from the rollback is logged and goes
// no further. Other exception types do pass.
void BookmarkStore::rollbackQuietly() {
    try {
        exec(QStringLiteral("ROLLBACK"));
    } catch (const vg::data::DbError& e) {
        qCWarning(lcBookmarks) << "rollback failed:" << e.message();
    }
}

// A failed COMMIT sets the caller's counter back to 0 before rolling back, so the counter does not
// report rows that are gone.
void BookmarkStore::commitOrRollback(int* insertedSoFar) {
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // Nothing of the transaction stays.
        if (insertedSoFar)
            *insertedSoFar = 0;
        rollbackQuietly();
        throw;
    }
}

// With firms 7, 9, 7 and none of them stored, the second 7 is found by contains(), because the
// check runs on the connection that just inserted it; the result is 2, and progress gets 0, 1 and
// 2 of 3. A count of 0 still runs BEGIN and COMMIT and returns 0.
int BookmarkStore::addFirms(int count, const std::function<qint64(int)>& firmAt, qint64 bookmark,
                            const std::function<void(int, int)>& progress, int* insertedSoFar) {
    // One transaction for the whole operation: a commit per statement costs a disk sync each.
    int inserted = 0;
    if (insertedSoFar)
        *insertedSoFar = 0;
    exec(QStringLiteral("BEGIN"));
    try {
        for (int row = 1; row <= count; ++row) {
            const qint64 firm = firmAt(row);
            const bool present = contains(firm, bookmark);
            if (progress)
                progress(row - 1, count);
            if (!present) {
                insert(firm, bookmark);
                ++inserted;
                // Kept up to date row by row, since an exception leaves the caller without a
                // return value.
                if (insertedSoFar)
                    *insertedSoFar = inserted;
            }
        }
    } catch (...) {
        // What was inserted before the error stays; the first error is the one reported.
        try {
            commitOrRollback(insertedSoFar);
        } catch (const vg::data::DbError& e) {
            qCWarning(lcBookmarks) << "commit after an error failed:" << e.message();
        }
        // The inner handler has ended by now, so this rethrows the error that stopped the loop.
        throw;
    }
    commitOrRollback(insertedSoFar);
    return inserted;
}

} // namespace vg::favourites
