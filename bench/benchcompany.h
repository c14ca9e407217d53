#pragma once

// The benchmarks' company database: the file named on the command line, or a
// new one in a temporary folder filled with demonstration data of the given size.

#include "data/schema.h"
#include "fb/connection.h"
#include "tools/datafolder/datafolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

inline QString benchCompany(const QTemporaryDir &dir, const datafolder::DemoSize &size)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QString path = QCoreApplication::arguments().value(1);
    if (!path.isEmpty())
        return path;
    fb::Connection::configureLockDirectory(dir.path());
    path = dir.filePath("BENCH.FDB");
    data::createCompanyDatabase(path);
    QElapsedTimer t;
    t.start();
    datafolder::fillDemo(path, size);
    std::printf("filled %s (%d people, %d photos, %d vehicles, %d job cards) in %.1f s\n",
                qPrintable(path), size.people, size.photos, size.vehicles, size.jobCards,
                t.elapsed() / 1000.0);
    return path;
}
