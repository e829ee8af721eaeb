#pragma once

#include <QString>
#include <stdexcept>

namespace vg::data {

// The one error type of the data layer: a failing statement, a database that cannot be
// opened, an engine that cannot be loaded. Carries the engine's or loader's own message.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace vg::data
