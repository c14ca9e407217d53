// The compound file around the workbook: header, FAT, DIFAT for files past
// 109 FAT sectors, the mini stream for small workbooks, directory entries.
// The file is taken apart here by following the sector chains by hand, and
// read back by the reader; damaged containers are refused with a reason,
// within bounded memory and time.

#include "compoundfile.h"

#include <QBuffer>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include <functional>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sector ids at or above kEnd are markers, not sector numbers: kFree for an unused slot, kEnd to
// close a chain, kFatMark for a sector holding FAT entries, and kDifatMark for a sector holding
// DIFAT entries.
constexpr quint32 kFree = 0xFFFFFFFFu;
constexpr quint32 kEnd = 0xFFFFFFFEu;
constexpr quint32 kFatMark = 0xFFFFFFFDu;
constexpr quint32 kDifatMark = 0xFFFFFFFCu;

// Reads little-endian values, the byte order used by every field of the container.
quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// A xorshift generator with a fixed seed, so every run writes the same bytes, and the data has no
// long runs that could hide a misplaced sector.
QByteArray payload(qsizetype size)
{
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x);
    }
    return b;
}

// Refuses every write after `limit` bytes, like a full disk.
class FullDevice : public QIODevice
{
public:
    explicit FullDevice(qint64 limit) : m_left(limit) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Refuses a whole chunk that does not fit, and never writes part of it; the first refused
    // chunk makes QIODevice::write report failure.
    qint64 writeData(const char *, qint64 len) override
    {
        if (len > m_left)
            return -1;
        m_left -= len;
        return len;
    }

private:
    qint64 m_left;
};

QByteArray singleStream(const QByteArray &data, const QString &name = QStringLiteral("Workbook"))
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    xls::cfb::writeSingleStream(buffer, name, data);
    return buffer.data();
}

// Also accepts a stream named "Book"; the tests here only write "Workbook".
xls::cfb::StreamRead readBack(const QByteArray &file)
{
    QBuffer in;
    in.setData(file);
    in.open(QIODevice::ReadOnly);
    return xls::cfb::readStream(in, {QStringLiteral("Workbook"), QStringLiteral("Book")});
}

void set32(QByteArray &f, qsizetype at, quint32 v)
{
    qToLittleEndian(v, f.data() + at);
}

// The 512-byte header comes first, so sector 0 starts at byte 512 and sector 5 at byte 3072.
qsizetype sectorPos(quint32 id)
{
    return qsizetype(id + 1) * 512;
}

// Where the FAT entry of sector `id` lies (FAT sectors listed in the header).
qsizetype fatEntry(const QByteArray &f, quint32 id)
{
    // Each FAT sector holds 128 four-byte entries. For id 200, 200 / 128 = 1 selects the second
    // header slot at 0x50, and (200 % 128) * 4 = 288 is the offset within that FAT sector. Only
    // the 109 header slots are consulted, so ids past the first 109 FAT sectors are out of reach.
    return sectorPos(u32(f, 0x4C + (id / 128) * 4)) + (id % 128) * 4;
}

qsizetype streamEntry(const QByteArray &f)
{
    // 0x30 holds the first directory sector. Directory entries are 128 bytes, and entry 1, just
    // after the root, is the stream.
    return sectorPos(u32(f, 0x30)) + 128;
}

// Runs `f` in a child process that may use 512 MB more memory than this one
// and 20 seconds; returns what `f` returned, or how the child died.
QString bounded(const std::function<QString()> &f)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return QStringLiteral("pipe failed");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // The first field of statm is the current address-space size in pages. If it cannot be
        // read the limit falls to 512 MB, which can be below what the forked copy already uses.
        long pages = 0;
        if (FILE *statm = fopen("/proc/self/statm", "r")) {
            if (fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            fclose(statm);
        }
        // The limit is relative because the child inherits this process's whole address space;
        // only growth past 512 MB makes allocations fail.
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(512) << 20);
        const rlimit r{limit, limit};
        setrlimit(RLIMIT_AS, &r);
        // A looping reader is killed by SIGALRM after 20 seconds instead of hanging the test run.
        alarm(20);
        const QByteArray out = f().toUtf8();
        // _exit skips the static destructors and stdio flushing of the forked copy. A short write
        // gives exit code 1, but the parent never checks the exit code.
        _exit(::write(fds[1], out.constData(), size_t(out.size())) == out.size() ? 0 : 1);
    }
    ::close(fds[1]);
    // The write end was closed just above, so read returns 0 once the child exits; if this process
    // still held it, the loop would block forever.
    QByteArray out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only a death by signal is reported. A normal exit returns whatever text arrived, which may
    // be empty.
    if (WIFSIGNALED(status))
        return QStringLiteral("the reader died of signal %1").arg(WTERMSIG(status));
    return QString::fromUtf8(out);
}

} // namespace

