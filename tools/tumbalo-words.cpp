// SPDX-License-Identifier: GPL-3.0-or-later
// tumbalo-words: word lists from the command line, for adults who prepare lists by script.
//
//   tumbalo-words dump LIST.tlo      one line per entry, in table order, seven fields
//                                    separated by tabs: RowID, Word, backColor (decimal,
//                                    empty when none), Category, Status, picture (yes/no),
//                                    clip (yes/no); a backslash, tab, line break or other
//                                    control character in a field is written escaped
//                                    (\\, \t, \n, \r, \xNN)
//   tumbalo-words new LIST.tlo       creates an empty list
//   tumbalo-words append LIST.tlo SOURCE
//                                    appends the entries of SOURCE: another word archive
//                                    (".tlo"), a folder holding an unpacked list, or a text
//                                    file with one entry per line (UTF-8, or GB18030)
//   tumbalo-words photos LIST.tlo FILE-OR-FOLDER...
//                                    appends one entry per picture (a folder: each picture
//                                    in it), in the order of the file names: the word is
//                                    the file's name without extension, "_" and "-" as
//                                    blanks; the picture is stored upright as JPEG; a WAV or
//                                    MP3 file of the same name beside it becomes the clip.
//                                    Anything that is no picture stops the command before
//                                    the list is changed; a picture that proves damaged is
//                                    left out, named, and the exit status is 1
//   tumbalo-words export LIST.tlo OUT
//                                    OUT ending in ".tlo": the whole list as a word archive;
//                                    any other name: the words, one per line, in table order
//   tumbalo-words dedupe LIST.tlo    removes duplicate entries, prints how many, and logs
//                                    each removal to "Log.log" in the program's folder
//   tumbalo-words history LIST.tlo   the learning record, one line per mark, oldest first,
//                                    four fields separated by tabs: time (ISO 8601, local
//                                    time with its offset), RowID, Word (empty for an entry
//                                    no longer in the list; escaped as dump does), mark
//                                    (AbleToReadWord, FailToReadWord, AbleToReadPic,
//                                    FailToReadPic)
//   tumbalo-words decrypt            list file content on standard input -> plain text
//   tumbalo-words encrypt            plain text on standard input -> list file content
//
// append, photos and dedupe write a changed list back as the editor saves it, keeping the old one as
// LIST.~lo. They hold the list's lock from reading it to writing it back, as every writer of a
// list does (the program too, for as long as it has the list open): a second writer waits a
// few seconds for the first and then gives up with a message naming it. dump and export only
// read the list; export refuses to write onto the list's own file. Errors go to standard error
// with a non-zero exit status: 1 for bad input, 2 for a wrong command line.
//
// The tool works in a working folder beside the program, as the program does, and clears away
// the working folders of runs that were killed when it starts.

#include "Error.h"
#include "ListFileCipher.h"
#include "LogHandler.h"
#include "MessageBoxes.h"
#include "PictureFiles.h"
#include "ProgramFolder.h"
#include "Text.h"
#include "WordList.h"
#include "WorkFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <map>

namespace {

const char* const Usage = "usage: tumbalo-words dump LIST.tlo\n"
                          "       tumbalo-words new LIST.tlo\n"
                          "       tumbalo-words append LIST.tlo SOURCE\n"
                          "       tumbalo-words photos LIST.tlo FILE-OR-FOLDER...\n"
                          "       tumbalo-words export LIST.tlo OUT\n"
                          "       tumbalo-words dedupe LIST.tlo\n"
                          "       tumbalo-words history LIST.tlo\n"
                          "       tumbalo-words decrypt < LIST_FILE > PLAIN\n"
                          "       tumbalo-words encrypt < PLAIN > LIST_FILE\n"
                          "       tumbalo-words --help | --version\n";

// Message boxes without a screen: errors and warnings go to standard error, and the last
// error is kept for the tool's own failure message. Nobody answers a question.
class StandardErrorBoxes final : public MessageBoxes
{
public:
    void showError(const QString& text, const QString& = {}) override { lastError = text; }
    void showWarning(const QString& text, const QString& = {}) override { print(text); }
    void showInformation(const QString& text, const QString& = {}) override { print(text); }
    Answer confirm(const QString&, const QString& = {}) override { return Answer::Cancel; }

