#pragma once

#include "engine.h"

#include <QString>
#include <memory>

namespace vg::data {

// One database file reached through the installation's engine library. Both paths are set
// before the first query; the file must exist (it is never created) and is opened by the
// first query that runs on the connection.
class Connection {
public:
    explicit Connection(QString name = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return name_; }
    void setDatabaseFile(const QString& path);
    void setEngineFile(const QString& path);
    const QString& databaseFile() const { return databaseFile_; }
    const QString& engineFile() const { return engineFile_; }
    // An engine already loaded, in place of the engine file (tests wrap its functions).
    void setEngine(std::shared_ptr<const Engine> engine);

    // Opens the file read-only (a second reader of the same file); set before connecting.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // How long a statement waits for another connection's lock before it fails; 0 (the
    // default) fails at once. Set before connecting.
    void setBusyTimeout(int milliseconds) { busyTimeout_ = milliseconds; }
    // The engine, loaded from the engine file when not yet loaded. Throws DbError.
    std::shared_ptr<const Engine> sharedEngine();

    bool isConnected() const { return db_ != nullptr; }
    void connect();    // throws DbError
    void disconnect(); // safe when not connected

    // Connects on first use.
    sqlite3* handle();
    const Engine& engine();
    QString lastError() const;
    // Frees the page cache of a connection no statement is running on: a worker's connection
    // between statements would otherwise keep up to the cache's size of the file for good.
    void releaseCache();

private:
    void tuneForFile(sqlite3* db);

    QString name_;
    QString databaseFile_;
    QString engineFile_;
    std::shared_ptr<const Engine> engine_;
    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    int busyTimeout_ = 0;
};

} // namespace vg::data
