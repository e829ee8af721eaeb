// Runs `vestgrad-makedata DIR --firms N` into a temporary folder and prints the time it took,
// its peak resident memory, the size of what it wrote and the number of cores of this machine,
// beside the goals: under a minute for 500,000 firms, under five minutes and 1.5 GB for
// 2,000,000.
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString firms = args.size() > 1 ? args[1] : QStringLiteral("200000");
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    run.start(QStringLiteral(VG_MAKEDATA), {dir.path(), QStringLiteral("--firms"), firms});
    if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        std::fprintf(stderr, "vestgrad-makedata failed\n");
        return 1;
    }
    const double seconds = double(timer.elapsed()) / 1000;
    qint64 bytes = 0;
    for (QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        it.next();
        bytes += it.fileInfo().size();
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const double peakMiB = double(usage.ru_maxrss) / 1024;
    std::printf("makedata: %s firms in %.2f s, peak %.0f MiB resident, %.1f MB written, %d cores (nproc)\n",
                firms.toLocal8Bit().constData(), seconds, peakMiB, double(bytes) / (1024 * 1024),
                QThread::idealThreadCount());
    const bool metropolis = firms.toLongLong() > 1000000;
    // As benchkit's printGoal() prints them (this benchmark links no library of the program).
    const auto goal = [](const char* what, double value, const char* unit, double limit) {
        std::printf("GOAL %-52s %10.2f %-3s goal < %.2f %-3s %s\n", what, value, unit, limit, unit,
                    value < limit ? "met" : "MISSED");
    };
    goal("generator", seconds, "s", metropolis ? 300 : 60);
    if (metropolis)
        goal("generator, peak resident memory", peakMiB, "MiB", 1536);
    return 0;
}
