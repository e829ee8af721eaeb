#pragma once

#include "text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace vg::makedata {

// A database file written in one go through the SQLite C API: one transaction, no journal.
// Texts are stored as Windows-1251 bytes. Failures throw GenerateError.
class SqliteFile {
public:
    explicit SqliteFile(const QString& path); // replaces an existing file
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    void exec(const QString& sql);
    // Runs a schema script; CREATE INDEX statements wait for finishIndexes().
    void runSchema(const QString& script);
    void finishIndexes();
    void commit(); // ends the transaction and closes the file

    class Statement {
    public:
        Statement(SqliteFile& file, const char* sql);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        Statement& bind(int column, qint64 value);
        Statement& bind(int column, int value) { return bind(column, qint64(value)); }
        Statement& bind(int column, double value);
        Statement& bind(int column, const QString& text);
        Statement& bind(int column, const Text& text);
        Statement& bind(int column, const char* latinText);
        Statement& bindBlob(int column, const QByteArray& bytes);
        void insert(); // steps once and resets for the next row

    private:
        void check(int rc);
        SqliteFile& file_;
        sqlite3_stmt* stmt_ = nullptr;
    };

private:
    [[noreturn]] void fail(const QString& what);
    QString path_;
    sqlite3* db_ = nullptr;
    QStringList indexes_;
};

} // namespace vg::makedata
