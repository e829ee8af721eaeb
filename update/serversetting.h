#pragma once

#include <QString>
#include <QUrl>

namespace vg::update {

// The maker's update server, a setting of the installation: key "Server" of the section
// [Update] in "vestgrad.ini". It may be a bare host ("host", "host:port"), taken as HTTP, or
// an address with its scheme; "https://" makes every request use HTTPS. No server is built in.
class ServerSetting {
public:
    static ServerSetting fromIni(const QString& iniPath);
    static ServerSetting fromText(const QString& text);

    bool isValid() const { return base_.isValid(); }
    QString host() const { return base_.host(); }
    bool isLoopback() const; // a server on this machine needs no internet connection

    QUrl databaseUrl() const;    // .../download/base/vst/Data_Update.dat
    QUrl programPageUrl() const; // .../index.cfm?Part=7

private:
    QUrl under(const QString& pathAndQuery) const;
    QUrl base_;
};

} // namespace vg::update