// layout_data and faults_data each supply the rows that QTest feeds to the slot of the same name.
class TestXlsContainer : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void writeFailure();
    void faults_data();
    void faults();
};

void TestXlsContainer::layout_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<int>("fatSectors");
    QTest::addColumn<int>("difatSectors");
    QTest::addColumn<bool>("mini");
    QTest::newRow("tiny") << qsizetype(1) << 1 << 0 << true;
    // 4096 at header offset 0x38 is the cutoff: streams strictly below it go into the mini stream.
    QTest::newRow("just under the mini limit") << qsizetype(4095) << 1 << 0 << true;
    QTest::newRow("mini limit") << qsizetype(4096) << 1 << 0 << false;
    // 100003 bytes take 196 sectors, plus the directory gives 197. That is more than one FAT
    // sector's 128 entries, so two are needed.
    QTest::newRow("odd size") << qsizetype(100003) << 2 << 0 << false;
    // 13842 stream sectors + directory + 109 FAT sectors = 109 * 128 sectors.
    QTest::newRow("109 FAT sectors, all in the header")
        << qsizetype(13842) * 512 << 109 << 0 << false;
    // One more byte adds a stream sector. 13953 sectors then overflow 109 * 128 = 13952, and the
    // 110th FAT sector has to be listed in a DIFAT sector.
    QTest::newRow("110 FAT sectors, first DIFAT sector")
        << qsizetype(13842) * 512 + 1 << 110 << 1 << false;
    // 30000 + 1 + 237 + 2 = 30240 sectors fit in 237 * 128 = 30336 entries but not in 236 * 128.
    // The header's 109 slots plus one DIFAT sector's 127 list only 236 FAT sectors, so a second
    // DIFAT sector is needed.
    QTest::newRow("two DIFAT sectors") << qsizetype(30000) * 512 << 237 << 2 << false;
}

