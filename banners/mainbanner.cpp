#include "mainbanner.h"

#include "data/query.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace vg::banners {

int chooseMainBannerRow(const QList<bool>& last) {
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
    QList<bool> last;
    last.reserve(result.rows);
    for (int row = 1; row <= result.rows; ++row)
        last.push_back(query.yesNoAt(row, lastColumn));
    query.setRecNo(chooseMainBannerRow(last));

    QImage picture;
    result.decoded = picture.loadFromData(query.bytes(u"Image"));
    if (mainBanner) {
        if (result.decoded)
            mainBanner->setPixmap(QPixmap::fromImage(picture));
        else
            mainBanner->clear();
    }
    result.id = query.integer(u"ID");
    query.close();

    // Every other row reads no afterwards, whatever storage class or spelling its mark had.
    query.setSql(QStringLiteral("UPDATE Banners_Main_Tab SET last = 'False' Where Id <> %1 AND "
                                "(last IS NULL OR last <> 'False')").arg(result.id));
    query.run();
    query.setSql(QStringLiteral("UPDATE Banners_Main_Tab SET last = 'True' Where Id = ") +
                 QString::number(result.id));
    query.run();
    query.close();
    result.chosen = true;
    return result;
}

} // namespace vg::banners
