#pragma once

#include <QString>
#include <stdexcept>

namespace vg::makedata {

// A generation step that failed: a folder or file that cannot be written, a GDAL driver
// that is missing, a picture that cannot be encoded.
class GenerateError : public std::runtime_error {
public:
    explicit GenerateError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace vg::makedata
