// Runs `vestgrad-makedata DIR --firms N` into a temporary folder and prints the time it took,
// the size of what it wrote and the number of cores of this machine.
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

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
    std::printf("makedata: %s firms in %.2f s, %.1f MB written, %d cores (nproc)\n",
                firms.toLocal8Bit().constData(), seconds, double(bytes) / (1024 * 1024),
                QThread::idealThreadCount());
    return 0;
}
