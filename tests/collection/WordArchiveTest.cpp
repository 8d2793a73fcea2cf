// SPDX-License-Identifier: GPL-3.0-or-later
#include "WordArchive.h"

#include "ArchiveFixtures.h"

#include "Error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <limits>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace fixtures;

namespace {

// Fills size bytes from a generator seeded with seed, so the same seed gives the same bytes on
// every run and failures repeat; such data does not shrink when deflated, which is why media built
// from it is expected stored.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator generator(seed);
    // Left uninitialized because the loop below overwrites every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(generator.bounded(256));
    return bytes;
}

// A picture file as the program keeps it: a JPEG header and incompressible data behind it.
QByteArray jpegLike(qsizetype size, quint32 seed)
{
    // The 10-byte header counts toward size: jpegLike(30000, 2) is 10 header bytes plus 29990
    // random ones, so size must be at least 10.
    return QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + randomBytes(size - 10, seed);
}

// One row of listArchive's result; the defaulted comparison lets EXPECT_EQ compare whole vectors
// of entries.
struct ArchivedEntry
{
    QString name;
    zip_uint16_t method;
    bool operator==(const ArchivedEntry&) const = default;
};

// The entries of an archive with their compression methods. Names are read strictly: a name
// that is not flagged as UTF-8 comes back converted from code page 437 and so shows the fault.
std::vector<ArchivedEntry> listArchive(const QString& path)
{
    std::vector<ArchivedEntry> result;
    int code = 0;
    // encodeName turns the path into the local file-name encoding, so archives with Chinese names
    // open too; if opening fails, the empty result makes any comparison with expected entries
    // fail.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!za)
        return result;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_STRICT, &st);
        result.push_back({ QString::fromUtf8(st.name), st.comp_method });
    }
    zip_discard(za);
    // Sorted by name so the comparison does not depend on the order the packer wrote entries in;
    // QString compares UTF-16 code units, so "Photo5.ADO" sorts before a Chinese name, as the
    // expected lists assume.
    std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return result;
}

// Sets the central directory's uncompressed size of the entry name. libzip reads sizes from
// there, so this makes an entry that claims another size than its data has.
void patchDeclaredSize(const QString& path, const QByteArray& name, quint32 size)
{
    QByteArray bytes = readFile(path);
    const QByteArray signature("PK\x01\x02", 4);
    bool found = false;
    // Visits every central directory header signature; a match whose name field differs from name
    // is skipped, so the same four bytes met in file data or in another entry's header are left
    // alone.
    for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
        // Reads the header byte at offset i as unsigned, so bytes above 0x7F do not sign-extend
        // into the shifts below.
        const auto byte = [&](qsizetype i) { return quint32(quint8(bytes[at + i])); };
        // In a ZIP central directory header the name length is the little-endian 16-bit field at
        // offset 28, and the name itself starts at offset 46.
        const qsizetype nameLength = byte(28) | (byte(29) << 8);
        if (bytes.mid(at + 46, nameLength) != name)
            continue;
        // Offset 24 holds the 32-bit uncompressed size, little-endian: 0xC0000000 is written as 00
        // 00 00 C0. The CRC and compressed size stay as they were.
        for (int i = 0; i < 4; ++i)
            bytes[at + 24 + i] = char((size >> (8 * i)) & 0xFF);
        found = true;
    }
    // Fails the test when no header carried the name; ASSERT returns from this helper before the
    // file is rewritten.
    ASSERT_TRUE(found);
    writeFile(path, bytes);
}

// Lowers the largest file size a write may make, so writing past it fails with EFBIG the way a
// full disk fails with ENOSPC. Restores the limit and the signal afterwards.
class FileSizeLimit
{
public:
    // SIGXFSZ is ignored before the limit drops; otherwise a write past the limit would end the
    // test process instead of failing with EFBIG.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered; the hard limit stays, which lets the destructor raise
        // the soft limit back.
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse order: the limit first, so no write can raise SIGXFSZ once
    // the old handler is back.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // The limits in force before construction, restored on destruction.
    rlimit m_old;
    // The SIGXFSZ disposition std::signal returned, put back on destruction.
    void (*m_oldHandler)(int);
};

// A temporary root holding a working folder with a list's files, an output folder for
// unpacking and room for archives; tests compare the whole root before and after.
class WordArchiveTest : public ::testing::Test
{
protected:
    // Every test starts with empty working and output folders; the checks that tree(m_out) is
    // empty rely on this.
    void SetUp() override
    {
        ASSERT_TRUE(m_rootDir.isValid());
        ASSERT_TRUE(QDir().mkpath(m_work));
        ASSERT_TRUE(QDir().mkpath(m_out));
    }

