#pragma once

#include <QString>
#include <stdexcept>

namespace vg::data {

// The one error type of the data layer: a failing statement, a database that cannot be
// opened, an engine that cannot be loaded. Carries the engine's or loader's own message,
// and the engine's result code when a statement failed (0 otherwise).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), message_(message), code_(code) {}
    const QString& message() const { return message_; }
    int code() const { return code_; }
    // Another connection holds the file or the table (SQLITE_BUSY, SQLITE_LOCKED and their
    // extended codes): the same statement may succeed later.
    bool busy() const { return (code_ & 0xff) == 5 || (code_ & 0xff) == 6; }
    // The file cannot be written (SQLITE_READONLY and its extended codes): read-only media,
    // an immutable file, a folder without write permission. Reading goes on.
    bool readOnly() const { return (code_ & 0xff) == 8; }
    // The cause in the user's words, for the common causes (by the code, else by the engine's
    // message); empty for the others.
    QString reason() const;

private:
    QString message_;
    int code_ = 0;
};

// The cause of an engine result code (primary or extended) in Russian: a read-only file, a
// full disk, a file held by another program, a disk I/O error, a damaged file, a file that
// cannot be opened. Empty for any other code; the engine's own words go to the log only.
QString dbErrorReason(int code);
// The same cause read from the engine's message, for errors that reach the window as text
// (a statement of a worker).
QString dbErrorReason(const QString& engineMessage);

} // namespace vg::data
