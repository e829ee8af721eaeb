#pragma once

#include <QString>
#include <memory>
#include <sqlite3.h>

namespace vg::data {

// The SQLite C functions the query component calls, resolved from the engine library file
// of the installation ("Data.dll"). Only the types come from the system header; nothing
// links against the system library.
struct Engine {
    int (*open_v2)(const char*, sqlite3**, int, const char*);
    int (*close_v2)(sqlite3*);
    int (*busy_timeout)(sqlite3*, int);
    const char* (*errmsg)(sqlite3*);
    int (*changes)(sqlite3*);
    int (*prepare_v2)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
    int (*step)(sqlite3_stmt*);
    int (*finalize)(sqlite3_stmt*);
    int (*column_count)(sqlite3_stmt*);
    const char* (*column_name)(sqlite3_stmt*, int);
    int (*column_type)(sqlite3_stmt*, int);
    sqlite3_int64 (*column_int64)(sqlite3_stmt*, int);
    double (*column_double)(sqlite3_stmt*, int);
    const unsigned char* (*column_text)(sqlite3_stmt*, int);
    const void* (*column_blob)(sqlite3_stmt*, int);
    int (*column_bytes)(sqlite3_stmt*, int);
    int (*bind_parameter_count)(sqlite3_stmt*);
    int (*bind_parameter_index)(sqlite3_stmt*, const char*);
    const char* (*bind_parameter_name)(sqlite3_stmt*, int);
    int (*bind_int64)(sqlite3_stmt*, int, sqlite3_int64);
    int (*bind_double)(sqlite3_stmt*, int, double);
    int (*bind_text)(sqlite3_stmt*, int, const char*, int, void (*)(void*));
    int (*bind_null)(sqlite3_stmt*, int);
    int (*bind_blob64)(sqlite3_stmt*, int, const void*, sqlite3_uint64, void (*)(void*));
    int (*reset)(sqlite3_stmt*);
    int (*clear_bindings)(sqlite3_stmt*);
    sqlite3_backup* (*backup_init)(sqlite3*, const char*, sqlite3*, const char*);
    int (*backup_step)(sqlite3_backup*, int);
    int (*backup_finish)(sqlite3_backup*);
    int (*create_function_v2)(sqlite3*, const char*, int, int, void*,
                              void (*)(sqlite3_context*, int, sqlite3_value**),
                              void (*)(sqlite3_context*, int, sqlite3_value**),
                              void (*)(sqlite3_context*), void (*)(void*));
    int (*value_type)(sqlite3_value*);
    const unsigned char* (*value_text)(sqlite3_value*);
    int (*value_bytes)(sqlite3_value*);
    void (*result_int)(sqlite3_context*, int);
    void (*result_null)(sqlite3_context*);
    void (*result_error)(sqlite3_context*, const char*, int);
    void* (*user_data)(sqlite3_context*);
    void (*interrupt)(sqlite3*); // safe from another thread while the connection is open
    // Optional (null when the library lacks them): only the progress of a running statement
    // depends on them.
    void (*progress_handler)(sqlite3*, int, int (*)(void*), void*) = nullptr;
    sqlite3_stmt* (*next_stmt)(sqlite3*, sqlite3_stmt*) = nullptr;
    int (*stmt_status)(sqlite3_stmt*, int, int) = nullptr;
    // Optional too: without it an idle connection keeps its page cache.
    int (*db_release_memory)(sqlite3*) = nullptr;

    // Loads the library at a full path once per process; throws DbError with the loader's
    // message when the file is missing, not a library, or lacks a function.
    static std::shared_ptr<const Engine> load(const QString& libraryPath);
};

} // namespace vg::data