    QString lastError;

private:
    static void print(const QString& text) { std::fprintf(stderr, "tumbalo-words: %s\n", text.toUtf8().constData()); }
};

// A word list opened into a working folder of its own, which goes with the object.
class OpenList
{
public:
    OpenList()
    {
        bool created = false;
        const QString folder = createWorkDir(&created);
        if (!created)
            throw Error(QStringLiteral("Cannot make the working folder \"%1\"").arg(folder));
        m_data = std::make_unique<WordList>(folder);
    }

    WordList& data() { return *m_data; }

    // Writes a changed list back into its file as the editor's save does, the old file kept
    // as its ".~lo" backup; an unchanged list is left alone.
    void saveIfModified()
    {
        if (!m_data->saveChanges())
            throw Error(QStringLiteral("The list was not saved to %1").arg(m_data->fileName()));
    }

    StandardErrorBoxes& boxes() { return m_boxes; }

private:
    StandardErrorBoxes m_boxes;
    std::unique_ptr<WordList> m_data;
};

QString existingList(const QString& name)
{
    if (!QFileInfo(name).isFile())
        throw Error(QStringLiteral("No such word list: %1").arg(name));
    return name;
}

int dump(const QStringList& args)
{
    OpenList list;
    WordList& data = list.data();
    data.openFile(existingList(args.at(0)), WordList::ListAccess::Read);
    DataTable& table = data.dataSet();
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    const auto text = [&](const char* field) { return escapeText(table.fieldByName(field).asString()); };
    for (table.first(); !table.eof(); table.next()) {
        const qint32 rowId = data.currentRowId();
        const QVariant color = table.fieldByName("BackColor").value();
        const QString colorText = color.isNull() ? QString() : QString::number(static_cast<quint32>(color.toInt()));
        out << rowId << '\t' << text("Word") << '\t' << colorText << '\t' << text("Category") << '\t' << text("Status")
            << '\t' << (data.hasPhotoOf(rowId) ? "yes" : "no") << '\t' << (data.hasAudioOf(rowId) ? "yes" : "no")
            << '\n';
    }
    return 0;
}

int newList(const QStringList& args)
{
    const QString name = args.at(0);
    if (QFileInfo::exists(name))
        throw Error(QStringLiteral("%1 exists already; it is left as it is").arg(name));
    OpenList list;
    // An empty list file, so that the archive is a complete list.
    list.data().setModified(true);
    list.data().saveToFile(name);
    return 0;
}

int append(const QStringList& args)
{
    OpenList list;
    WordList& data = list.data();
    data.openFile(existingList(args.at(0)));
    const QString source = args.at(1);
    const QFileInfo info(source);
    int appended = 0;
    if (info.isDir()) {
        appended = data.appendFromPath(source);
    } else if (info.isFile()) {
        appended = data.appendFromFile(source);
    } else if (info.exists()) {
        // A pipe or a device: nothing a list could come from, and reading it could hang.
        throw Error(QStringLiteral("Neither a file nor a folder: %1").arg(source));
    } else {
        throw Error(QStringLiteral("No such file or folder: %1").arg(source));
    }
    list.saveIfModified();
    std::printf("%d entries appended\n", appended);
    return 0;
}

int photos(const QStringList& args)
{
    // Sorted out before the list is opened: a wrong name changes nothing.
    const ListSources sources = PictureFiles::sort(args.mid(1), true);
    OpenList list;
    WordList& data = list.data();
    data.openFile(existingList(args.at(0)));
    QStringList skipped;
    const int appended = data.appendSources(sources, {}, &skipped);
    list.saveIfModified();
    for (const QString& reason : skipped)
        std::fprintf(stderr, "tumbalo-words: skipped: %s\n", reason.toUtf8().constData());
    std::printf("%d entries appended\n", appended);
    return skipped.isEmpty() ? 0 : 1;
}

int exportList(const QStringList& args)
{
    OpenList list;
    WordList& data = list.data();
    data.openFile(existingList(args.at(0)), WordList::ListAccess::Read);
    const QString out = args.at(1);
    if (out.trimmed().isEmpty())
        throw Error(QStringLiteral("No name to export to"));
    if (QFileInfo(out).suffix().compare(QStringLiteral("tlo"), Qt::CaseInsensitive) == 0) {
        data.exportListTo(out);
    } else {
        QStringList words;
        DataTable& table = data.dataSet();
        const int word = table.fieldIndex(QStringLiteral("Word"));
        for (int row = 0; word >= 0 && row < table.recordCount(); ++row)
            words << table.value(row, word).toString();
        data.exportTextTo(out, words);
    }
    return 0;
}

int dedupe(const QStringList& args)
{
    OpenList list;
    // The program's own log: every removed entry gets its line.
    auto log = std::make_unique<LogHandler>(&list.boxes());
    log->setFileName(programFolder() + QStringLiteral("Log.log"));
    replaceLogHandler(std::move(log));
    WordList& data = list.data();
    data.openFile(existingList(args.at(0)));
    const int deleted = data.deleteDuplicates();
    list.saveIfModified();
    std::printf("%d duplicate entries deleted\n", deleted);
    return 0;
}

int history(const QStringList& args)
{
    OpenList list;
    WordList& data = list.data();
    data.openFile(existingList(args.at(0)), WordList::ListAccess::Read);
    const DataTable& table = data.dataSet();
    const int rowIdField = table.fieldIndex(QStringLiteral("RowID"));
    const int wordField = table.fieldIndex(QStringLiteral("Word"));
    QHash<qint32, QString> words;
    for (int row = 0; rowIdField >= 0 && wordField >= 0 && row < table.recordCount(); ++row)
        words.insert(table.value(row, rowIdField).toInt(), table.value(row, wordField).toString());
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    for (const Mark& mark : LearningRecord::byTime(data.record().marks())) {
        out << LearningRecord::timeText(mark.when) << '\t' << mark.rowId << '\t' << escapeText(words.value(mark.rowId))
            << '\t' << LearningRecord::codeText(mark.code) << '\n';
    }
    return 0;
}

QByteArray readStandardInput()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read standard input"));
    return in.readAll();
}

