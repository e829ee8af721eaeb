// The update as a published edition, at any size: edition 2 from edition 1 of the same
// generated city.
//   bench_delta --firms 200000 [--work DIR]
// Generates both editions once into DIR (default /tmp/vg-editions-N), publishes edition 2
// with the delta from edition 1, serves it on 127.0.0.1 from vestgrad-updateserver (a process
// of its own, so that only the update's memory is counted here) and runs the program's
// download on an installation of edition 1, then the whole-file path for comparison. Prints the bytes sent,
// the time to apply and check, the peak private memory (RssAnon, sampled every 5 ms) and a
// resume after a cut, each beside its goal.
#include "tools/makedata/error.h"
#include "tools/makedata/generator.h"
#include "tools/publish/publisher.h"
#include "update/editiondownload.h"
#include "update/manifest.h"

#include "data/connection.h"
#include "data/statement.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

using vg::update::EditionDownload;

// Reads one number of this process's own status from /proc, in the kB the kernel prints. The key
// includes its colon, since what follows it is taken as the number: from "RssAnon:   20480 kB" the
// rest is trimmed to "20480 kB" and its first word gives 20480. An unreadable file or an absent
// line gives 0.
qint64 statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The peak of RssAnon while it runs.
class AnonPeak {
public:
    // Sampling starts with construction and lasts until finish(), so the object is created just
    // before the work it measures. The result is the highest sample; a rise that comes and goes
    // between two samples does not show.
    AnonPeak() : thread_([this] {
        while (!stop_) {
            // Only this thread writes peak_, so reading it and storing it back in two steps loses
            // no update.
            peak_ = std::max<qint64>(peak_, statusKb("RssAnon:"));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }) {}
    ~AnonPeak() { finish(); }
    // Can be called twice: the destructor calls it again, finds the thread already joined and does
    // nothing more. The join comes before the peak is read, so the last sample is in it.
    qint64 finish() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return peak_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<qint64> peak_{0};
    // Must stay the last member: members are initialised in the order declared, and the thread
    // reads stop_ and peak_ as soon as it starts.
    std::thread thread_;
};

void generate(const QString& dir, int firms, int edition) {
    QDir(dir).removeRecursively();
    vg::makedata::Options o;
    o.firms = firms;
    o.edition = edition;
    QElapsedTimer t;
    t.start();
    vg::makedata::generate(dir, o);
    // The mark is written last. A generation that throws or is killed leaves none, and the next
    // run makes that edition again from an emptied folder.
    QFile mark(QDir(dir).filePath(QStringLiteral(".done")));
    mark.open(QIODevice::WriteOnly);
    std::printf("generated edition %d of %d firms in %.0f s\n", edition, firms, double(t.elapsed()) / 1000);
}

struct Run {
    QString result;
    double seconds = 0;     // after the last byte arrived
    qint64 bytes = 0;       // of the file fetched
    qint64 anonPeakKb = 0;
    qint64 anonBeforeKb = 0;
    qint64 firstByte = -1;  // the file's length when the first new bytes arrived
};

// Runs one download to its end in an event loop of its own and returns when it has succeeded,
// failed or been cancelled; a failure's reason becomes the result's text. The memory before is
// read first, ahead of the download object's creation.
Run download(const QString& installation, const QString& address) {
    Run r;
    r.anonBeforeKb = statusKb("RssAnon:");
    EditionDownload d(installation, QDir(installation).filePath(QStringLiteral("Data.dll")));
    QEventLoop loop;
    QElapsedTimer sinceLastByte;
    // Started here as well, so that a download cut before its total still has a valid time to
    // read; it then counts from this point.
    sinceLastByte.start();
    QObject::connect(&d, &EditionDownload::progress, [&](qint64 done, qint64 total) {
        // -1 marks that nothing was reported yet; 0 would not do, as a download from the beginning
        // may report it.
        if (r.firstByte < 0)
            r.firstByte = done;
        r.bytes = done;
        // From the report that completes the file the clock starts anew, which leaves unpacking,
        // applying and checking as the time measured.
        if (done == total)
            sinceLastByte.restart();
    });
    QObject::connect(&d, &EditionDownload::succeeded, [&] { r.result = QStringLiteral("ok"); loop.quit(); });
    QObject::connect(&d, &EditionDownload::failed, [&](const QString& why) { r.result = why; loop.quit(); });
    QObject::connect(&d, &EditionDownload::cancelled, [&] { r.result = QStringLiteral("cancelled"); loop.quit(); });
    AnonPeak peak;
    d.start(QUrl(address + QStringLiteral("/download/base/vst/Data_Update.dat")));
    loop.exec();
    r.anonPeakKb = peak.finish();
    r.seconds = double(sinceLastByte.elapsed()) / 1000;
    return r;
}

// vestgrad-updateserver serving the published folder; the same port across restarts, so that
// a cut download resumes from "the same server".
class ServerProcess {
public:
    // Replaces a running server, which has to be gone before the new one can listen on the same
    // port. Returns true once the output contains "Serving"; false when the process ends first or
    // stays silent for 30 s, a limit that starts again with each piece of output.
    bool start(const QString& installation, const QString& folder, quint16 port, const QStringList& fault = {}) {
        stop();
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(VG_UPDATE_SERVER),
                       QStringList{installation, QStringLiteral("--folder"), folder, QStringLiteral("--port"),
                                   QString::number(port)} +
                           fault);
        QByteArray said;
        while (process_.waitForReadyRead(30000)) {
            // Output arrives in pieces, so the word is looked for in all of it so far: "Ser" and
            // then "ving" still match.
            said += process_.readAll();
            if (said.contains("Serving"))
                return true;
        }
        std::fprintf(stderr, "bench_delta: the update server did not start: %s\n", said.constData());
        return false;
    }
    void stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    ~ServerProcess() { stop(); }

private:
    QProcess process_;
};

