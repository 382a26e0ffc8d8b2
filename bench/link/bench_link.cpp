// Measures the link against the simulated instrument at the real 4800-baud pace: how close a
// reading transaction, with every check on its reply, comes to the time its bytes need on the
// wire, and how much CPU a
// reply time-out burns while it waits; and how long the connection doctor takes to name the
// holder of a busy port, which means looking through every process's descriptors.
#include "Kv5270Simulator.h"
#include "Silent.h"
#include "link/ConnectionDoctor.h"
#include "link/Protocol.h"
#include "link/RS232.h"

#include <QCoreApplication>
#include <QDir>
#include <QList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Transactions = 50;

double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    Kv5270Simulator simulator; // 4800-baud pacing is its default
    if (!simulator.Start()) {
        std::fprintf(stderr, "bench-link: %s\n", qPrintable(simulator.ErrorString()));
        return 1;
    }
    RS232 serial;
    if (serial.OpenComPort(simulator.TerminalPath() + QLatin1Char(':')) != 0) {
        std::fprintf(stderr, "bench-link: cannot open %s\n", qPrintable(simulator.TerminalPath()));
        return 1;
    }
    std::printf("simulator on %s, 4800 baud pacing\n", qPrintable(simulator.TerminalPath()));
    // No status area and nobody to answer: the transactions alone.
    Silent silent;
    DdeState dde;
    Protocol protocol(serial, silent, silent, dde);

    const QString command = QStringLiteral("S?");
    QList<double> ratios;
    for (int i = 0; i < Transactions; ++i) {
        QString reply;
        const auto start = Clock::now();
        const qint16 result = protocol.QueryMeasure(reply);
        const auto end = Clock::now();
        if (result != 1) {
            std::fprintf(stderr, "bench-link: transaction %d failed\n", i + 1);
            return 1;
        }
        // Command and CR out, reply and DC1 back, 10 bits a byte.
        const qsizetype bytes = command.size() + 1 + reply.size() + 1;
        const auto wire = bytes * Kv5270Simulator::ByteTime;
        ratios << std::chrono::duration<double>(end - start).count() /
                      std::chrono::duration<double>(wire).count();
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = (ratios.at(Transactions / 2 - 1) + ratios.at(Transactions / 2)) / 2;
    std::printf("%d \"S?\" transactions: ratio min %.4f, max %.4f\n", Transactions, ratios.first(),
                ratios.last());

    // As at the exit, the keys are given back without reading the reply, which here ends
    // halfway: the close waits for it, then gives up.
    simulator.QueueRawReplies({QByteArray("O")});
    serial.SendLine(QStringLiteral("L1"));
    const auto closeStart = Clock::now();
    serial.CloseComPort();
    const double closeWait = std::chrono::duration<double>(Clock::now() - closeStart).count();
    if (serial.OpenComPort(simulator.TerminalPath() + QLatin1Char(':')) != 0) {
        std::fprintf(stderr, "bench-link: cannot open %s again\n",
                     qPrintable(simulator.TerminalPath()));
        return 1;
    }

    simulator.SetReplying(false);
    qint16 complete = 0;
    QString reply;
    serial.SendLine(command);
    const double cpuBefore = ProcessCpuMs();
    const auto waitStart = Clock::now();
    const quint32 word = serial.ReadReply(reply, complete);
    const double cpu = ProcessCpuMs() - cpuBefore;
    const double waited = std::chrono::duration<double>(Clock::now() - waitStart).count();
    if (word != 0 || complete != 0) {
        std::fprintf(stderr, "bench-link: the silent read did not time out\n");
        return 1;
    }
    std::printf("time-out after %.3f s\n", waited);
    std::printf("transaction/wire: %.4f\n", median);
    std::printf("cpu ms per 5 s time-out: %.3f\n", cpu);
    std::printf("close after a half-answered \"L1\": %.3f s\n", closeWait);

    // The port is held here: the doctor must look through every process to say by whom.
    const ConnectionDoctor doctor(nullptr);
    QList<double> examineMs;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        const Diagnosis diagnosis = doctor.Examine(simulator.TerminalPath() + QLatin1Char(':'));
        examineMs << std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (diagnosis.statusLine != QLatin1String("In use by this program")) {
            std::fprintf(stderr, "bench-link: the doctor said \"%s\"\n",
                         qPrintable(diagnosis.statusLine));
            return 1;
        }
    }
    std::sort(examineMs.begin(), examineMs.end());
    const qsizetype processes =
        QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs).size();
    std::printf("doctor on a held port, %lld processes: median %.1f ms, max %.1f ms\n",
                static_cast<long long>(processes), examineMs.at(2), examineMs.last());
    return 0;
}
