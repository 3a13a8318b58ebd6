#pragma once

// Memory of a program together with the engine processes it started: the
// proportional set size (shared pages split between their users) summed over
// the process and its descendants, in KiB. Linux only, as the benchmarks.

#include <QDir>
#include <QFile>
#include <QMap>

#include <unistd.h>

inline long treeProportionalKiB()
{
    QMap<long, long> parent;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const long pid = entry.toLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1)
            parent[pid] = rest[1].toLong();
    }
    const auto descends = [&parent](long pid) {
        for (int depth = 0; pid > 1 && depth < 64; ++depth) {
            if (pid == long(::getpid()))
                return true;
            pid = parent.value(pid, 0);
        }
        return false;
    };
    long total = 0;
    for (auto it = parent.cbegin(); it != parent.cend(); ++it) {
        if (!descends(it.key()))
            continue;
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(it.key()));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& l : rollup.readAll().split('\n')) {
            if (l.startsWith("Pss:"))
                total += l.mid(4).trimmed().split(' ').value(0).toLong();
        }
    }
    return total;
}