    // Seven files as a list folder holds them: the list file, settings and grid files (text,
    // expected deflated) and three .ADO media files of random data (expected stored).
    void fillWorkFolder()
    {
        // 32 characters repeated 600 times: 19200 bytes that deflate to very little.
        writeFile(m_work + "Tumbalo.lox", QByteArray("QUJDREVGR0hJSktMTU5PUFFSU1RVVldY").repeated(600));
        writeFile(m_work + "Tumbalo.ini", "[Tumbalo]\r\nInterval=2000\r\nFirstWord=apple\r\n");
        writeFile(m_work + "Grid.ini", "[Grid]\r\nColumns=Word,Category,Status\r\n");
        writeFile(m_work + "Grid.Flt", "Word contains a\r\n");
        writeFile(m_work + "Photo2.ADO", jpegLike(30000, 2));
        // The trailer's length is given as 10 because it holds NUL bytes that would otherwise end
        // the literal.
        writeFile(m_work + "Audio2.ADO", randomBytes(20000, 3) + QByteArray("EXT=.wav\0\0", 10));
        writeFile(m_work + "Photo3.ADO", jpegLike(12000, 4));
    }

    // Unpacks zip into a folder expecting a refusal; gives the message.
    QString refusedUnpack(const QString& zip, const ArchiveLimits& limits = ArchiveLimits())
    {
        // Only Error is caught, so any other exception still fails the test; when nothing is
        // refused, the empty string also makes the callers' contains() checks fail.
        try {
            WordArchive::unpackArchive(zip, m_out, limits);
        } catch (const Error& e) {
            return e.text();
        }
        ADD_FAILURE() << "unpacking " << zip.toStdString() << " was not refused";
        return QString();
    }

    // The same for packing: gives the Error's text, and records a failure when packFolder returns
    // normally.
    QString refusedPack(const QString& folder, const QString& zip)
    {
        try {
            WordArchive::packFolder(folder, zip);
        } catch (const Error& e) {
            return e.text();
        }
        ADD_FAILURE() << "packing into " << zip.toStdString() << " was not refused";
        return QString();
    }

    // Declared before the paths below: members initialise in declaration order, and m_root needs
    // m_rootDir's path.
    QTemporaryDir m_rootDir;
    const QString m_root = m_rootDir.path() + "/";
    // Both folders sit under Temp in the root; the archive lies beside Temp, outside the working
    // folder, so packing never sees it.
    const QString m_work = m_root + "Temp/Temp1/";
    const QString m_out = m_root + "Temp/Temp2/";
    const QString m_archive = m_root + "Words.tlo";
};

// A round trip through both calls: pack the working folder, list the archive's entries with their
// methods, then unpack and compare the trees.
TEST_F(WordArchiveTest, RoundTripStoresMediaAndDeflatesTheRest)
{
    fillWorkFolder();
    // Taken before the subfolder and the link are added, so the unpacked tree must hold the seven
    // plain files only.
    const auto expected = tree(m_work);
    // Not part of a list: skipped when packing.
    ASSERT_TRUE(QDir().mkpath(m_work + "Sub"));
    writeFile(m_work + "Sub/Inner.txt", "inner");
    // A symbolic link to a list file is also left out of the archive, as the comparison with
    // expected shows.
    ASSERT_TRUE(QFile::link(m_work + "Tumbalo.ini", m_work + "Link.ini"));

    // Writing reports how far it is, in thousandths, up to the end.
    QList<std::pair<int, int>> reports;
    WordArchive::packFolder(m_work, m_archive, [&reports](int done, int total) {
        reports.append({ done, total });
        // Returning true lets packing go on; each pair is done and total in thousandths.
        return true;
    });
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), std::make_pair(1000, 1000));
    // Pairs compare by done first, so sorted means done never goes back while total stays 1000.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));

    const std::vector<ArchivedEntry> entries {
        { "Audio2.ADO", ZIP_CM_STORE },
        { "Grid.Flt", ZIP_CM_DEFLATE },
        { "Grid.ini", ZIP_CM_DEFLATE },
        { "Photo2.ADO", ZIP_CM_STORE },
        { "Photo3.ADO", ZIP_CM_STORE },
        { "Tumbalo.ini", ZIP_CM_DEFLATE },
        { "Tumbalo.lox", ZIP_CM_DEFLATE },
    };
    EXPECT_EQ(listArchive(m_archive), entries);

    WordArchive::unpackArchive(m_archive, m_out);
    EXPECT_EQ(tree(m_out), expected);
    // Nothing is left beside the archive.
    EXPECT_EQ(QDir(m_root).entryList(QDir::Files), QStringList { "Words.tlo" });
}

