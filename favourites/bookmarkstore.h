#pragma once

#include "data/query.h"

#include <QList>
#include <QString>
#include <functional>
#include <vector>

namespace vg::data {
class Connection;
}

namespace vg::favourites {

// The default bookmark, always present in a shipped "User.dat".
inline constexpr qint64 kDefaultBookmarkId = 0;
QString defaultBookmarkName();
inline constexpr int kBookmarkNameWidth = 25;

struct Bookmark {
    qint64 id = 0;
    QString name;
};

// A name as it is stored: blanks and control characters cut at both ends.
QString trimmedName(const QString& typed);

// Every statement on the bookmark tables of "User.dat". Failures throw DbError with the
// engine's message; a failed change leaves nothing half-written.
class BookmarkStore {
public:
    explicit BookmarkStore(vg::data::Connection& user);

    vg::data::Connection& connection() const { return *user_; }

    // The bookmarks in the database's own order of their names.
    std::vector<Bookmark> bookmarks();
    // The largest stored ID, 0 when there is none.
    qint64 largestId();
    bool nameExists(const QString& name);
    void insertBookmark(qint64 id, const QString& name);
    // The list and its entries go together or not at all.
    void deleteBookmark(qint64 id);
    void clearBookmark(qint64 id);

    // Firm IDs of a bookmark in the order the database returns them.
    QList<qint64> firmIds(qint64 bookmark);
    bool contains(qint64 firm, qint64 bookmark);
    void insert(qint64 firm, qint64 bookmark);
    void remove(qint64 firm, qint64 bookmark);

    // Adds the firms firmAt(1..count) that the bookmark does not hold yet, with one check
    // before every insert, in one transaction. progress(processed, count) runs before each
    // insert decision. On an error the rows inserted so far are committed, then the error
    // goes on. Returns the number of rows inserted.
    int addFirms(int count, const std::function<qint64(int)>& firmAt, qint64 bookmark,
                 const std::function<void(int, int)>& progress = {}, int* insertedSoFar = nullptr);

private:
    void exec(const QString& sql);
    void rollbackQuietly();
    void commitOrRollback(int* insertedSoFar);

    vg::data::Connection* user_;
    vg::data::Query favore_;      // Query_Favore: the bookmark set
    vg::data::Query favoreIds_;   // Query_Favore_FirmsID: a bookmark's firm IDs
    vg::data::Query favoreFirms_; // Query_Favore_Firms: checks, inserts and removals
    vg::data::Query tx_;
};

} // namespace vg::favourites
