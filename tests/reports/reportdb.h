#pragma once

#include "data/connection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A directory database in a temporary folder: the schema and the rows a test adds, written
// through the query component so texts are stored in 1251 as the program's are.
class ReportDb {
public:
    ReportDb();
    bool ok() const { return ok_; }
    vg::data::Connection& base() { return *base_; }
    QString dir() const { return dir_.path(); }

    // Runs a statement; ?1, ?2 ... take the texts given.
    void exec(const QString& sql, const QStringList& texts = {});

private:
    QTemporaryDir dir_;
    std::unique_ptr<vg::data::Connection> base_;
    bool ok_ = false;
};