TEST_F(WordArchiveTest, ChineseArchiveAndFileNamesTravelAsUtf8)
{
    // Non-ASCII folder, archive and target names check that paths, not only entry names, survive
    // encoding.
    const QString folder = m_root + QString::fromUtf8("词库/");
    const QString zip = m_root + QString::fromUtf8("我的词表.tlo");
    const QString target = m_root + QString::fromUtf8("输出");
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + QString::fromUtf8("苹果.ini"), "Word=苹果");
    writeFile(folder + "Photo5.ADO", jpegLike(500, 5));

    WordArchive::packFolder(folder, zip);
    const std::vector<ArchivedEntry> entries {
        { "Photo5.ADO", ZIP_CM_STORE },
        { QString::fromUtf8("苹果.ini"), ZIP_CM_DEFLATE },
    };
    // Photo5.ADO is stored and the .ini deflated, the same split by extension as in the round
    // trip.
    EXPECT_EQ(listArchive(zip), entries);

    WordArchive::unpackArchive(zip, target);
    EXPECT_EQ(tree(target), tree(folder));
}

TEST_F(WordArchiveTest, NamesWithoutUtf8AreReadAsGb18030)
{
    // The second byte of "運" in this code page is a backslash; decoded first, it is no separator.
    const QString name = QString::fromUtf8("運動.ini");
    // ASSERT stops the test where Qt offers no GB18030 codec.
    QStringEncoder encoder("GB18030");
    ASSERT_TRUE(encoder.isValid());
    const QByteArray raw = encoder.encode(name);
    // Guards the premise: without a backslash byte in the raw name the test would prove nothing.
    ASSERT_TRUE(raw.contains('\\'));
    // The entry's name is the raw GB18030 bytes, not UTF-8; unpacking must still give a file under
    // the Unicode name, so the bytes are decoded as a whole before any separator is looked for.
    makeArchive(m_archive, { { raw, "sport", ZIP_CM_DEFLATE, std::nullopt, false } });

    WordArchive::unpackArchive(m_archive, m_out);

    EXPECT_EQ(readFile(m_out + name), "sport");
}

TEST_F(WordArchiveTest, PackingAgainGivesExactlyTheFolderFiles)
{
    fillWorkFolder();
    WordArchive::packFolder(m_work, m_archive);
    // Two files removed, one changed and one added between packs; packing over the same archive
    // must give exactly the current files, so stale entries such as Photo3.ADO and Grid.Flt must
    // not survive.
    ASSERT_TRUE(QFile::remove(m_work + "Photo3.ADO"));
    ASSERT_TRUE(QFile::remove(m_work + "Grid.Flt"));
    writeFile(m_work + "Tumbalo.ini", "[Tumbalo]\r\nInterval=3000\r\n");
    writeFile(m_work + "Audio7.ADO", randomBytes(100, 7));

    WordArchive::packFolder(m_work, m_archive);

    WordArchive::unpackArchive(m_archive, m_out);
    EXPECT_EQ(tree(m_out), tree(m_work));
}

TEST_F(WordArchiveTest, ArchiveInsideTheFolderIsNotPackedIntoItself)
{
    fillWorkFolder();
    // The archive is written into the very folder it packs.
    const QString inside = m_work + "Words.tlo";
    WordArchive::packFolder(m_work, inside);
    const auto firstEntries = listArchive(inside);
    // Seven entries: the fill's files, without the archive itself.
    ASSERT_EQ(firstEntries.size(), 7u);

    // Now Words.tlo exists in the folder; equal entries afterwards show it is skipped when
    // packing.
    WordArchive::packFolder(m_work, inside);

    EXPECT_EQ(listArchive(inside), firstEntries);
}

TEST_F(WordArchiveTest, ReplacedArchiveKeepsItsPermissions)
{
    fillWorkFolder();
    WordArchive::packFolder(m_work, m_archive);
    // Owner and group may read and write; others get nothing.
    const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(m_archive, shared));

    WordArchive::packFolder(m_work, m_archive);

    // The User flags describe the running user's own access and are masked out; the remaining
    // flags must come through the replacement unchanged.
    EXPECT_EQ(QFile::permissions(m_archive) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), shared);
}

TEST_F(WordArchiveTest, EmptyFolderMakesAnEmptyArchive)
{
    fillWorkFolder();
    // An archive with entries exists first, so the empty pack must replace it rather than keep it
    // or delete it.
    WordArchive::packFolder(m_work, m_archive);
    const QString empty = m_root + "Empty/";
    ASSERT_TRUE(QDir().mkpath(empty));

    // Over an existing archive too: the result is an empty archive, not a missing file.
    WordArchive::packFolder(empty, m_archive);

    ASSERT_TRUE(QFileInfo::exists(m_archive));
    EXPECT_TRUE(listArchive(m_archive).empty());
    WordArchive::unpackArchive(m_archive, m_out);
    EXPECT_TRUE(tree(m_out).isEmpty());
}

