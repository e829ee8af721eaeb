// vestgrad-publish OUT NEW.dat [OLD.dat ...]: writes an edition of the directory into the
// folder OUT, to be served as static files by any web server.
#include "publisher.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

// Takes the first two positional arguments as the output folder and the new file, leaves the rest
// as older editions, and passes all of them to publishEdition. The exit code is 0 on success, 1
// when publishing fails with a PublishError and 2 when arguments are missing.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vestgrad-publish"));
    QCommandLineParser cli;
    cli.setApplicationDescription(
        QStringLiteral("Publishes an edition of the Вестград 2008 directory: manifest.json, the whole "
                       "file compressed and a row delta from each older edition."));
    cli.addHelpOption();
    cli.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("folder to write"));
    cli.addPositionalArgument(QStringLiteral("NEW"), QStringLiteral("the new Data.dat"));
    cli.addPositionalArgument(QStringLiteral("OLD"), QStringLiteral("earlier editions"), QStringLiteral("[OLD...]"));
    const QCommandLineOption engine(QStringLiteral("engine"), QStringLiteral("SQLite library to use"),
                                    QStringLiteral("FILE"), QStringLiteral(VG_SYSTEM_SQLITE));
    cli.addOption(engine);
    // Handles --help and unknown options itself by ending the program, so the code below sees only
    // a well-formed command line.
    cli.process(app);
    QStringList args = cli.positionalArguments();
    // showHelp does not return, so both takeFirst calls below find an argument.
    if (args.size() < 2)
        cli.showHelp(2);
    const QString out = args.takeFirst();
    const QString next = args.takeFirst();
    try {
        // By now args holds just the older editions; an empty list is fine and publishes the whole
        // file without deltas.
        const vg::publish::PublishReport r = vg::publish::publishEdition(out, next, args, cli.value(engine));
        std::printf("Edition %s published in %s\n", qPrintable(r.edition), qPrintable(out));
        for (const QString& line : r.lines)
            std::printf("  %s\n", qPrintable(line));
    } catch (const vg::publish::PublishError& e) {
        std::fprintf(stderr, "vestgrad-publish: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
