// Times reading a profile file of many entries the way the chooser and
// quendra-batch read it (ProfileChoiceList::load), and prints the wall and
// CPU time per size.
//
//   bench_profileload            100,000 and 1,000,000 profiles
//   bench_profileload COUNT      one file of COUNT profiles

#include "profiles/ProfileChoiceList.h"
#include "profiles/ProfileKey.h"

#include "BenchMeasure.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Profiles of all four kinds, every one with a scrambled password as the
// profile editor writes it.
bool writeProfiles(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray password = EncodeProfilePassword(QStringLiteral("geheim")).toLatin1();
    static const char *const suffixes[] = {"", ".ora", ".ms", ".my"};
    file.write("[Datenbanken]\r\n");
    QByteArray block;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        const char *suffix = suffixes[i % 4];
        block += "Filiale " + n + suffix + '=';
        if (i % 4 == 0 || i % 4 == 1)
            block += "server" + n + ":/daten/lager" + n + ".fdb;anwender;" + password + "\r\n";
        else
            block += "server" + n + ";lager" + n + ";anwender;" + password + "\r\n";
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    return file.error() == QFileDevice::NoError;
}

void measure(const QString &folder, int count)
{
    const QString path = folder + QStringLiteral("/profile%1.ini").arg(count);
    if (!writeProfiles(path, count)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    ProfileChoiceList profiles;
    QElapsedTimer timer;
    const double cpuBefore = BenchMeasure::threadCpuMs();
    timer.start();
    profiles.load(path, ProfileChoiceList::MissingSection::Leave);
    const qint64 wallMs = timer.elapsed();
    const double cpuMs = BenchMeasure::threadCpuMs() - cpuBefore;
    std::printf("profiles=%d file_mb=%.1f load_wall_ms=%lld load_cpu_ms=%.0f rows=%zu peak_rss_mb=%ld\n", count,
                double(QFile(path).size()) / (1 << 20), wallMs, cpuMs, profiles.rows().size(),
                BenchMeasure::statusKb("VmHWM:") / 1024);
    QFile::remove(path);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    if (argc > 1) {
        measure(folder.path(), std::atoi(argv[1]));
        return 0;
    }
    for (const int count : {100000, 1000000})
        measure(folder.path(), count);
    return 0;
}
