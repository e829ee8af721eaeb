/*
 * Builds a complete directory on disk from a set of options and one seed. generate() checks the
 * options, makes the folders, plans the city and then the firms in it, and finishes that in-memory
 * Directory with banners and page paths before writing from it. Pictures, the two databases, the
 * engine library, map layers, pages and cursors follow, and the counts go back in a Summary. Each
 * random stage draws from its own numbered fork of the seed's generator. The helpers throw
 * GenerateError when an option is out of range or a file can't be put in place.
 */
#include "generator.h"

#include "banners.h"
#include "cursors.h"
#include "databases.h"
#include "directory.h"
#include "editions.h"
#include "error.h"
#include "files.h"
#include "kinds.h"
#include "maplayers.h"
#include "names.h"
#include "pages.h"
#include "pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <numeric>

namespace vg::makedata {
namespace {

void checkOptions(const Options& o) {
    if (o.firms < 1)
        throw GenerateError(QStringLiteral("the number of firms must be at least 1"));
    // The upper limit of 60000 matters to mainBanners(), which draws distinct ids from 1 to 65535
    // until it has enough: with more strips than ids its loop would never end.
    if (o.bannerRows < 0 || o.mainBanners < 0 || o.mainBanners > 60000 || o.buildings < 0)
        throw GenerateError(QStringLiteral("banner and building counts must not be negative"));
    if (o.edition < 1 || o.edition > 1000)
        throw GenerateError(QStringLiteral("the edition must be between 1 and 1000"));
    if (!o.updateDate.isValid())
        throw GenerateError(QStringLiteral("the update date is not a valid date"));
}

// Extra pages for a share of the firms.
int choosePages(Rng rng, Directory& d) {
    // Firms that tell of themselves: shops, firms, clinics; not a court or a school.
    std::vector<int> order;
    for (std::size_t i = 0; i < d.firms.size(); ++i) {
        const Firm& f = d.firms[i];
        if (f.addressCount > 0 && !names::profileOf(f.rubric - 1).about.isEmpty())
            order.push_back(int(i));
    }
    const int firms = int(order.size());
    // The share is a twenty-fifth of all firms, but only those gathered in order can be picked, so
    // both bounds are capped by their number. A directory of 100 firms gives 4, raised to 10, or
    // to 6 if only 6 qualify; 1,000,000 firms give 40,000, cut to 4000.
    const int count = std::clamp(int(d.firms.size()) / 25, std::min(10, firms), std::min(4000, firms));
    rng.shuffle(order);
    for (int k = 0; k < count; ++k) {
        Firm& f = d.firms[std::size_t(order[std::size_t(k)])];
        QString stem = names::transliterate(f.brand).left(30);
        if (stem.isEmpty())
            stem = QStringLiteral("firm");
        // The id keeps the file names of firms with the same brand apart. A path that isn't empty
        // is also what makes generate() write a page for the firm.
        f.htmlPath = stem + u'_' + QString::number(f.id) + QStringLiteral(".html");
    }
    return count;
}

int writeBannerPictures(const QString& dir, const Directory& d, const Options& o) {
    const std::vector<BannerPicture> pictures = bannerPictures(d, o.seed);
    for (const BannerPicture& b : pictures) {
        const QByteArray jpeg = o.pictures ? bannerJpeg(b.ad) : placeholderJpeg(kBannerSize, b.ad.look);
        writeFile(QDir(dir).filePath(QString::number(b.name) + QStringLiteral(".jpg")), jpeg);
    }
    return int(pictures.size());
}

std::vector<MainBanner> mainBanners(Rng rng, const Directory& d, const Options& o) {
    std::vector<MainBanner> out;
    QSet<int> ids;
    OfferBook offers;
    // A repeated id is dropped and drawn again, so the count of strips, not of draws, ends the
    // loop.
    while (int(out.size()) < o.mainBanners) {
        const int id = rng.range(1, 65535);
        if (ids.contains(id))
            continue;
        ids.insert(id);
        MainBanner m;
        m.id = id;
        const quint64 look = rng.next();
        Advert ad;
        ad.look = look;
        if (!out.empty()) { // the first strip advertises the directory itself
            // Firms advertise; a court or a school does not.
            const Address* pick = &d.addresses[std::size_t(rng.range(0, int(d.addresses.size()) - 1))];
            // Gives up after 50 redraws and keeps the last address picked, so a directory with
            // hardly any firms that advertise can't hang the loop.
            for (int tries = 0; tries < 50 && names::profileOf(d.firmOf(*pick).rubric - 1).about.isEmpty(); ++tries)
                pick = &d.addresses[std::size_t(rng.range(0, int(d.addresses.size()) - 1))];
            const Address& a = *pick;
            const int first = d.addressRubrics[std::size_t(a.firstRubric)].activityId;
            ad = advertOf(d, a, first, look, offers);
        }
        m.jpeg = o.pictures ? mainBannerJpeg(ad) : placeholderJpeg(kMainBannerSize, look);
        out.push_back(std::move(m));
    }
    // Exactly one strip carries the mark, whatever their number.
    if (!out.empty())
        out[std::size_t(rng.range(0, int(out.size()) - 1))].last = true;
    return out;
}

// Writes under a temporary name first, so if `write` throws, an earlier database at `path` is
// still intact. The old file has to be removed before the rename, since QFile::rename doesn't
// overwrite.
void writeDatabase(const QString& path, const std::function<void(const QString&)>& write) {
    const QString part = path + QStringLiteral(".part");
    write(part);
    QFile::remove(path);
    if (!QFile::rename(part, path))
        throw GenerateError(QStringLiteral("%1: cannot rename to %2").arg(part, path));
}

void linkEngine(const QString& dir) {
    const QString dll = QDir(dir).filePath(QStringLiteral("Data.dll"));
    // exists() follows a link and is false when its target is gone, so isSymLink() is asked too;
    // otherwise a dangling link would make the new link fail.
    const QFileInfo info(dll);
    if (info.exists() || info.isSymLink())
        return;
#ifdef Q_OS_WIN
    // A link there is a shortcut, which no loader follows: the engine is copied.
    if (!QFile::copy(QStringLiteral(VG_SYSTEM_SQLITE), dll))
        throw GenerateError(QStringLiteral("%1: cannot copy %2").arg(dll, QStringLiteral(VG_SYSTEM_SQLITE)));
#else
    if (!QFile::link(QStringLiteral(VG_SYSTEM_SQLITE), dll))
        throw GenerateError(QStringLiteral("%1: cannot link to %2")
                                .arg(dll, QStringLiteral(VG_SYSTEM_SQLITE)));
#endif
}

} // namespace

Summary generate(const QString& dirPath, const Options& o) {
    checkOptions(o);
    const QDir dir(dirPath);
    for (const char* sub : {"", "Banners", "Map", "Html/Slujbi", "Cursors", "Help"})
        makeFolder(dir.filePath(QString::fromLatin1(sub)));

    const Rng root(o.seed);
    // A larger directory is a larger city, up to what the map draws at full speed; past that
    // the houses hold more firms each, as a city centre of offices does.
    const int buildings = o.buildings > 0 ? o.buildings : std::clamp(o.firms / 5 * 3, 14000, 150000);
    // Without a given count, 100,000 firms get 60,000 buildings, 10,000 are raised to 14,000 and
    // 300,000 are cut to 150,000. Dividing before multiplying keeps the product within an int.
    const City city = planCity(root.fork(1), buildings, o.testRows);
    Directory d = buildDirectory(root.fork(2), city, o);
    planBanners(root.fork(3), d, o.bannerRows);
    const int pages = choosePages(root.fork(4), d);

    Summary s;
    s.banners = writeBannerPictures(dir.filePath(QStringLiteral("Banners")), d, o);
    const std::vector<MainBanner> mains = mainBanners(root.fork(5), d, o);

    // The edition is advanced inside the callback, on the temporary file, so Data.dat gets its
    // final name only once both steps are done.
    writeDatabase(dir.filePath(QStringLiteral("Data.dat")), [&](const QString& path) {
        writeDirectoryDatabase(path, d, city, mains, o);
        advanceEdition(path, o.edition, o.seed);
    });
    writeDatabase(dir.filePath(QStringLiteral("User.dat")), writeUserDatabase);
    linkEngine(dirPath);
    writeMapLayers(dir.filePath(QStringLiteral("Map")), city);

    // One stream serves all pages and is drawn from only for firms that have one, so the years
    // depend on the order of the firms and on which were chosen.
    Rng years = root.fork(6);
    for (const Firm& f : d.firms) {
        if (!f.htmlPath.isEmpty())
            writeFile(dir.filePath(QStringLiteral("Html/") + f.htmlPath),
                      firmPage(d, f, years.range(1991, 2007)));
    }
    writeFile(dir.filePath(QStringLiteral("Html/Slujbi/Spravka.html")), servicesPage(d));
    writeFile(dir.filePath(QStringLiteral("Html/Slujbi/Gosorgany.html")), stateBodiesPage(d));
    writeFile(dir.filePath(QStringLiteral("Help/index.html")), helpPage());
    writeFile(dir.filePath(QStringLiteral("Cursors/zoom.cur")), zoomCursor());
    writeFile(dir.filePath(QStringLiteral("Cursors/move.cur")), moveCursor());

    s.firms = int(d.firms.size());
    s.addresses = int(d.addresses.size());
    s.streets = int(d.streets.size());
    s.mapStreets = int(city.streets.size());
    s.buildings = int(city.buildings.size());
    s.bannerRows = int(d.banners.size());
    s.mainBanners = int(mains.size());
    s.htmlPages = pages;
    s.chainFirmId = d.chainFirmId;
    s.unmappedAddressIds = d.unmappedAddressIds;
    return s;
}

} // namespace vg::makedata