// Port 0 lets the system choose a free one. The probe stops listening when it goes out of scope,
// which leaves the number to the server.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void freshCopy(const QString& from, const QString& to) {
    // Emptied because QFile::copy does not overwrite, and because a partly fetched file from an
    // earlier run would turn a full download into a resume.
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const char* name : {"Data.dat"})
        QFile::copy(QDir(from).filePath(QString::fromLatin1(name)), QDir(to).filePath(QString::fromLatin1(name)));
    // Links to the file behind the edition's own link, not to that link, so the edition's Data.dll
    // has to be a symbolic link itself. Data.dat is a real copy because main changes it, and
    // edition 1 is reused by later runs.
    QFile::link(QFileInfo(QDir(from).filePath(QStringLiteral("Data.dll"))).symLinkTarget(),
                QDir(to).filePath(QStringLiteral("Data.dll")));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser cli;
    const QCommandLineOption firmsOption(QStringLiteral("firms"), QStringLiteral("firms"), QStringLiteral("N"),
                                         QStringLiteral("200000"));
    const QCommandLineOption workOption(QStringLiteral("work"), QStringLiteral("folder of the editions"),
                                        QStringLiteral("DIR"));
    const QCommandLineOption generateOption(QStringLiteral("generate"), QStringLiteral("only write edition K"),
                                            QStringLiteral("K"));
    cli.addOptions({firmsOption, workOption, generateOption});
    cli.addHelpOption();
    cli.process(app);
    const int firms = cli.value(firmsOption).toInt();
    const QString work = cli.isSet(workOption) ? cli.value(workOption) : QStringLiteral("/tmp/vg-editions-%1").arg(firms);
    const QDir w(work);
    // The mode in which this program starts itself further down: one edition written, then exit.
    if (cli.isSet(generateOption)) {
        const int k = cli.value(generateOption).toInt();
        try {
            generate(w.filePath(QStringLiteral("e%1").arg(k)), firms, k);
        } catch (const vg::makedata::GenerateError& e) {
            std::fprintf(stderr, "bench_delta: %s\n", qPrintable(e.message()));
            return 1;
        }
        return 0;
    }
    // Each edition is written by a process of its own, so that the generator's memory is not
    // counted as the update's.
    for (int k : {1, 2}) {
        // Finished editions are reused across runs. The mark does not record the number of firms,
        // so a folder given with --work has to be kept to one size; the default folder has the
        // size in its name.
        if (QFile::exists(w.filePath(QStringLiteral("e%1/.done").arg(k))))
            continue;
        const QStringList args{QStringLiteral("--firms"), QString::number(firms), QStringLiteral("--work"), work,
                               QStringLiteral("--generate"), QString::number(k)};
        if (QProcess::execute(QCoreApplication::applicationFilePath(), args) != 0)
            return 1;
    }
    const QString out = w.filePath(QStringLiteral("published"));
    QDir(out).removeRecursively();
    QElapsedTimer t;
    t.start();
    // Edition 1 is the only base given, so the first delta in the manifest, used below, is the one
    // from it.
    vg::publish::publishEdition(out, w.filePath(QStringLiteral("e2/Data.dat")), {w.filePath(QStringLiteral("e1/Data.dat"))},
                                w.filePath(QStringLiteral("e1/Data.dll")));
    const double published = double(t.elapsed()) / 1000;
    QFile manifestFile(QDir(out).filePath(QStringLiteral("manifest.json")));
    manifestFile.open(QIODevice::ReadOnly);
    const auto m = vg::update::readManifest(manifestFile.readAll());
    if (!m || m->deltas.empty()) {
        std::fprintf(stderr, "bench_delta: no delta was published\n");
        return 1;
    }
    const qint64 dataBytes = QFileInfo(w.filePath(QStringLiteral("e2/Data.dat"))).size();
    std::printf("%d firms: Data.dat %.1f MB; published in %.1f s: whole file %.2f MB, delta %.3f MB\n", firms,
                double(dataBytes) / 1e6, published, double(m->whole.size) / 1e6, double(m->deltas[0].size) / 1e6);

    const QString user = w.filePath(QStringLiteral("user"));
    freshCopy(w.filePath(QStringLiteral("e1")), user);
    const quint16 port = freePort();
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(port);
    ServerProcess server;
    if (!server.start(user, out, port))
        return 1;
    const Run delta = download(user, address);
    std::printf("delta: %s, %lld bytes fetched (%.2f %% of the new Data.dat), applied and checked in %.2f s, "
                "RssAnon %lld -> peak %lld KiB\n",
                qPrintable(delta.result), delta.bytes, 100.0 * double(delta.bytes) / double(dataBytes), delta.seconds,
                delta.anonBeforeKb, delta.anonPeakKb);

    // The whole file, as for a user of an edition no delta starts from, cut half way first.
    freshCopy(w.filePath(QStringLiteral("e1")), user);
    {
        // The block ends the connection's life before the server and the download turn to this
        // folder.
        vg::data::Connection c;
        c.setEngineFile(QDir(user).filePath(QStringLiteral("Data.dll")));
        c.setDatabaseFile(QDir(user).filePath(QStringLiteral("Data.dat")));
        vg::data::Statement::exec(c, "DELETE FROM SETTINGS WHERE NAME = 'Base_Edition'");
    }
    if (!server.start(user, out, port, {QStringLiteral("--fault"), QStringLiteral("reset"),
                                        QStringLiteral("--fault-only"), QStringLiteral(".zst")}))
        return 1;
    const Run cut = download(user, address);
    // Read before the next download, which continues this file. It is 0 when the cut left nothing,
    // and the resume goal is then missed.
    const qint64 held = QFileInfo(QDir(user).filePath(EditionDownload::wholeName())).size();
    // Same port, no fault this time, and the user's folder is not renewed: the part already
    // fetched must still be there.
    if (!server.start(user, out, port))
        return 1;
    const Run whole = download(user, address);
    // What the resume asked for and got: the bytes fetched count from where it started.
    const qint64 from = whole.firstByte;
    // The byte counts include the part held before. With 400 of 1000 bytes held, the first report
    // is 400, the last 1000, and 600 were sent.
    std::printf("whole file: cut at %lld of %lld bytes (%s); resumed from byte %lld: %lld bytes sent; "
                "unpacked and checked in %.2f s (%s), RssAnon peak %lld KiB\n",
                held, m->whole.size, qPrintable(cut.result), from, whole.bytes - from, whole.seconds,
                qPrintable(whole.result), whole.anonPeakKb);
    std::printf("\n");
    const bool deltaOk = delta.result == QLatin1String("ok");
    // Compared in whole numbers, so rounding for print does not decide: 3.004 % prints as 3.00 %
    // and is still missed, while exactly 3 % is met.
    std::printf("GOAL delta bytes <= 3 %% of the new Data.dat at 200,000 and 500,000 firms: %.2f %% %s\n",
                100.0 * double(delta.bytes) / double(dataBytes),
                deltaOk && delta.bytes * 100 <= dataBytes * 3 ? "met" : "MISSED");
    // Above 200,000 firms a time under 3 s still counts as met, but a longer one is not held
    // against the goal.
    std::printf("GOAL apply and check < 3 s at 200,000 firms: %.2f s %s\n", delta.seconds,
                deltaOk && delta.seconds < 3 ? "met" : (firms > 200000 ? "(not the size of this goal)" : "MISSED"));
    std::printf("GOAL a resume sends only the missing bytes: asked from byte %lld, %lld held %s\n", from, held,
                from == held && held > 0 && whole.result == QLatin1String("ok") ? "met" : "MISSED");
    // Judged in KiB, with the limit at 153,600, on the delta's run alone; the whole file's peak is
    // only printed above.
    std::printf("GOAL peak private memory of the update < 150 MiB at 500,000 firms: %.0f MiB %s\n",
                double(delta.anonPeakKb) / 1024, delta.anonPeakKb < 150 * 1024 ? "met" : "MISSED");
    // A missed goal shows only in the text. Exit code 1 is for a run that could not be set up.
    return 0;
}
