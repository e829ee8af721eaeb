#pragma once

#include "data/query.h"

#include <QSet>
#include <QString>

namespace vg::banners {

// The rows of Banners_Tab as last read, kept in a table of the connection's own temporary
// database: the choice reads them there, so that it goes on while another program holds
// "Data.dat" (reading the temporary database takes no lock on the file). Two tables take
// turns, so that a read cut short by a busy file never spoils the copy in use. Banners
// marked unusable are left out of every copy.
class BannerList {
public:
    explicit BannerList(data::Query& query) : query_(query) {}

    // Reads the file's rows afresh. While the file is busy the copy read last stays and
    // false is returned; with no copy yet, or on any other failure, DbError propagates.
    bool refresh();
    bool hasCopy() const { return current_ >= 0; }
    // The copy's table, for the choice's statements; "Banners_Tab"'s columns.
    QString table() const;

    // Shows written to the file go into the copy too, until the next read brings them.
    // Never throws.
    void countShows(const QString& column, qint64 banner, qint64 shows);

    // A banner left out of the choice for the rest of the run.
    void markUnusable(qint64 banner);
    bool isUnusable(qint64 banner) const { return unusable_.contains(banner); }

private:
    QString tableOf(int index) const;
    void run(const QString& sql);
    void dropUnusable(const QString& table);

    data::Query& query_;
    int current_ = -1;
    QSet<qint64> unusable_;
};

} // namespace vg::banners
