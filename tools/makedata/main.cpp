// vestgrad-makedata DIR [--firms N] [--seed S] [--edition K] [--update-dates-now]: writes a sample
// installation of the directory program into DIR.
#include "error.h"
#include "generator.h"

#include <QCommandLineParser>
#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>

// Turns the command line into generation options, runs the generator once on the given folder and
// prints its counts with the time taken. The exit code tells a calling script what happened: 0 for
// success, 1 when the generator throws GenerateError, 2 for a missing or extra folder or a
// malformed number. The generator does not start until all the numbers have parsed.
int main(int argc, char** argv) {
    // Pictures are drawn with fonts, which need a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built only after the platform variable is settled, because the constructor reads it; a value
    // the user has set is kept.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vestgrad-makedata"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Writes a sample installation of Вестград 2008."));
    cli.addHelpOption();
    cli.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("folder of the installation"));
    const QCommandLineOption firms(QStringLiteral("firms"), QStringLiteral("number of firms"),
                                   QStringLiteral("N"), QStringLiteral("3000"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("random seed"),
                                  QStringLiteral("S"), QStringLiteral("2008"));
    const QCommandLineOption now(QStringLiteral("update-dates-now"),
                                 QStringLiteral("offer the program and database updates from today"));
    const QCommandLineOption banners(QStringLiteral("banners"), QStringLiteral("rows of Banners_Tab"),
                                     QStringLiteral("N"), QStringLiteral("60"));
    const QCommandLineOption mains(QStringLiteral("main-banners"),
                                   QStringLiteral("rows of Banners_Main_Tab"), QStringLiteral("N"),
                                   QStringLiteral("12"));
    const QCommandLineOption edition(QStringLiteral("edition"),
                                     QStringLiteral("edition of the directory (1 is the first)"),
                                     QStringLiteral("K"), QStringLiteral("1"));
    cli.addOptions({firms, seed, now, banners, mains, edition});
    // Ends the process itself for --help and for an unknown option, so what follows sees a
    // well-formed command line.
    cli.process(app);
    // showHelp does not return, so from here on exactly one folder name is present for front()
    // below.
    if (cli.positionalArguments().size() != 1)
        cli.showHelp(2);

    vg::makedata::Options o;
    // One flag per number: each conversion overwrites its flag, so a shared one would report the
    // last option alone.
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false, ok5 = false;
    o.firms = cli.value(firms).toInt(&ok1);
    o.seed = cli.value(seed).toULongLong(&ok2);
    o.bannerRows = cli.value(banners).toInt(&ok3);
    o.mainBanners = cli.value(mains).toInt(&ok4);
    o.edition = cli.value(edition).toInt(&ok5);
    if (!ok1 || !ok2 || !ok3 || !ok4 || !ok5) {
        std::fprintf(stderr, "vestgrad-makedata: a number was expected\n");
        return 2;
    }
    // Without the flag updateDate keeps its default from Options; with it the output depends on
    // the day of the run.
    if (cli.isSet(now))
        o.updateDate = QDate::currentDate();

    QElapsedTimer timer;
    timer.start();
    try {
        const vg::makedata::Summary s = vg::makedata::generate(cli.positionalArguments().front(), o);
        // The timer counts milliseconds, so 2345 prints as 2.3 s.
        std::printf("%d firms, %d addresses, %d streets on the map, %d buildings, %d banners "
                    "(%d rows), %d main banners, %d pages in %.1f s\n",
                    s.firms, s.addresses, s.mapStreets, s.buildings, s.banners, s.bannerRows,
                    s.mainBanners, s.htmlPages, double(timer.elapsed()) / 1000);
    } catch (const vg::makedata::GenerateError& e) {
        std::fprintf(stderr, "vestgrad-makedata: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
