#pragma once

#include "data/connection.h"
#include "data/query.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// A program folder in a temporary directory: an empty "Data.dat" with the directory schema,
// and a "Banners" folder for the pictures.
struct BannerFixture {
    QTemporaryDir dir;
    vg::data::Connection db{QStringLiteral("BaseOrt")};

    BannerFixture() {
        QFile file(dir.filePath(QStringLiteral("Data.dat")));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create the test database");
        file.close();
        QDir(dir.path()).mkdir(QStringLiteral("Banners"));
        db.setDatabaseFile(file.fileName());
        db.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
        QFile schema(QStringLiteral(VG_SOURCE_DIR "/data/schema.sql"));
        if (!schema.open(QIODevice::ReadOnly))
            qFatal("cannot read the schema");
        exec(QString::fromUtf8(schema.readAll()));
    }

    QString appDir() const { return dir.path(); }

    void exec(const QString& sql) {
        vg::data::Query q(db);
        q.setSql(sql);
        q.run();
    }

    // A banner row; its address is name * 10 unless given.
    void addBanner(qint64 name, qint64 activity = 1, int priority = 4, int counter = 0,
                   qint64 address = 0) {
        exec(QStringLiteral("INSERT INTO Banners_Tab VALUES (%1, %2, %3, %4, %5, 0, 0)")
                 .arg(name)
                 .arg(address ? address : name * 10)
                 .arg(activity)
                 .arg(priority)
                 .arg(counter));
    }

    qint64 value(const QString& sql) {
        vg::data::Query q(db);
        q.setSql(sql);
        q.run();
        return q.rowCount() ? q.integerAt(1, 0) : -1;
    }

    // The counter of a banner; -1 when its rows disagree (every row must count a show).
    qint64 counter(qint64 name, const char* column = "COUNTER") {
        const QString c = QString::fromLatin1(column);
        const QString where = QStringLiteral(" FROM Banners_Tab WHERE BANNER_NAME = %1").arg(name);
        const qint64 low = value(QStringLiteral("SELECT MIN(%1)").arg(c) + where);
        const qint64 high = value(QStringLiteral("SELECT MAX(%1)").arg(c) + where);
        return low == high ? low : -1;
    }

    static QColor colourOf(qint64 name) {
        return QColor::fromHsv(int((name * 47) % 360), 200, 220);
    }

    static QImage pictureOf(const QColor& colour, int width = 454, int height = 208) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

    static QByteArray jpegOf(const QColor& colour, int width = 454, int height = 208) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        pictureOf(colour, width, height).save(&buffer, "JPEG", 95);
        return bytes;
    }

    QString picturePath(qint64 name) const {
        return dir.filePath(QStringLiteral("Banners/%1.jpg").arg(name));
    }

    void writePicture(qint64 name, const QColor& colour) {
        writeFile(picturePath(name), jpegOf(colour));
    }
    void writePicture(qint64 name) { writePicture(name, colourOf(name)); }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write a test file");
    }
};

// JPEG is lossy: colours match within a small distance.
inline bool sameColour(const QColor& a, const QColor& b, int tolerance = 12) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

inline QColor centreOf(const QImage& image) {
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// Another connection holding the directory database: a read transaction (DEFERRED, as our
// own workers read) or a write lock (IMMEDIATE) lets reads through and stops the counter
// update; an exclusive lock stops every statement.
struct Lock {
    vg::data::Connection other{QStringLiteral("Other")};
    explicit Lock(BannerFixture& f, const char* kind) {
        other.setDatabaseFile(f.db.databaseFile());
        other.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
        vg::data::Query q(other);
        q.setSql(QStringLiteral("BEGIN %1").arg(QLatin1StringView(kind)));
        q.run();
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM Banners_Tab"));
        q.run(); // takes the shared lock at once
    }
    void release() { other.disconnect(); }
};
