#pragma once

#include "tools/makedata/options.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vg::testsupport {

// A complete installation in a temporary folder, removed with the fixture. Installations
// with equal options are generated once per test program and copied, so a fixture costs
// a copy of a few dozen small files.
class Fixture {
public:
    // 200 firms, a small map, plain placeholder pictures, 60 banner rows, 12 main banners.
    static makedata::Options smallOptions();

    explicit Fixture(const makedata::Options& options = smallOptions());
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    bool isValid() const { return error_.isEmpty(); }
    const QString& error() const { return error_; } // why the installation is missing

    QString path() const { return dir_.path(); }                  // no trailing slash
    QString file(const QString& relative) const;                   // path() + "/" + relative
    QString dataFile() const { return file(QStringLiteral("Data.dat")); }
    QString userFile() const { return file(QStringLiteral("User.dat")); }
    QString engineFile() const { return file(QStringLiteral("Data.dll")); }
    const makedata::Options& options() const { return options_; }
    const makedata::Summary& summary() const { return summary_; }

    enum class Db { Data, User };
    // Runs statements (several separated by ';') on a database of the installation through
    // the program's own query component and its engine; throws vg::data::DbError.
    void exec(const QString& sql, Db db = Db::Data) const;
    // The first column of the first row of a query, as text ("" when there is no row).
    QString value(const QString& sql, Db db = Db::Data) const;

    bool remove(const QString& relative) const; // a file of the installation
    bool write(const QString& relative, const QByteArray& bytes) const;

private:
    makedata::Options options_;
    makedata::Summary summary_;
    QTemporaryDir dir_;
    QString error_;
};

} // namespace vg::testsupport
