// vestgrad-updateserver DIR [--port P] [--fault F [--fault-only SUFFIX]] [--folder OUT]: serves a newer copy of the
// directory database of the installation in DIR as its update (or, with --folder, an edition
// published by vestgrad-publish into OUT, as static files), and prepares DIR to be offered
// it: the database offer is due from today and "vestgrad.ini" names this server.
#include "update/server/updateserver.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/filenames.h"
#include "data/query.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Opens a connection of its own and runs the statements in order, each in a fresh Query. The
// connection is local, so it is gone before main reads the changed copy from disk. A DbError
// thrown here skips the remaining statements and reaches the catch in main.
void run(const QString& database, const QString& engine, const QStringList& statements) {
    vg::data::Connection c(QStringLiteral("UpdateServer"));
    c.setEngineFile(engine);
    c.setDatabaseFile(database);
    for (const QString& sql : statements) {
        vg::data::Query q(c);
        q.setSql(sql);
        q.run();
    }
}

// Follows the order of UpdateServer::Fault, because main casts the index found here to that enum:
// "reset" is at 5, and so is Fault::Reset. A name inserted in the middle would shift the later
// ones to the wrong fault.
const char* const kFaults[] = {"none", "no-length", "not-found", "short", "cut", "reset", "html", "stall"};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vestgrad-updateserver"));
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Serves a database update to a Вестград 2008 installation."));
    cli.addHelpOption();
    cli.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("folder of the installation"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("port on 127.0.0.1"),
                                  QStringLiteral("P"), QStringLiteral("8008"));
    const QCommandLineOption fault(QStringLiteral("fault"),
                                   QStringLiteral("misbehave: none, no-length, not-found, short, cut, "
                                                  "reset, html, stall"),
                                   QStringLiteral("F"), QStringLiteral("none"));
    const QCommandLineOption folder(QStringLiteral("folder"),
                                    QStringLiteral("serve this folder written by vestgrad-publish"),
                                    QStringLiteral("OUT"));
    const QCommandLineOption faultOnly(QStringLiteral("fault-only"),
                                       QStringLiteral("misbehave only for paths ending so (\".zst\")"),
                                       QStringLiteral("SUFFIX"));
    cli.addOptions({port, fault, folder, faultOnly});
    cli.process(app);
    // showHelp ends the process with exit code 2, so front() below is reached with exactly one
    // argument.
    if (cli.positionalArguments().size() != 1)
        cli.showHelp(2);

    const QString dir = cli.positionalArguments().front();
    const QString data = vg::data::findFileNoCase(dir, QStringLiteral("Data.dat"));
    const QString engine = vg::data::findFileNoCase(dir, QStringLiteral("Data.dll"));
    if (data.isEmpty() || engine.isEmpty()) {
        std::fprintf(stderr, "vestgrad-updateserver: no installation in %s\n", qPrintable(dir));
        return 1;
    }
    // Stays -1 for a name not in the table, which is refused below. The match is case-sensitive.
    int faultIndex = -1;
    for (int i = 0; i < int(std::size(kFaults)); ++i) {
        if (cli.value(fault) == QLatin1String(kFaults[i]))
            faultIndex = i;
    }
    bool portOk = false;
    // Text that is no number or lies outside 0 to 65535 clears portOk. Port 0 passes, and the
    // system then picks a free port that address() reports.
    const quint16 portNumber = cli.value(port).toUShort(&portOk);
    if (faultIndex < 0 || !portOk) {
        std::fprintf(stderr, "vestgrad-updateserver: bad --port or --fault\n");
        return 2;
    }

    vg::update::UpdateServer server;
    // Listening comes before the databases are touched, so a port already in use ends the run with
    // DIR unchanged.
    if (!server.listenLocal(portNumber)) {
        std::fprintf(stderr, "vestgrad-updateserver: port %u: %s\n", portNumber,
                     qPrintable(server.errorString()));
        return 1;
    }

    // The newer database: a copy of the installed one with a firm that says it is new, and
    // no offers of its own.
    QTemporaryDir work;
    const QString newer = work.filePath(QStringLiteral("Data_Update.dat"));
    try {
        if (!work.isValid() || !QFile::copy(data, newer))
            throw vg::data::DbError(QStringLiteral("cannot copy %1").arg(data));
        // With no rows in FIRM, MIN(ID) is NULL and the first statement changes nothing. The
        // second has no WHERE, so it resets each row of SETTINGS in the copy.
        run(newer, engine,
            {QStringLiteral("UPDATE FIRM SET NAME = 'АА НОВАЯ ФИРМА ИЗ ОБНОВЛЕНИЯ' "
                            "WHERE ID = (SELECT MIN(ID) FROM FIRM)"),
             QStringLiteral("UPDATE SETTINGS SET \"Set\" = '01.01.2099', Remember = 'False'")});
        // Changes the installed database, and only after the copy was made and edited: the copy
        // keeps its 2099 dates, and an earlier failure leaves the installation as it was. The date
        // is written day first, for example 05.03.2024.
        run(data, engine,
            {QStringLiteral("UPDATE SETTINGS SET \"Set\" = '%1', Remember = 'False' WHERE NAME = 'Base_Update'")
                 .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")))});
    } catch (const vg::data::DbError& e) {
        std::fprintf(stderr, "vestgrad-updateserver: %s\n", qPrintable(e.message()));
        return 1;
    }
    if (cli.isSet(folder)) {
        // serveFolder returns 0 for a missing or empty folder, and a folder without manifest.json
        // is refused too. The prefix is the folder part of the path that
        // ServerSetting::databaseUrl asks for.
        if (server.serveFolder("/download/base/vst", cli.value(folder)) == 0 ||
            !QFile::exists(QDir(cli.value(folder)).filePath(QStringLiteral("manifest.json")))) {
            std::fprintf(stderr, "vestgrad-updateserver: no published edition in %s\n", qPrintable(cli.value(folder)));
            return 1;
        }
    } else {
        QFile file(newer);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "vestgrad-updateserver: cannot read %s\n", qPrintable(newer));
            return 1;
        }
        server.serve("/download/base/vst/Data_Update.dat", file.readAll());
    }
    // The query belongs to the key, since answer() looks up the whole request target; "/index.cfm"
    // alone gets a 404.
    server.serve("/index.cfm?Part=7",
                 QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Вестград 2008</title>"
                                "</head><body><h1>Новая версия справочника «Вестград 2008»</h1>"
                                "<p>Здесь была бы страница загрузки программы.</p></body></html>")
                     .toUtf8(),
                 "text/html; charset=utf-8");
    server.setFault(static_cast<vg::update::UpdateServer::Fault>(faultIndex));
    server.setFaultOnly(cli.value(faultOnly).toUtf8());

    QSettings ini(QDir(dir).filePath(QStringLiteral("vestgrad.ini")), QSettings::IniFormat);
    // Lands as key Server in section [Update], where ServerSetting::fromIni reads it. The address
    // holds the real port because the server is already listening.
    ini.setValue(QStringLiteral("Update/Server"), server.address());
    ini.sync();

    std::printf("Serving the update of %s at %s (fault: %s); the database offer is due from today.\n"
                "Stop with Ctrl+C.\n",
                qPrintable(QDir::toNativeSeparators(dir)), qPrintable(server.address()),
                kFaults[faultIndex]);
    // exec() does not return while the server runs, so text left in a buffered stdout, such as a
    // pipe, would not appear.
    std::fflush(stdout);
    return app.exec();
}