TEST_F(WordArchiveTest, UnpackMakesAMissingFolder)
{
    fillWorkFolder();
    WordArchive::packFolder(m_work, m_archive);
    // Two levels that do not exist yet.
    const QString missing = m_root + "New/Deeper/";

    WordArchive::unpackArchive(m_archive, missing);

    EXPECT_EQ(tree(missing), tree(m_work));
}

TEST_F(WordArchiveTest, UnsafeEntriesAreRefusedBeforeAnythingIsWritten)
{
    // One hostile entry with the exact complaint its refusal must contain.
    struct Case
    {
        const char* title;
        FixtureEntry entry;
        QString complaint;
    };
    // Names that are not one plain file name (parent steps, absolute or drive paths, backslashes,
    // folders, dot names, control characters) and entries whose stored mode marks a link, a folder
    // or a device.
    const std::vector<Case> cases {
        { "parent", { "../x", "evil" }, "entry \"../x\" is not a plain file name" },
        { "absolute", { "/abs/x", "evil" }, "entry \"/abs/x\" is not a plain file name" },
        { "backslashes", { "a\\..\\b", "evil" }, "entry \"a\\..\\b\" is not a plain file name" },
        { "drive and backslash", { "C:\\x", "evil" }, "entry \"C:\\x\" is not a plain file name" },
        { "drive-relative", { "C:x", "evil" }, "entry \"C:x\" is not a plain file name" },
        { "empty", { "", "evil" }, "entry \"\" is not a plain file name" },
        { "subfolder", { "dir/x", "evil" }, "entry \"dir/x\" is not a plain file name" },
        { "folder entry", { "dir/", "" }, "entry \"dir/\" is not a plain file name" },
        { "dot dot", { "..", "evil" }, "entry \"..\" is not a plain file name" },
        { "dot", { ".", "evil" }, "entry \".\" is not a plain file name" },
        // Found by fuzzing: unpacked, such a name could never be packed again.
        { "control character",
            { "Photo1.\x1b"
              "ADO",
                "evil", ZIP_CM_DEFLATE, std::nullopt, false },
            "entry \"Photo1.\x1b"
            "ADO\" is not a plain file name" },
        { "line break", { "a\nb", "evil", ZIP_CM_DEFLATE, std::nullopt, false },
            "entry \"a\nb\" is not a plain file name" },
        { "symbolic link", { "Grid.Flt", "../../../victim", ZIP_CM_STORE, S_IFLNK | 0777 },
            "entry \"Grid.Flt\" is a link" },
        { "folder by its mode", { "Folder", "", ZIP_CM_STORE, S_IFDIR | 0755 },
            "entry \"Folder\" is not a plain file" },
        { "device", { "Dev", "", ZIP_CM_STORE, S_IFCHR | 0666 }, "entry \"Dev\" is not a plain file" },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.title);
        // Every case reuses one archive path; makeArchive writes it afresh each time.
        const QString zip = m_root + "Hostile.tlo";
        // A good entry first: the refusal must come before it is unpacked.
        makeArchive(zip, { { "Grid.ini", "[Grid]" }, testCase.entry });
        // Taken after the archive is written, so the snapshot holds it and the empty output
        // folder; a refusal must change neither.
        const auto before = tree(m_root);

        const QString message = refusedUnpack(zip);

        EXPECT_TRUE(message.contains(testCase.complaint)) << message.toStdString();
        // The message must name the archive's path too, not only the entry.
        EXPECT_TRUE(message.contains(zip)) << message.toStdString();
        EXPECT_EQ(tree(m_root), before);
    }
}

TEST_F(WordArchiveTest, RefusalMessageNamesArchiveFolderAndEntry)
{
    makeArchive(m_archive, { { "../x", "evil" } });
    // The full format: archive, target folder, then the complaint.
    EXPECT_EQ(refusedUnpack(m_archive),
        QString("Fail to unzip %1 to %2: entry \"../x\" is not a plain file name").arg(m_archive, m_out));
}

TEST_F(WordArchiveTest, BrokenArchivesGiveAClearError)
{
    fillWorkFolder();
    WordArchive::packFolder(m_work, m_archive);
    // A valid archive whose bytes the truncation cases cut.
    const QByteArray good = readFile(m_archive);
    struct Case
    {
        const char* title;
        std::optional<QByteArray> content; // none: the file does not exist
        QString complaint;
    };
    // Half the file and all but its last 10 bytes are cut archives; plain text and an empty file
    // are no ZIP at all.
    const std::vector<Case> cases {
        { "cut in half", good.left(good.size() / 2), "not a ZIP archive, or it is truncated" },
        { "end record cut", good.left(good.size() - 10), "not a ZIP archive, or it is truncated" },
        { "text file", QByteArray("Word,Category\r\napple,fruit\r\n"), "not a ZIP archive" },
        { "empty file", QByteArray(), "not a ZIP archive" },
        { "missing", std::nullopt, "the archive does not exist" },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.title);
        // A non-ASCII name also checks that it reaches the message intact.
        const QString zip = m_root + QString::fromUtf8("损坏.tlo");
        // Clears the previous case's file so the missing case really has none; the result is
        // ignored because the first time there is nothing to remove.
        QFile::remove(zip);
        if (testCase.content)
            writeFile(zip, *testCase.content);
        const auto before = tree(m_root);

        const QString message = refusedUnpack(zip);

        EXPECT_TRUE(message.startsWith(QString("Fail to unzip %1 to %2: ").arg(zip, m_out))) << message.toStdString();
        EXPECT_TRUE(message.contains(testCase.complaint)) << message.toStdString();
        EXPECT_EQ(tree(m_root), before);
    }
}

