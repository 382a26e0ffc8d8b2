// Opens a large recording in a plot window as the user does ("Open recording..."), and measures
// what it costs while the file loads a piece per turn of the event loop: the time to load it
// all, the longest the event loop went without turning (what D-Bus calls, signals and repaints
// wait at most), and the peak resident memory of the process.
//
// Usage: bench-open-recording FILE     (bench-open-recording --make FILE MEGABYTES writes a
// recording of one-shots that large first: a day of a polling client's readings)
// Lines: "loaded N MB in N s", "longest event loop pause: N ms", "peak resident memory: N MB".

#include "ScriptedPrompts.h"
#include "app/program/PlotLoader.h"
#include "plot/PlotPlugin.h"
#include "record/RecordingRows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace {

qint64 PeakResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

bool MakeRecording(const QString &path, qint64 megabytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    RecordingRows rows;
    QByteArray lines = rows.Header();
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    RecordedReading reading;
    reading.unit = QStringLiteral("V");
    for (qint64 i = 0; file.size() + lines.size() < megabytes << 20; ++i) {
        const double value = 1.2345 * (1 + 0.004 * std::sin(i / 300.0)) + 0.0002 * (i % 7);
        reading.time = start.addMSecs(i * 10);
        reading.seconds = i * 0.01;
        reading.value = value;
        reading.reading = QString::number(value, 'f', 4) + QStringLiteral(" V");
        reading.listLine = QString::number(value, 'f', 4) + QLatin1Char('\t') + QString::number(i);
        lines += rows.Row(reading);
        if (lines.size() > 8 << 20) {
            if (file.write(lines) != lines.size())
                return false;
            lines.clear();
        }
    }
    return file.write(lines) == lines.size();
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 3 && arguments.first() == QLatin1String("--make")) {
        if (!MakeRecording(arguments.at(1), arguments.at(2).toLongLong())) {
            out << "cannot write " << arguments.at(1) << "\n";
            return 1;
        }
        arguments = {arguments.at(1)};
    }
    if (arguments.size() != 1) {
        out << "usage: bench-open-recording [--make] FILE [MEGABYTES]\n";
        return 2;
    }
    const QString path = arguments.first();
    const qint64 size = QFile(path).size();

    QString error;
    PlotPlugin *plugin = LoadPlotPlugin(PlotLibraryPath(app.applicationDirPath()), &error);
    if (!plugin) {
        out << error << "\n";
        return 1;
    }
    ScriptedPrompts prompts;
    prompts.openPaths = {path};
    QWidget owner;
    QElapsedTimer clock;
    clock.start();
    plugin->OpenRecording(prompts, &owner);
    QObject *follower = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!follower)
            follower = window->findChild<QObject *>(QStringLiteral("RecordingFollower"));
    }
    if (!follower) {
        out << "the recording did not open: " << prompts.Messages().join(QLatin1Char(' ')) << "\n";
        return 1;
    }

    // A tick every 10 ms: the longest gap between two is the event loop's longest pause.
    qint64 last = clock.elapsed();
    qint64 longest = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    ticks.start(10);
    QEventLoop loop;
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (follower->property("bytesRead").toLongLong() >= size)
            loop.quit();
    });
    done.start(50);
    loop.exec();
    const double seconds = clock.elapsed() / 1000.0;

    out << "loaded " << size / (1 << 20) << " MB in " << QString::number(seconds, 'f', 1) << " s\n";
    out << "longest event loop pause: " << longest << " ms\n";
    out << "peak resident memory: " << PeakResidentBytes() / (1 << 20) << " MB\n";
    return 0;
}
