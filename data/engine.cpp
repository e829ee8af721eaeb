/*
 * Loads an SQLite library from a given path and fills a table of function pointers from it. Tables
 * are kept in a process-wide map under the file's canonical path, so a second request for the same
 * file gets the table already made. Required functions go through resolve(), which throws when one
 * is absent; the last four are looked up directly and may stay null.
 */
#include "engine.h"

#include "dberror.h"

#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

namespace vg::data {
namespace {

// Fn is deduced from the Engine member passed in, so the cast takes whatever type is declared
// there. The declaration must match the library's real function: the compiler cannot notice a
// difference here.
template <typename Fn> void resolve(QLibrary& lib, Fn& target, const char* name) {
    target = reinterpret_cast<Fn>(lib.resolve(name));
    if (!target)
        throw DbError(QStringLiteral("В библиотеке ядра базы данных %1 нет функции %2")
                          .arg(lib.fileName(), QString::fromLatin1(name)));
}

} // namespace

std::shared_ptr<const Engine> Engine::load(const QString& libraryPath) {
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const Engine>> loaded;
    // Held through the whole load: a second thread asking for the same file waits, then finds the
    // finished entry instead of building another.
    QMutexLocker lock(&mutex);

    const QFileInfo info(libraryPath);
    if (!info.exists())
        throw DbError(QStringLiteral("Не найдена библиотека ядра базы данных: %1").arg(libraryPath));
    // Relative paths and symbolic links to one file come to one key. The existence test has to be
    // first, because canonicalFilePath() is empty for a missing file.
    const QString key = info.canonicalFilePath();
    if (auto it = loaded.constFind(key); it != loaded.cend())
        return *it;

    // The library stays loaded for the life of the process: connections may outlive
    // any one owner, and unloading SQLite under open handles is never safe.
    auto* lib = new QLibrary(key);
    if (!lib->load()) {
        // Taken before the delete, since the loader object holds the error text.
        const QString why = lib->errorString();
        delete lib;
        throw DbError(
            QStringLiteral("Не удалось загрузить ядро базы данных %1: %2").arg(libraryPath, why));
    }
    // A throw from one of the resolve() calls leaves the map untouched, so a later call with the
    // same path tries the load again.
    auto e = std::make_shared<Engine>();
    resolve(*lib, e->open_v2, "sqlite3_open_v2");
    resolve(*lib, e->close_v2, "sqlite3_close_v2");
    resolve(*lib, e->busy_timeout, "sqlite3_busy_timeout");
    resolve(*lib, e->errmsg, "sqlite3_errmsg");
    resolve(*lib, e->changes, "sqlite3_changes");
    resolve(*lib, e->prepare_v2, "sqlite3_prepare_v2");
    resolve(*lib, e->step, "sqlite3_step");
    resolve(*lib, e->finalize, "sqlite3_finalize");
    resolve(*lib, e->column_count, "sqlite3_column_count");
    resolve(*lib, e->column_name, "sqlite3_column_name");
    resolve(*lib, e->column_type, "sqlite3_column_type");
    resolve(*lib, e->column_int64, "sqlite3_column_int64");
    resolve(*lib, e->column_double, "sqlite3_column_double");
    resolve(*lib, e->column_text, "sqlite3_column_text");
    resolve(*lib, e->column_blob, "sqlite3_column_blob");
    resolve(*lib, e->column_bytes, "sqlite3_column_bytes");
    resolve(*lib, e->bind_parameter_count, "sqlite3_bind_parameter_count");
    resolve(*lib, e->bind_parameter_index, "sqlite3_bind_parameter_index");
    resolve(*lib, e->bind_parameter_name, "sqlite3_bind_parameter_name");
    resolve(*lib, e->bind_int64, "sqlite3_bind_int64");
    resolve(*lib, e->bind_double, "sqlite3_bind_double");
    resolve(*lib, e->bind_text, "sqlite3_bind_text");
    resolve(*lib, e->bind_null, "sqlite3_bind_null");
    resolve(*lib, e->bind_blob64, "sqlite3_bind_blob64");
    resolve(*lib, e->reset, "sqlite3_reset");
    resolve(*lib, e->clear_bindings, "sqlite3_clear_bindings");
    resolve(*lib, e->backup_init, "sqlite3_backup_init");
    resolve(*lib, e->backup_step, "sqlite3_backup_step");
    resolve(*lib, e->backup_finish, "sqlite3_backup_finish");
    resolve(*lib, e->create_function_v2, "sqlite3_create_function_v2");
    resolve(*lib, e->value_type, "sqlite3_value_type");
    resolve(*lib, e->value_text, "sqlite3_value_text");
    resolve(*lib, e->value_bytes, "sqlite3_value_bytes");
    resolve(*lib, e->result_int, "sqlite3_result_int");
    resolve(*lib, e->result_null, "sqlite3_result_null");
    resolve(*lib, e->result_error, "sqlite3_result_error");
    resolve(*lib, e->user_data, "sqlite3_user_data");
    resolve(*lib, e->interrupt, "sqlite3_interrupt");
    // An absent function is no error from here on: the pointer stays null, and a caller must test
    // it before calling.
    e->progress_handler = reinterpret_cast<decltype(e->progress_handler)>(lib->resolve("sqlite3_progress_handler"));
    e->next_stmt = reinterpret_cast<decltype(e->next_stmt)>(lib->resolve("sqlite3_next_stmt"));
    e->stmt_status = reinterpret_cast<decltype(e->stmt_status)>(lib->resolve("sqlite3_stmt_status"));
    e->db_release_memory =
        reinterpret_cast<decltype(e->db_release_memory)>(lib->resolve("sqlite3_db_release_memory"));
    // Only a fully resolved table gets in, and the map's own reference keeps it after its users
    // let go.
    loaded.insert(key, e);
    return e;
}

} // namespace vg::data