TEST_F(WordArchiveTest, CrcErrorRemovesTheDamagedFile)
{
    // Stored, so the 4096 random bytes appear verbatim in the archive and can be found and damaged
    // there.
    const QByteArray photo = jpegLike(4096, 9);
    makeArchive(m_archive, { { "Grid.ini", "[Grid]" }, { "Photo2.ADO", photo, ZIP_CM_STORE } });
    QByteArray bytes = readFile(m_archive);
    // A 32-byte run from the middle of the picture locates its stored data inside the archive.
    const qsizetype at = bytes.indexOf(photo.mid(2000, 32));
    ASSERT_GT(at, 0);
    // Inverting one data byte leaves sizes and headers intact, so only the CRC check can notice.
    bytes[at] = char(~bytes[at]);
    writeFile(m_archive, bytes);

    const QString message = refusedUnpack(m_archive);

    EXPECT_TRUE(message.contains("entry \"Photo2.ADO\" is damaged: its data fails the CRC check"))
        << message.toStdString();
    // The partly written file is removed, not left short.
    EXPECT_FALSE(QFileInfo::exists(m_out + "Photo2.ADO"));
}

TEST_F(WordArchiveTest, DeclaredSizesAreCheckedBeforeWriting)
{
    // Two entries claiming 3 GiB each: more than 4 GiB in all.
    makeArchive(m_archive, { { "Photo2.ADO", "small", ZIP_CM_STORE }, { "Photo3.ADO", "small", ZIP_CM_STORE } });
    // 0xC0000000 bytes is 3 GiB; the two entries declare 6 GiB against the 4 GiB limit set below.
    patchDeclaredSize(m_archive, "Photo2.ADO", 0xC0000000u);
    patchDeclaredSize(m_archive, "Photo3.ADO", 0xC0000000u);
    const auto before = tree(m_root);
    ArchiveLimits limits;
    // 4 << 30 bytes is 4 GiB.
    limits.maxTotalSize = quint64(4) << 30;

    const QString message = refusedUnpack(m_archive, limits);

    EXPECT_TRUE(message.contains("the entries would unpack to more than 4 GiB")) << message.toStdString();
    EXPECT_EQ(tree(m_root), before);

    // By default a list may be far larger than 4 GiB (a thousand phone photos come close to
    // it): these two entries are refused for other reasons.
    const QString byDefault = refusedUnpack(m_archive);
    EXPECT_FALSE(byDefault.contains("the entries would unpack to more than")) << byDefault.toStdString();
    EXPECT_EQ(tree(m_root), before);
}

TEST_F(WordArchiveTest, NoFileGetsMoreThanItsEntryDeclares)
{
    // Both stored and deflated data must be cut off at the declared size.
    for (const zip_int32_t method : { ZIP_CM_STORE, ZIP_CM_DEFLATE }) {
        SCOPED_TRACE(method);
        makeArchive(m_archive, { { "Grid.ini", "[Grid]" }, { "Photo2.ADO", randomBytes(4096, 11), method } });
        // Declares 100 bytes for 4096 of data, without touching the CRC or the compressed size.
        patchDeclaredSize(m_archive, "Photo2.ADO", 100);

        const QString message = refusedUnpack(m_archive);

        EXPECT_TRUE(message.contains("entry \"Photo2.ADO\" holds more data than it declares")) << message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(m_out + "Photo2.ADO"));
    }
}

TEST_F(WordArchiveTest, TooManyEntriesAreRefused)
{
    std::vector<FixtureEntry> entries;
    // i runs from 0 to 100000 inclusive: 100001 empty entries, one over the figure in the message.
    for (int i = 0; i <= 100000; ++i)
        entries.push_back({ QByteArray("Photo") + QByteArray::number(i) + ".ADO", QByteArray(), ZIP_CM_STORE });
    makeArchive(m_archive, entries);

    const QString message = refusedUnpack(m_archive);

    EXPECT_TRUE(message.contains("the archive holds 100001 entries, more than 100000")) << message.toStdString();
    EXPECT_TRUE(tree(m_out).isEmpty());
}

