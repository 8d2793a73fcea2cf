// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small file and archive helpers for tests that build word archives and folders by hand,
// including hostile and broken ones, and compare folder trees before and after.

#include "FileFixtures.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <optional>
#include <vector>

namespace fixtures {

// Everything under a folder: relative path to content ("<dir>" for folders, "-> target" for
// links). Comparing two of these shows any file written, changed or left anywhere.
inline QMap<QString, QByteArray> tree(const QString& root)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(
        root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = QDir(root).relativeFilePath(info.filePath());
        if (info.isSymLink())
            result[relative] = "-> " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            result[relative] = "<dir>";
        else
            result[relative] = readFile(info.filePath());
    }
    return result;
}

// One entry of an archive made by a test.
struct FixtureEntry
{
    QByteArray name;
    QByteArray data;
    zip_int32_t method = ZIP_CM_DEFLATE;
    std::optional<zip_uint32_t> unixMode = std::nullopt; // file type and permissions
    bool utf8Flag = true;
};

// Writes an archive holding exactly entries, names taken as they are.
inline void makeArchive(const QString& path, const std::vector<FixtureEntry>& entries)
{
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr) << code;
    for (const FixtureEntry& entry : entries) {
        zip_source_t* source = zip_source_buffer(za, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        const zip_int64_t index
            = zip_file_add(za, entry.name.constData(), source, entry.utf8Flag ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437);
        ASSERT_GE(index, 0) << zip_strerror(za);
        ASSERT_EQ(zip_set_file_compression(za, zip_uint64_t(index), entry.method, 0), 0);
        if (entry.unixMode) {
            ASSERT_EQ(
                zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, *entry.unixMode << 16), 0);
        }
    }
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

// An entry as an archive stores it: method, CRC and packed bytes, read without inflating or
// checking them, so a damaged entry reads as well as a sound one.
struct StoredEntry
{
    zip_int32_t method = 0;
    zip_uint32_t crc = 0;
    QByteArray packed;
    bool operator==(const StoredEntry&) const = default;
};

inline std::map<QString, StoredEntry> storedEntries(const QString& path)
{
    std::map<QString, StoredEntry> result;
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    EXPECT_NE(za, nullptr) << code;
    if (!za)
        return result;
    for (zip_int64_t index = 0; index < zip_get_num_entries(za, 0); ++index) {
        zip_stat_t st;
        EXPECT_EQ(zip_stat_index(za, zip_uint64_t(index), 0, &st), 0);
        zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(index), ZIP_FL_COMPRESSED);
        EXPECT_NE(zf, nullptr) << st.name;
        StoredEntry& entry = result[QString::fromUtf8(st.name)];
        entry.method = st.comp_method;
        entry.crc = st.crc;
        entry.packed.resize(qsizetype(st.comp_size));
        if (zf) {
            EXPECT_EQ(zip_fread(zf, entry.packed.data(), st.comp_size), zip_int64_t(st.comp_size)) << st.name;
            zip_fclose(zf);
        }
    }
    zip_discard(za);
    return result;
}

} // namespace fixtures
