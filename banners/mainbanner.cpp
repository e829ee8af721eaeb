/*
 * Picks one row of Banners_Main_Tab per call, shows its picture on a label and records it as the
 * last one shown. loadMainBanner() reads the flags and IDs, lets chooseMainBannerRow() decide and
 * passes the chosen ID to markMainBanner(), whose mark steers the next choice.
 */
#include "mainbanner.h"

#include "banners/bannerpicture.h"
#include "data/dberror.h"
#include "data/query.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace vg::banners {

namespace {

// The first marked row that has a successor decides: flags no, yes, no give row 3. A mark on the
// last row alone, or no mark, gives row 1.
int rowAfterLast(const QList<bool>& last) {
    const int rows = int(last.size());
    bool takeNext = false;
    for (int row = 1; row <= rows; ++row) {
        if (takeNext)
            return row;
        if (row == rows)
            return 1;
        takeNext = last[row - 1];
    }
    return rows > 0 ? 1 : 0;
}

} // namespace

int chooseMainBannerRow(const QList<bool>& last, const QList<qint64>& ids) {
    int row = rowAfterLast(last);
    const int rows = int(last.size());
    const qsizetype marked = last.indexOf(true);
    if (row == 0 || ids.size() != rows || marked < 0)
        return row;
    const qint64 previous = ids[marked];
    // Steps on in a circle, at most once round the table. With IDs 7, 7, 9 and both sevens marked,
    // the plain turn gives row 2, and one step moves it to row 3. If every row has the same ID,
    // the plain turn stands.
    for (int step = 0; step < rows && ids[row - 1] == previous; ++step)
        row = row % rows + 1;
    return ids[row - 1] == previous ? rowAfterLast(last) : row;
}

MainBannerResult loadMainBanner(data::Connection& directory, QLabel* mainBanner,
                                int requiredRows) {
    MainBannerResult result;
    data::Query query(directory, QStringLiteral("Query_LoadMainBanner"));
    query.setSql(QStringList{QStringLiteral("SELECT ID, Image, Last"),
                             QStringLiteral("FROM Banners_Main_Tab")});
    query.run();
    result.rows = query.rowCount();
    if (result.rows == 0 || result.rows < requiredRows)
        return result;

    const int lastColumn = query.fieldIndex(u"Last");
    const int idColumn = query.fieldIndex(u"ID");
    QList<bool> last;
    QList<qint64> ids;
    last.reserve(result.rows);
    ids.reserve(result.rows);
    for (int row = 1; row <= result.rows; ++row) {
        last.push_back(query.yesNoAt(row, lastColumn));
        ids.push_back(query.integerAt(row, idColumn));
    }
    query.setRecNo(chooseMainBannerRow(last, ids));

    const QImage picture = decodeBannerPicture(query.bytes(u"Image"));
    result.decoded = !picture.isNull();
    if (mainBanner) {
        if (result.decoded)
            mainBanner->setPixmap(QPixmap::fromImage(picture));
        else
            mainBanner->clear();
    }
    // The ID must be read while the query is still open on the chosen row.
    result.id = query.integer(u"ID");
    query.close();

    result.chosen = true;
    try {
        markMainBanner(directory, result.id);
        result.marked = true;
    } catch (const data::DbError& e) {
        // A busy or read-only file is no reason to fail, since the banner is already chosen. With
        // marked and readOnly both false, the caller knows that the mark can be tried again.
        if (!e.busy() && !e.readOnly())
            throw;
        result.readOnly = e.readOnly();
    }
    return result;
}

// Clearing comes before marking, and both statements depend only on the ID, so repeating the pair
// after a failure between them reaches the same end. NULL needs its own test because in SQL NULL
// <> 'False' is not true.
void markMainBanner(data::Connection& directory, qint64 id) {
    data::Query query(directory, QStringLiteral("Query_LoadMainBanner"));
    // Every other row reads no afterwards, whatever storage class or spelling its mark had.
    query.setSql(QStringLiteral("UPDATE Banners_Main_Tab SET last = 'False' Where Id <> %1 AND "
                                "(last IS NULL OR last <> 'False')").arg(id));
    query.run();
    query.setSql(QStringLiteral("UPDATE Banners_Main_Tab SET last = 'True' Where Id = ") +
                 QString::number(id));
    query.run();
    query.close();
}

} // namespace vg::banners