TEST_F(WordArchiveTest, LimitsHoldExactlyAtTheirFigures)
{
    // 60 + 30 + 10 = 100 bytes in three entries.
    makeArchive(
        m_archive, { { "a", QByteArray(60, 'a') }, { "b", QByteArray(30, 'b') }, { "c", QByteArray(10, 'c') } });

    // As the messages show, the first figure bounds the total bytes and the second the number of
    // entries: 100 over 99 is refused, 3 over 2 is refused.
    EXPECT_TRUE(refusedUnpack(m_archive, { 99, 3 }).contains("the entries would unpack to more than 99 bytes"));
    EXPECT_TRUE(refusedUnpack(m_archive, { 100, 2 }).contains("the archive holds 3 entries, more than 2"));
    EXPECT_TRUE(tree(m_out).isEmpty());

    // At 100 bytes and 3 entries both figures are met exactly and unpacking succeeds, so each
    // limit allows its own value.
    WordArchive::unpackArchive(m_archive, m_out, { 100, 3 });
    EXPECT_EQ(readFile(m_out + "a"), QByteArray(60, 'a'));
}

// An archive with the list file twice, or only under another letter case, would open as one
// of them or as an empty list, and the next save would drop the rest: it is refused, naming
// the entries.
TEST_F(WordArchiveTest, ListFileMoreThanOnceOrUnderAnotherCaseIsRefused)
{
    struct Case
    {
        const char* title;
        std::vector<FixtureEntry> entries;
        QString complaint;
    };
    const std::vector<Case> cases {
        { "two letter cases", { { "Tumbalo.lox", "first" }, { "TUMBALO.LOX", "second" } },
            "the archive holds more than one list file (\"Tumbalo.lox\", \"TUMBALO.LOX\")" },
        { "only another case", { { "Grid.ini", "[Grid]" }, { "tumbalo.LOX", "list" } },
            "the list file is named \"tumbalo.LOX\" instead of \"Tumbalo.lox\"" },
        // Made as "Tumbalo.loy" and renamed in the bytes below: libzip itself adds no name twice.
        { "the same name twice", { { "Tumbalo.lox", "first" }, { "Tumbalo.loy", "second" } },
            "entry \"Tumbalo.lox\" is in the archive twice" },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.title);
        makeArchive(m_archive, testCase.entries);
        // Same length, so every offset in the archive stays valid; both local and central headers
        // are renamed. In the other cases no name holds Tumbalo.loy and the bytes stay as they
        // were.
        writeFile(m_archive, readFile(m_archive).replace("Tumbalo.loy", "Tumbalo.lox"));
        const auto before = tree(m_root);

        const QString message = refusedUnpack(m_archive);

        EXPECT_TRUE(message.contains(testCase.complaint)) << message.toStdString();
        EXPECT_EQ(tree(m_root), before);
    }
    // Other files may differ in letter case only; each is a file of its own.
    makeArchive(m_archive, { { "Tumbalo.lox", "list" }, { "Photo2.ADO", "a" }, { "photo2.ado", "b" } });
    WordArchive::unpackArchive(m_archive, m_out);
    EXPECT_EQ(readFile(m_out + "photo2.ado"), "b");
}

// The list file is read into memory when the list opens, so one that claims more than any
// list needs is refused before a byte of it is unpacked (a megabyte of archive could hold a
// list file of a gigabyte).
TEST_F(WordArchiveTest, OversizedListFileIsRefusedBeforeUnpacking)
{
    // 4096 stored random bytes, then declared as 1 << 30 bytes, which is 1 GiB.
    makeArchive(m_archive, { { "Grid.ini", "[Grid]" }, { "Tumbalo.lox", randomBytes(4096, 13), ZIP_CM_STORE } });
    patchDeclaredSize(m_archive, "Tumbalo.lox", quint32(1) << 30);

    EXPECT_TRUE(refusedUnpack(m_archive).contains(
        "the list file \"Tumbalo.lox\" would unpack to 1 GiB, more than the 512 MiB any list needs"));
    EXPECT_TRUE(tree(m_out).isEmpty());

    makeArchive(m_archive, { { "Tumbalo.lox", QByteArray(100, 'x') } });
    ArchiveLimits limits;
    // 100 bytes against 99 is refused; at 100 it passes, so the list limit too allows its own
    // value.
    limits.maxListFileSize = 99;
    EXPECT_TRUE(refusedUnpack(m_archive, limits).contains("would unpack to 100 bytes, more than the 99 bytes"));
    limits.maxListFileSize = 100;
    WordArchive::unpackArchive(m_archive, m_out, limits);
    EXPECT_EQ(readFile(m_out + "Tumbalo.lox"), QByteArray(100, 'x'));
}