void writeStandardOutput(const QByteArray& bytes)
{
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
        throw Error(QStringLiteral("Cannot write standard output"));
}

int decrypt(const QStringList&)
{
    writeStandardOutput(ListFileCipher::decryptText(readStandardInput().trimmed()));
    return 0;
}

int encrypt(const QStringList&)
{
    writeStandardOutput(ListFileCipher::encryptText(readStandardInput()));
    return 0;
}

struct Command
{
    int arguments; // at least that many when Open
    std::function<int(const QStringList&)> run;
    bool open = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const std::map<QString, Command> commands {
        { QStringLiteral("dump"), { 1, dump } },
        { QStringLiteral("new"), { 1, newList } },
        { QStringLiteral("append"), { 2, append } },
        { QStringLiteral("photos"), { 2, photos, true } },
        { QStringLiteral("export"), { 2, exportList } },
        { QStringLiteral("dedupe"), { 1, dedupe } },
        { QStringLiteral("history"), { 1, history } },
        { QStringLiteral("decrypt"), { 0, decrypt } },
        { QStringLiteral("encrypt"), { 0, encrypt } },
    };
    QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (args.size() == 1 && (args.first() == QLatin1String("--version") || args.first() == QLatin1String("-v"))) {
        std::printf("tumbalo-words %s\n", TUMBALO_VERSION);
        return 0;
    }
    const auto command = args.isEmpty() ? commands.end() : commands.find(args.takeFirst());
    if (command == commands.end() || args.size() < command->second.arguments
        || (!command->second.open && args.size() != command->second.arguments)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    // Working folders of runs that were killed go first; the working root goes at the end
    // when this run made it and nothing else is left in it.
    cleanWorkRoot();
    int code = 0;
    try {
        code = command->second.run(args);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "tumbalo-words: %s\n", failure.what());
        code = 1;
    }
    cleanWorkRoot();
    return code;
}