void TestXlsContainer::layout()
{
    QFETCH(qsizetype, size);
    QFETCH(int, fatSectors);
    QFETCH(int, difatSectors);
    QFETCH(bool, mini);

    const QByteArray data = payload(size);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(xls::cfb::writeSingleStream(buffer, QStringLiteral("Workbook"), data));
    const QByteArray f = buffer.data();

    // Header
    QCOMPARE(f.left(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));
    QCOMPARE(f.mid(8, 16), QByteArray(16, '\0'));
    // Expected header values: minor version 0x3E, major version 3, byte order mark 0xFFFE, sector
    // shift 9 for 512-byte sectors, and mini sector shift 6 for 64-byte mini sectors.
    QCOMPARE(u16(f, 0x18), quint16(0x003E));
    QCOMPARE(u16(f, 0x1A), quint16(3));
    QCOMPARE(u16(f, 0x1C), quint16(0xFFFE));
    QCOMPARE(u16(f, 0x1E), quint16(9));
    QCOMPARE(u16(f, 0x20), quint16(6));
    QCOMPARE(u32(f, 0x28), 0u);
    QCOMPARE(int(u32(f, 0x2C)), fatSectors);
    QCOMPARE(u32(f, 0x38), 4096u);
    QCOMPARE(int(u32(f, 0x48)), difatSectors);
    QCOMPARE(f.size() % 512, 0);
    // Sector count excluding the header, which carries no FAT entry.
    const quint32 sectors = quint32(f.size() / 512 - 1);
    auto sector = [&](quint32 id) { return f.mid(qsizetype(id + 1) * 512, 512); };

    // FAT sector list: 109 in the header, then the DIFAT chain.
    QList<quint32> fatIds;
    for (int i = 0; i < 109; ++i)
        fatIds.append(u32(f, 0x4C + i * 4));
    QList<quint32> difatIds;
    quint32 difat = u32(f, 0x44);
    if (difatSectors == 0)
        QCOMPARE(difat, kEnd);
    while (difat != kEnd) {
        QVERIFY(difat < sectors);
        QVERIFY(difatIds.size() < difatSectors);
        difatIds.append(difat);
        const QByteArray s = sector(difat);
        // A DIFAT sector lists 127 FAT sectors; its last four bytes link to the next DIFAT sector.
        for (int k = 0; k < 127; ++k)
            fatIds.append(u32(s, k * 4));
        difat = u32(s, 127 * 4);
    }
    QCOMPARE(difatIds.size(), difatSectors);
    for (qsizetype i = fatSectors; i < fatIds.size(); ++i)
        QCOMPARE(fatIds[i], kFree); // unused slots
    fatIds.resize(fatSectors);

    QList<quint32> fat;
    for (quint32 id : fatIds) {
        QVERIFY(id < sectors);
        const QByteArray s = sector(id);
        for (int k = 0; k < 128; ++k)
            fat.append(u32(s, k * 4));
    }
    QVERIFY(fat.size() >= qsizetype(sectors));
    QCOMPARE(fat.size() / 128, qsizetype(fatSectors)); // no FAT sector more than needed
    // The FAT may cover fewer than 128 entries past the end of the file, which is what "no more
    // FAT sectors than needed" means.
    QVERIFY(fat.size() - qsizetype(sectors) < 128);
    for (quint32 id : fatIds)
        QCOMPARE(fat[id], kFatMark);
    for (quint32 id : difatIds)
        QCOMPARE(fat[id], kDifatMark);
    for (qsizetype i = sectors; i < fat.size(); ++i)
        QCOMPARE(fat[i], kFree); // entries past the end of the file

    QSet<quint32> used;
    // A shared seen set makes a sector used by two chains fail like a loop. The mini chain passes
    // nullptr because mini sector ids are a separate numbering.
    auto follow = [&](const QList<quint32> &table, quint32 start, QSet<quint32> *seen) {
        QList<quint32> ids;
        for (quint32 id = start; id != kEnd;) {
            if (id >= quint32(table.size()) || (seen && seen->contains(id)))
                return QList<quint32>{kFree}; // broken or looping chain
            if (seen)
                seen->insert(id);
            ids.append(id);
            id = table[id];
        }
        return ids;
    };

    // Directory: root, the stream, two unused entries.
    const QList<quint32> dirChain = follow(fat, u32(f, 0x30), &used);
    QCOMPARE(dirChain.size(), 1);
    const QByteArray dir = sector(dirChain.first());
    const QByteArray root = dir.mid(0, 128);
    const QByteArray entry = dir.mid(128, 128);
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(root.constData()), 10),
             QStringLiteral("Root Entry"));
    // Name lengths count the terminating zero in UTF-16: "Root Entry" is 11 code units, so 22
    // bytes, and "Workbook" is 9, so 18. Type 5 marks the root and type 2 a stream.
    QCOMPARE(u16(root, 0x40), quint16(22));
    QCOMPARE(quint8(root[0x42]), quint8(5));
    QCOMPARE(u32(root, 0x4C), 1u); // child: the stream
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(entry.constData()), 8),
             QStringLiteral("Workbook"));
    QCOMPARE(u16(entry, 0x40), quint16(18));
    QCOMPARE(quint8(entry[0x42]), quint8(2));
    // The stream has no left or right sibling and no child. 0x78 and 0x7C are the low and high
    // halves of its size.
    QCOMPARE(u32(entry, 0x44), kFree);
    QCOMPARE(u32(entry, 0x48), kFree);
    QCOMPARE(u32(entry, 0x4C), kFree);
    QCOMPARE(qsizetype(u32(entry, 0x78)), size);
    QCOMPARE(u32(entry, 0x7C), 0u);
    for (int e = 2; e < 4; ++e) {
        QByteArray unused = dir.mid(e * 128, 128);
        QCOMPARE(u32(unused, 0x44), kFree);
        QCOMPARE(u32(unused, 0x48), kFree);
        QCOMPARE(u32(unused, 0x4C), kFree);
        // Apart from the three sibling and child links, an unused entry must be all zero.
        unused.replace(0x44, 12, QByteArray(12, '\0'));
        QCOMPARE(unused, QByteArray(128, '\0'));
    }

    // The stream itself, through whichever chain holds it.
    QByteArray back;
    if (mini) {
        // The mini FAT is a single sector. 128 entries of 64 bytes cover 8192 bytes, which is
        // enough for any stream under the 4096 cutoff.
        QCOMPARE(u32(f, 0x40), 1u);
        const QList<quint32> miniFatChain = follow(fat, u32(f, 0x3C), &used);
        QCOMPARE(miniFatChain.size(), 1);
        const QByteArray mfs = sector(miniFatChain.first());
        QList<quint32> miniFat;
        for (int k = 0; k < 128; ++k)
            miniFat.append(u32(mfs, k * 4));
        QByteArray container;
        // The root entry's chain is the container of the mini stream, and mini sector n sits at
        // byte n * 64 of it.
        for (quint32 id : follow(fat, u32(root, 0x74), &used))
            container += sector(id);
        // The container is rounded up to whole mini sectors: 4095 bytes give 64 mini sectors, 4096
        // bytes.
        QCOMPARE(qsizetype(u32(root, 0x78)), (size + 63) / 64 * 64);
        const QList<quint32> chain = follow(miniFat, u32(entry, 0x74), nullptr);
        QCOMPARE(chain.size(), (size + 63) / 64);
        for (quint32 id : chain)
            back += container.mid(qsizetype(id) * 64, 64);
        for (qsizetype k = chain.size(); k < 128; ++k)
            QCOMPARE(miniFat[k], kFree);
    } else {
        QCOMPARE(u32(f, 0x3C), kEnd);
        QCOMPARE(u32(f, 0x40), 0u);
        QCOMPARE(u32(root, 0x74), kEnd);
        QCOMPARE(u32(root, 0x78), 0u);
        const QList<quint32> chain = follow(fat, u32(entry, 0x74), &used);
        QCOMPARE(chain.size(), (size + 511) / 512);
        for (quint32 id : chain)
            back += sector(id);
    }
    // The last sector or mini sector is padded, so only the first `size` bytes are compared.
    back.truncate(size);
    QVERIFY(back == data);

    // Every sector is accounted for exactly once.
    for (quint32 id : fatIds)
        QVERIFY(!used.contains(id));
    // used holds the directory, mini FAT, container or stream chains. Together with the FAT and
    // DIFAT sectors they must number exactly the sectors in the file, so no sector is orphaned or
    // shared.
    QCOMPARE(qsizetype(used.size() + fatIds.size() + difatIds.size()), qsizetype(sectors));

    // And the reader finds the stream again.
    const xls::cfb::StreamRead read = readBack(f);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.name, QStringLiteral("Workbook"));
    QVERIFY(read.data == data);
}