// No picture, clip or list file packs to a two-hundredth of its size; an entry above 1 MiB that
// does is made to fill the disk, and is refused before anything is written.
TEST_F(WordArchiveTest, EntriesPackedTighterThanAnyRealFileAreRefused)
{
    // 1 << 20 bytes.
    constexpr qsizetype MiB = 1 << 20;
    struct Case
    {
        const char* title;
        FixtureEntry entry;
        bool refused;
    };
    // Entries of exactly 1 MiB pass however well they pack; one byte more is refused. The hex text
    // is 16 × 16384 + 2 MiB = 2359296 characters, whose random part only halves when deflated.
    const std::vector<Case> cases {
        { "1 MiB of zeros: too small to matter", { "Photo2.ADO", QByteArray(MiB, '\0') }, false },
        { "a byte more", { "Photo2.ADO", QByteArray(MiB + 1, '\0') }, true },
        { "a list file of one letter", { "Tumbalo.lox", QByteArray(4 * MiB, 'A') }, true },
        { "a real picture", { "Photo2.ADO", jpegLike(3 * MiB, 14), ZIP_CM_STORE }, false },
        { "text that packs well, but not that well",
            { "Grid.ini", randomBytes(MiB / 128, 15).toHex().repeated(16) + randomBytes(MiB, 16).toHex() }, false },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.title);
        // Removed so a refused case can show that not even the output folder was made.
        QDir(m_out).removeRecursively();
        makeArchive(m_archive, { { "Grid.Flt", "Word contains a" }, testCase.entry });
        if (testCase.refused) {
            const QString message = refusedUnpack(m_archive);
            EXPECT_TRUE(message.contains(
                QString("entry \"%1\" would unpack to %2 from ")
                    .arg(QString::fromUtf8(testCase.entry.name))
                    .arg(testCase.entry.data.size() % MiB == 0 ? QString("%1 MiB").arg(testCase.entry.data.size() / MiB)
                                                               : QString("%1 bytes").arg(testCase.entry.data.size()))))
                << message.toStdString();
            EXPECT_TRUE(message.contains("no picture, clip or list packs that tightly")) << message.toStdString();
            EXPECT_FALSE(QFileInfo::exists(m_out));
        } else {
            WordArchive::unpackArchive(m_archive, m_out);
            EXPECT_EQ(readFile(m_out + QString::fromUtf8(testCase.entry.name)), testCase.entry.data);
        }
    }
}

TEST_F(WordArchiveTest, CompressionRatioHoldsExactlyAtItsFigure)
{
    // Stored, so its packed size is its 6,000 bytes; declared sizes above 1 MiB around 200 times
    // that.
    makeArchive(m_archive, { { "Photo2.ADO", randomBytes(6000, 17), ZIP_CM_STORE } });
    // 1200000 is exactly 200 × 6000, so the ratio check lets it through.
    patchDeclaredSize(m_archive, "Photo2.ADO", 1200000);
    // At the figure the check lets it pass; unpacking then finds the size a lie.
    const QString atTheFigure = refusedUnpack(m_archive);
    EXPECT_TRUE(atTheFigure.contains("entry \"Photo2.ADO\" cannot be read")) << atTheFigure.toStdString();
    // 1200001 is one byte over 200 times the packed size and is refused by the ratio check itself.
    patchDeclaredSize(m_archive, "Photo2.ADO", 1200001);
    EXPECT_TRUE(refusedUnpack(m_archive).contains("would unpack to 1200001 bytes from 6000 bytes"));
}

// Entries that would fill the folder's disk are refused before anything is written. The
// disk's real free space is whatever this machine has, so the test asks that all of it stay
// free.
TEST_F(WordArchiveTest, ArchivesLargerThanTheFreeSpaceAreRefused)
{
    makeArchive(m_archive, { { "Grid.ini", "[Grid]" }, { "Photo2.ADO", "picture", ZIP_CM_STORE } });
    ArchiveLimits limits;
    // With all of the disk asked to stay free, any size exceeds what may be used, so the message
    // reports 0 bytes free.
    limits.keepFree = std::numeric_limits<quint64>::max();
    const QString notMadeYet = m_root + "New/Deeper/";

    const QString message = [&] {
        try {
            WordArchive::unpackArchive(m_archive, notMadeYet, limits);
        } catch (const Error& e) {
            return e.text();
        }
        return QString("<unpacked>");
    }();

    // 13 bytes is "[Grid]" (6) plus "picture" (7).
    EXPECT_EQ(message,
        QString("Fail to unzip %1 to %2: the entries would unpack to 13 bytes, more than the 0 bytes free on the "
                "folder's disk")
            .arg(m_archive, notMadeYet));
    // The refusal comes before the missing target folder is made.
    EXPECT_FALSE(QFileInfo::exists(m_root + "New"));

    // What the disk really has free is far more than these few bytes.
    WordArchive::unpackArchive(m_archive, notMadeYet);
    EXPECT_EQ(readFile(notMadeYet + "Photo2.ADO"), "picture");
}

