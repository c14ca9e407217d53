// Benchmark: the main window's reminder line on a large company (10,000
// people with their trainings, 10,000 vehicles): the one counting statement,
// prepared and run as the line runs it after every save.
//
// Usage: bench_statusline [company.FDB [runs]]
//   without a file, one is made and filled first.

#include "bench/benchcompany.h"
#include "data/datamodul.h"
#include "ui/lists/remindercounts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    datafolder::DemoSize size;
    size.people = 10000;
    size.vehicles = 10000;
    size.jobCards = 10000;
    const QString path = benchCompany(dir, size);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 21;
    if (argc > 1)
        fb::Connection::configureLockDirectory(dir.path());

    TFrm_DataModule module;
    module.connectCompany(path);
    std::vector<double> ms, cpu;
    reports::ReminderCounts c;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        const std::clock_t c0 = std::clock();
        t.start();
        c = reports::countReminders(module.Database, module.pFIBTransaction1);
        ms.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back((std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC);
    }
    const double first = ms.front();
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%s\n", qPrintable(reports::reminderLine(c)));
    std::printf("reminder counts: first %.1f ms, min %.1f ms, median %.1f ms (%d runs)\n", first,
                ms.front(), ms[ms.size() / 2], runs);
    // The processor time of this process (the embedded engine runs in it):
    // what the count costs when other programs do not share the processor.
    std::printf("processor time:  min %.1f ms, median %.1f ms\n", cpu.front(), cpu[cpu.size() / 2]);
    return 0;
}