// A device that stops taking bytes makes the write fail instead of leaving
// a short file reported as written.
void TestXlsContainer::writeFailure()
{
    const QByteArray data = payload(100000);
    // These limits fail during the header, partway through the FAT and stream, and just short of
    // the 101888-byte file; 1 MB holds the whole file.
    for (qint64 limit : {qint64(0), qint64(600), qint64(50000), qint64(100600)}) {
        FullDevice device(limit);
        QVERIFY(!xls::cfb::writeSingleStream(device, QStringLiteral("Workbook"), data));
    }
    FullDevice roomy(1 << 20);
    QVERIFY(xls::cfb::writeSingleStream(roomy, QStringLiteral("Workbook"), data));
}

void TestXlsContainer::faults_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("says");

    // 48 * 1024 / 512 = 96 stream sectors. The rows below take them to be sectors 0 to 95.
    const QByteArray large = singleStream(payload(48 * 1024)); // 96 stream sectors
    const QByteArray small = singleStream(payload(1000));      // 16 mini sectors
    auto changed = [](QByteArray f, const std::function<void(QByteArray &)> &change) {
        change(f);
        return f;
    };
    // Shared by every row that makes a chain loop back on itself, so those rows are checked
    // against the same wording.
    const QString loop = QStringLiteral("zinciri kendi üzerine dönüyor");

    // The stream claims 4 GB and its last sector leads back to the first:
    // following the claim would go round the file forever.
    QTest::newRow("stream chain back to its start") << changed(large, [](QByteArray &f) {
        // A size of 0xFFFFFFFF and a FAT link from sector 95 back to 0 make a chain that never
        // ends within the claimed length.
        set32(f, streamEntry(f) + 0x78, 0xFFFFFFFF);
        set32(f, fatEntry(f, 95), 0);
    }) << "\"Workbook\" akışı " + loop;
    QTest::newRow("stream longer than its chain")
        << changed(large, [](QByteArray &f) { set32(f, streamEntry(f) + 0x78, 0xFFFFFFFF); })
        << "dosyada olduğundan uzun";
    QTest::newRow("chain out of the file")
        << changed(large, [](QByteArray &f) { set32(f, fatEntry(f, 10), 0x00FFFFFF); })
        << "zinciri dosyanın dışını gösteriyor";
    QTest::newRow("directory chain to itself")
        << changed(large, [](QByteArray &f) { set32(f, fatEntry(f, u32(f, 0x30)), u32(f, 0x30)); })
        << "dizin " + loop;
    // More FAT sectors than the header holds, the DIFAT chain pointing at
    // its own sector.
    QTest::newRow("DIFAT chain to itself") << changed(singleStream(payload(130 * 1024)),
                                                      [](QByteArray &f) {
                                                          // 130 KB take 260 stream sectors, and 250 FAT
                                                          // sectors exceed the header's 109, so the reader
                                                          // must walk the DIFAT. Sector 3's link slot points
                                                          // back at sector 3.
                                                          set32(f, 0x2C, 250);
                                                          set32(f, 0x44, 3);
                                                          set32(f, sectorPos(3) + 127 * 4, 3);
                                                      })
                                           << "DIFAT " + loop;
    QTest::newRow("FAT sector listed twice") << changed(large, [](QByteArray &f) {
        set32(f, 0x2C, 2);
        // The second header slot repeats the first, so a single sector is counted as two FAT
        // sectors.
        set32(f, 0x4C + 4, u32(f, 0x4C));
    }) << "sektör tablosunun (FAT) yeri geçersiz";
    QTest::newRow("more FAT sectors than the file has")
        << changed(large, [](QByteArray &f) { set32(f, 0x2C, 0xFFFFFFFF); })
        << "tablo sektörü diyor";
    QTest::newRow("mini stream chain to its start") << changed(small, [](QByteArray &f) {
        // 4095 stays below the cutoff, so the stream is still read from the mini stream. Linking
        // mini sector 15, the last of the 16 in use, back to 0 closes a loop.
        set32(f, streamEntry(f) + 0x78, 4095);
        set32(f, sectorPos(u32(f, 0x3C)) + 15 * 4, 0);
    }) << "\"Workbook\" akışı " + loop;
    QTest::newRow("mini stream beyond the root's stream") << changed(small, [](QByteArray &f) {
        set32(f, streamEntry(f) + 0x78, 4000);
        // 4000 bytes need 63 mini sectors, ids 0 to 62, but the root's container holds only the 16
        // mini sectors that 1000 bytes filled.
        for (quint32 i = 15; i < 62; ++i)
            set32(f, sectorPos(u32(f, 0x3C)) + i * 4, i + 1);
        set32(f, sectorPos(u32(f, 0x3C)) + 62 * 4, 0xFFFFFFFE);
    }) << "küçük akışın dışında";
    QTest::newRow("mini stream container chain to itself") << changed(small, [](QByteArray &f) {
        // The root is entry 0 of the directory sector, so 0x74 there is the first sector of the
        // mini stream container.
        const quint32 first = u32(f, sectorPos(u32(f, 0x30)) + 0x74);
        set32(f, fatEntry(f, first), first);
    }) << "küçük akış " + loop;
    // 0x1E is the sector shift, changed from 9 to 10; 0x20 below is the mini sector shift, changed
    // from 6 to 7.
    QTest::newRow("sector size") << changed(large, [](QByteArray &f) { f[0x1E] = 10; })
                                 << "sektör boyu geçersiz";
    QTest::newRow("mini sector size")
        << changed(small, [](QByteArray &f) { f[0x20] = 7; }) << "küçük sektör boyu geçersiz";
    QTest::newRow("mini stream cutoff")
        << changed(small, [](QByteArray &f) { set32(f, 0x38, 0); }) << "küçük akış sınırı";
    // Byte 0x42 of the first entry is its type, and 0 there leaves no root.
    QTest::newRow("no root entry")
        << changed(small, [](QByteArray &f) { f[sectorPos(u32(f, 0x30)) + 0x42] = 0; })
        << "kök girdisi yok";
    QTest::newRow("cut in half") << large.left(large.size() / 2) << "yarıda kesilmiş";
    // 300 bytes end before the 512-byte header does.
    QTest::newRow("cut inside the header") << large.left(300) << "başlığı bile eksik";
}

// A damaged container is refused with what is wrong with it, and reading it
// takes neither memory beyond the file's size nor time.
void TestXlsContainer::faults()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, says);
    const QString error = bounded([&] {
        const xls::cfb::StreamRead read = readBack(file);
        // A reader that accepts the file returns "read N bytes". That text fails the check and is
        // printed, as is the signal message when the child dies.
        return read.error.isEmpty() ? QStringLiteral("read %1 bytes").arg(read.data.size())
                                    : read.error;
    });
    QVERIFY2(error.contains(says), qPrintable(error));
}

// Runs the slots with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestXlsContainer)
#include "tst_xlscontainer.moc"