TEST_F(WordArchiveTest, FullDiskWhileUnpackingLeavesNoShortFile)
{
    // 256 KiB of picture, four times the 64 KiB file size limit below.
    makeArchive(m_archive, { { "Grid.ini", "[Grid]" }, { "Photo2.ADO", jpegLike(256 * 1024, 12), ZIP_CM_STORE } });
    QString message;
    {
        // The block ends the limit and restores SIGXFSZ before the checks below.
        FileSizeLimit limit(64 * 1024);
        message = refusedUnpack(m_archive);
    }
    // "File too large" is the system's text for EFBIG.
    EXPECT_TRUE(message.contains("\"Photo2.ADO\" cannot be written: File too large")) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_out + "Photo2.ADO"));
}

TEST_F(WordArchiveTest, LinksInTheFolderAreNotFollowed)
{
    const QString victim = m_root + "Victim.txt";
    writeFile(victim, "keep me");
    // A link at the entry's name in the output folder, pointing outside it.
    ASSERT_TRUE(QFile::link(victim, m_out + "Grid.ini"));
    makeArchive(m_archive, { { "Grid.ini", "overwritten" } });

    const QString message = refusedUnpack(m_archive);

    EXPECT_TRUE(message.contains("\"Grid.ini\" cannot be written")) << message.toStdString();
    // The refusal must not write through the link; the victim keeps its bytes.
    EXPECT_EQ(readFile(victim), "keep me");
}

TEST_F(WordArchiveTest, UnwritableFolderGivesAClearError)
{
    makeArchive(m_archive, { { "Grid.ini", "[Grid]" } });
    const QString notAFolder = m_root + "File";
    // A file stands where the target folder would be made.
    writeFile(notAFolder, "a file");
    QString message;
    try {
        WordArchive::unpackArchive(m_archive, notAFolder);
    } catch (const Error& e) {
        message = e.text();
    }
    EXPECT_EQ(message, QString("Fail to unzip %1 to %2: the folder cannot be made").arg(m_archive, notAFolder));
}

TEST_F(WordArchiveTest, FailedSaveKeepsTheOldArchiveAndLeavesNoTemporaryFile)
{
    fillWorkFolder();
    // 256 KiB is well over the 64 KiB limit of the disk-full case, so that pack cannot finish.
    writeFile(m_work + "Photo9.ADO", jpegLike(256 * 1024, 13));
    const QString small = m_root + "Small/";
    ASSERT_TRUE(QDir().mkpath(small));
    writeFile(small + "Grid.ini", "[Grid]");

    struct Case
    {
        const char* title;
        QString target;
        std::function<void()> prepare;
        std::function<void()> undo;
        QString complaint;
    };
    // Kept outside the cases so prepare and undo can start and end the limit around one pack.
    std::optional<FileSizeLimit> limit;
    const std::vector<Case> cases {
        { "read-only archive", m_root + "ReadOnly.tlo",
            [&] {
                QFile(m_root + "ReadOnly.tlo").setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
            },
            [] {}, "the archive is read-only" },
        { "disk full", m_root + "Full.tlo", [&] { limit.emplace(64 * 1024); }, [&] { limit.reset(); },
            "File too large" },
        { "folder with that name", m_root + "Folder.tlo",
            [&] {
                QFile::remove(m_root + "Folder.tlo");
                QDir().mkpath(m_root + "Folder.tlo");
            },
            [] {}, "a folder has the archive's name" },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.title);
        // Each target first gets a good archive from the small folder, which the failed pack must
        // leave untouched.
        WordArchive::packFolder(small, testCase.target);
        testCase.prepare();
        // Taken after prepare, so the read-only permission or the folder is part of what must
        // stay.
        const auto before = tree(m_root);

        const QString message = refusedPack(m_work, testCase.target);
        // Undone straight after the failed pack, so the size limit never outlives its case.
        testCase.undo();

        EXPECT_TRUE(message.startsWith(QString("Fail to zip %1 to %2: ").arg(m_work, testCase.target)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(testCase.complaint)) << message.toStdString();
        EXPECT_EQ(tree(m_root), before);
    }
}

TEST_F(WordArchiveTest, ImpossibleTargetsGiveAClearError)
{
    fillWorkFolder();
    const auto before = tree(m_root);

    // A target in a missing folder, a missing source folder and a blank archive name; none may
    // create anything in the root.
    EXPECT_TRUE(refusedPack(m_work, m_root + "Missing/Words.tlo").contains("the archive's folder does not exist"));
    EXPECT_TRUE(refusedPack(m_root + "Missing/", m_archive).contains("the folder does not exist"));
    EXPECT_TRUE(refusedPack(m_work, "  ").contains("no archive name was given"));

    EXPECT_EQ(tree(m_root), before);
}

} // namespace
