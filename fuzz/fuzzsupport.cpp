// The libFuzzer entry points shared by every target.
//
// TARV_FUZZ_WRITE_SEEDS=DIR  write the target's seeds into DIR and exit
// TARV_FUZZ_SLOWEST=FILE     keep the slowest input of the run in FILE
//
// At exit the run prints "tarv-fuzz: slowest input N us (M bytes)". The
// first input is not counted: it pays for the one-time set-up of the
// libraries, not for its bytes.
#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{
long long slowestNs = -1;
QByteArray slowestInput;
bool firstInput = true;

void reportSlowest()
{
    if (slowestNs < 0)
        return;
    std::fprintf(stderr, "tarv-fuzz: slowest input %.1f us (%lld bytes)\n", double(slowestNs) / 1000.0,
                 static_cast<long long>(slowestInput.size()));
    const QByteArray path = qgetenv("TARV_FUZZ_SLOWEST");
    if (path.isEmpty())
        return;
    QFile file(QString::fromLocal8Bit(path));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(slowestInput);
}

void writeSeeds(const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "tarv-fuzz: cannot make %s\n", qPrintable(folder));
        std::exit(1);
    }
    const QList<QByteArray> seeds = tarvFuzzSeeds();
    for (qsizetype i = 0; i < seeds.size(); ++i) {
        QFile file(QDir(folder).filePath(QStringLiteral("seed-%1").arg(i, 3, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(seeds.at(i)) != seeds.at(i).size()) {
            std::fprintf(stderr, "tarv-fuzz: cannot write %s\n", qPrintable(file.fileName()));
            std::exit(1);
        }
    }
    // Every seed must pass the target's own checks.
    for (const QByteArray &seed : seeds)
        tarvFuzzOne(reinterpret_cast<const std::uint8_t *>(seed.constData()), std::size_t(seed.size()));
    std::fprintf(stderr, "tarv-fuzz: %lld seeds in %s\n", static_cast<long long>(seeds.size()), qPrintable(folder));
}
} // namespace

void fuzzCheck(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "tarv-fuzz: broken promise: %s\n", what);
    std::abort();
}

QString fuzzFile(const std::uint8_t *data, std::size_t size, const QString &name)
{
    static QTemporaryDir dir;
    fuzzCheck(dir.isValid(), "the run has a work folder");
    // Whatever the last input's checks left there (a file grown by a writer,
    // a temporary file) goes first.
    QDir folder(dir.path());
    for (const QString &entry : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        fuzzCheck(QFile::remove(folder.filePath(entry)), "the work folder can be emptied");
    const QString path = folder.filePath(name);
    QFile file(path);
    fuzzCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the work file can be written");
    fuzzCheck(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size),
              "the input is written whole");
    file.close();
    return path;
}

QByteArray fuzzFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const QByteArray seeds = qgetenv("TARV_FUZZ_WRITE_SEEDS");
    if (!seeds.isEmpty()) {
        writeSeeds(QString::fromLocal8Bit(seeds));
        std::exit(0);
    }
    std::atexit(reportSlowest);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto start = std::chrono::steady_clock::now();
    tarvFuzzOne(data, size);
    const long long ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    if (firstInput) {
        firstInput = false;
    } else if (ns > slowestNs) {
        slowestNs = ns;
        slowestInput = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    return 0;
}
