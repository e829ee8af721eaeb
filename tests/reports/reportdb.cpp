/*
 * Builds an empty database from the project's schema in a temporary folder and runs the statements
 * a test gives it. A failure to create the file or to read the schema leaves ok() false, so tests
 * check it before they use base().
 */
#include "reportdb.h"

#include "data/query.h"

#include <QFile>

ReportDb::ReportDb() {
    const QString path = dir_.filePath(QStringLiteral("Data.dat"));
    QFile touch(path);
    if (!touch.open(QIODevice::WriteOnly))
        return;
    touch.close();
    base_ = std::make_unique<vg::data::Connection>(QStringLiteral("ReportDb"));
    base_->setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    base_->setDatabaseFile(path);
    QFile schema(QStringLiteral(VG_SOURCE_DIR "/data/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        return;
    exec(QString::fromUtf8(schema.readAll()));
    ok_ = true;
}

void ReportDb::exec(const QString& sql, const QStringList& texts) {
    vg::data::Query q(*base_);
    q.setSql(sql);
    // Parameters are numbered from one: texts[0] is bound as T1, which a statement writes as :T1.
    for (int i = 0; i < texts.size(); ++i)
        q.setParam(QStringLiteral("T%1").arg(i + 1), texts[i]);
    q.run();
}
