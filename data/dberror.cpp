/*
 * Turns an engine error into a short Russian phrase for the user. The result code decides first;
 * when it gives no phrase, the message is searched for the engine's standard English texts, and a
 * hit is mapped back to its code so that both routes share one table of phrases.
 */
#include "dberror.h"

namespace vg::data {

QString DbError::reason() const {
    const QString byCode = dbErrorReason(code_);
    return byCode.isEmpty() ? dbErrorReason(message_) : byCode;
}

QString dbErrorReason(int code) {
    // The low byte of an extended code is its primary code: 2058 (8 * 256 + 10) masks to 10 and
    // reads as a disk error.
    switch (code & 0xff) {
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
        return QStringLiteral("файл занят другой программой");
    case 8:  // SQLITE_READONLY
        return QStringLiteral("файл базы данных доступен только для чтения");
    case 10: // SQLITE_IOERR
        return QStringLiteral("ошибка чтения или записи диска");
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QStringLiteral("файл базы данных повреждён");
    case 13: // SQLITE_FULL
        return QStringLiteral("на диске нет места");
    case 14: // SQLITE_CANTOPEN
        return QStringLiteral("файл базы данных не удаётся открыть");
    default:
        return {};
    }
}

QString dbErrorReason(const QString& engineMessage) {
    // The engine's standard texts of those codes, as its messages carry them.
    static const struct {
        const char16_t* text;
        int code;
    } known[] = {{u"database is locked", 5},
                 {u"database table is locked", 6},
                 {u"attempt to write a readonly database", 8},
                 {u"disk I/O error", 10},
                 {u"database disk image is malformed", 11},
                 {u"database or disk is full", 13},
                 {u"unable to open database file", 14},
                 {u"file is not a database", 26}};
    // A message may carry other words around the standard text, so a match anywhere in it counts.
    for (const auto& k : known)
        if (engineMessage.contains(QStringView(k.text), Qt::CaseInsensitive))
            return dbErrorReason(k.code);
    return {};
}

} // namespace vg::data
