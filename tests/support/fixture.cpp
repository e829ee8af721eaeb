/*
 * Gives each test an installation of its own in a temporary folder. The constructor asks
 * templateFor() for the installation generated for these options, then copyTree() copies it into
 * dir_; a failure at any step leaves a text in error_, which is all that isValid() looks at.
 * Queries and file changes then work on the copy, through a connection opened and closed for each
 * call, so the shared template stays as it was generated.
 */
#include "fixture.h"

#include "tools/makedata/error.h"
#include "tools/makedata/generator.h"

#include "data/connection.h"
#include "data/query.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <memory>
#include <mutex>

namespace vg::testsupport {
namespace {

struct Template {
    QTemporaryDir dir;
    makedata::Summary summary;
    QString error;
};

// Option sets with equal keys share one template, so an option that changes the generated files
// has to be part of the key.
QString keyOf(const makedata::Options& o) {
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8/%9")
        .arg(o.firms)
        .arg(o.seed)
        .arg(o.bannerRows)
        .arg(o.mainBanners)
        .arg(o.buildings)
        .arg(o.updateDate.toString(Qt::ISODate))
        .arg(o.pictures)
        .arg(o.testRows)
        .arg(o.edition);
}

// The lock is held while generating, so a second caller with the same key waits for the finished
// template. The reference outlives the lock because entries are not erased.
const Template& templateFor(const makedata::Options& o) {
    static std::mutex lock;
    static std::map<QString, std::unique_ptr<Template>> made;
    const std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<Template>& t = made[keyOf(o)];
    if (!t) {
        t = std::make_unique<Template>();
        try {
            t->summary = makedata::generate(t->dir.path(), o);
        } catch (const makedata::GenerateError& e) {
            // The failure stays in the map: later fixtures with these options get the same text
            // without another attempt.
            t->error = e.message();
        }
    }
    return *t;
}

// Copies a folder; links are made again as links ("Data.dll" must stay one).
bool copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(from);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + u'/' + base.relativeFilePath(info.filePath());
        // Must come before isDir(), which follows links and would turn a link to a folder into a
        // real one.
        if (info.isSymLink()) {
            if (!QFile::link(info.symLinkTarget(), target))
                return false;
        } else if (info.isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(info.filePath(), target)) {
            return false;
        }
    }
    return true;
}

} // namespace

makedata::Options Fixture::smallOptions() {
    makedata::Options o;
    o.firms = 200;
    o.buildings = 600;
    o.pictures = false;
    o.testRows = true;
    return o;
}

Fixture::Fixture(const makedata::Options& options) : options_(options) {
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder: ") + dir_.errorString();
        return;
    }
    const Template& t = templateFor(options);
    if (!t.error.isEmpty()) {
        error_ = t.error;
        return;
    }
    summary_ = t.summary;
    if (!copyTree(t.dir.path(), dir_.path()))
        error_ = QStringLiteral("cannot copy the installation into ") + dir_.path();
}

QString Fixture::file(const QString& relative) const { return dir_.filePath(relative); }

void Fixture::exec(const QString& sql, Db db) const { value(sql, db); }

QString Fixture::value(const QString& sql, Db db) const {
    data::Connection connection(QStringLiteral("Fixture"));
    connection.setEngineFile(engineFile());
    connection.setDatabaseFile(db == Db::Data ? dataFile() : userFile());
    data::Query q(connection);
    q.setSql(sql);
    q.run();
    QString out;
    if (q.isOpen() && q.columnCount() > 0 && q.rowCount() > 0)
        out = q.textAt(1, 0);
    q.close();
    connection.disconnect();
    return out;
}

bool Fixture::remove(const QString& relative) const { return QFile::remove(file(relative)); }

bool Fixture::write(const QString& relative, const QByteArray& bytes) const {
    QFile f(file(relative));
    // WriteOnly empties an existing file, so bytes becomes the whole content.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace vg::testsupport
