/*
 * Keeps a copy of the banner rows in one of two temporary tables, with current_ telling which one
 * is in use. refresh() fills the other table, takes the unusable banners out of it and only then
 * moves current_, so a failure on the way leaves the earlier copy in use. Between reads,
 * countShows() and markUnusable() change the copy in place.
 */
#include "bannerlist.h"

#include "banners/bannercounter.h"
#include "banners/bannerlog.h"
#include "data/dberror.h"

#include <QStringList>

namespace vg::banners {
namespace {

const QString columns = QStringLiteral(
    "BANNER_NAME, ADDRESS_ID, ACTIVITY_ID, BANNER_PRIORITY, COUNTER, COUNTER1, COUNTER2");

} // namespace

QString BannerList::tableOf(int index) const {
    return QStringLiteral("temp.Banners_Read_%1").arg(index);
}

QString BannerList::table() const { return tableOf(current_ < 0 ? 0 : current_); }

void BannerList::run(const QString& sql) {
    query_.setRowLimit(0);
    query_.setSql(sql);
    query_.run();
    query_.close();
}

bool BannerList::refresh() {
    // Before the first read current_ is -1, which gives table 0; after that 0 gives 1 and 1 gives
    // 0.
    const int next = current_ == 0 ? 1 : 0;
    const QString copy = tableOf(next);
    // Columns without a type keep every value as the file holds it.
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(copy, columns));
    // The table may still hold rows from an earlier turn, which the INSERT would otherwise add to.
    run(QStringLiteral("DELETE FROM %1").arg(copy));
    try {
        // A banner is named by an integer; a row named otherwise could never be counted.
        run(QStringLiteral("INSERT INTO %1 SELECT %2 FROM main.Banners_Tab "
                           "WHERE typeof(BANNER_NAME) = 'integer'")
                .arg(copy, columns));
    } catch (const data::DbError& e) {
        if (!e.busy() || current_ < 0)
            throw;
        return false;
    }
    dropUnusable(copy);
    current_ = next;
    return true;
}

void BannerList::countShows(const QString& column, qint64 banner, qint64 shows) {
    if (current_ < 0)
        return;
    try {
        run(countShowsSql(table(), column, banner, shows));
    } catch (const data::DbError& e) {
        // The file holds the shows; the next read brings them.
        qCWarning(lcBanners).noquote() << "banner copy not counted:" << e.message();
    }
}

void BannerList::markUnusable(qint64 banner) {
    unusable_.insert(banner);
    // Without a copy the set is enough: refresh() applies it to each copy it fills.
    if (current_ >= 0)
        run(QStringLiteral("DELETE FROM %1 WHERE BANNER_NAME = %2").arg(table()).arg(banner));
}

void BannerList::dropUnusable(const QString& table) {
    if (unusable_.isEmpty())
        return;
    QStringList names;
    for (qint64 banner : std::as_const(unusable_))
        names << QString::number(banner);
    run(QStringLiteral("DELETE FROM %1 WHERE BANNER_NAME IN (%2)").arg(table, names.join(u", ")));
}

} // namespace vg::banners
