// SPDX-License-Identifier: GPL-3.0-or-later
// The channel between running copies: queries and restore requests over real local sockets,
// with the answering copies played by servers in threads of their own (as another process
// would answer while this one waits).

#include "InstanceChannel.h"
#include "ProgramStart.h"
#include "Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>

using namespace InstanceChannel;

namespace {

// A running copy with the list fileName open, answering in its own thread.
class FakeCopy
{
public:
    // Builds the server inside m_thread. It moves m_context there and runs the setup through a
    // blocking queued call, so the server lives in that thread and listening is already set when
    // the constructor returns. The query callback counts each query and records the block's number
    // and length. It sleeps delayMs to play a slow copy, then answers m_handle only when the path
    // matches m_fileName under sameTextAscii, else 0.
    FakeCopy(const QString& folder, std::uint32_t handle, const QString& fileName, int delayMs = 0)
        : m_handle(handle)
        , m_fileName(fileName.toUtf8())
        , m_delayMs(delayMs)
    {
        // Queued calls to m_context run in m_thread's event loop, so the thread must be running
        // before the blocking call below, or the caller would wait forever.
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context,
            [this, folder] {
                m_server = new InstanceServer(
                    [this](const OpenListQuery& block) {
                        // These fields are written here in the server's thread while the test
                        // thread reads them, which is why they are atomic.
                        ++queries;
                        lastNumber = block.dwData;
                        lastLength = block.cbData;
                        if (m_delayMs > 0)
                            QThread::msleep(m_delayMs);
                        // For example, with m_fileName "/lists/Animals.tlo", a query for
                        // "/lists/ANIMALS.tlo" gets 4242 back in the first test.
                        return sameTextAscii(copyDataPath(block), m_fileName) ? m_handle : 0u;
                    },
                    [this] { ++restores; });
                listening = m_server->listen(folder, m_handle);
            },
            Qt::BlockingQueuedConnection);
    }

    // Deletes the server in its own thread and waits for that, before the thread is quit; after
    // quit() no queued call would run there any more.
    ~FakeCopy()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    std::atomic<int> queries { 0 };
    std::atomic<int> restores { 0 };
    std::atomic<std::uint32_t> lastNumber { 0 };
    std::atomic<std::uint32_t> lastLength { 0 };
    // Not atomic: it is written inside the blocking call, and the test reads it only after that
    // call has returned.
    bool listening = false;

private:
    std::uint32_t m_handle;
    QByteArray m_fileName;
    int m_delayMs;
    QThread m_thread;
    QObject m_context;
    InstanceServer* m_server = nullptr;
};

class InstanceChannelTest : public ::testing::Test
{
protected:
    // Keeps the trailing slash, since the tests build socket paths as folder() plus a name.
    QString folder() const { return m_dir.path() + "/"; }
    QTemporaryDir m_dir;
};

// "/lists/ANIMALS.tlo" is 18 bytes and the block reports 19, one more than the path's bytes. The
// other path gets 0 back and still counts as a query.
TEST_F(InstanceChannelTest, QueryCarriesThePathAndGetsTheAnswer)
{
    FakeCopy copy(folder(), 4242, "/lists/Animals.tlo");
    ASSERT_TRUE(copy.listening);
    const QString window = windowName(folder(), 4242);
    EXPECT_EQ(QFileInfo(window).fileName(), "TFrmTumbalo-4242");
    EXPECT_EQ(sendCopyData(window, makeCopyData(1, "/lists/ANIMALS.tlo"), 5000), 4242u);
    EXPECT_EQ(copy.lastNumber, 1u);
    EXPECT_EQ(copy.lastLength, std::uint32_t(QByteArray("/lists/ANIMALS.tlo").size() + 1));
    EXPECT_EQ(sendCopyData(window, makeCopyData(0, "/lists/Other.tlo"), 5000), 0u);
    EXPECT_EQ(copy.queries, 2);
}

// The upper-case "/A/Y.TLO" still finds the copy with "/a/y.tlo". Both copies are asked, but only
// the one that answers is restored. The third search, for an unopened file, restores nothing more.
TEST_F(InstanceChannelTest, FindsTheCopyWithTheFileAndRestoresOnlyIt)
{
    FakeCopy first(folder(), 111, "/a/x.tlo");
    FakeCopy second(folder(), 222, "/a/y.tlo");
    EXPECT_TRUE(findRunningCopy(true, "/A/Y.TLO", folder()));
    EXPECT_EQ(first.queries, 1); // asked and answered 0
    EXPECT_EQ(second.queries, 1);
    EXPECT_EQ(first.restores, 0);
    EXPECT_EQ(second.restores, 1);

    EXPECT_TRUE(findRunningCopy(false, "/a/x.tlo", folder()));
    // The first copy answered, so the second one was not asked again.
    EXPECT_EQ(second.queries, 1); // the enumeration stopped at the first answer
    EXPECT_EQ(first.restores, 0);

    EXPECT_FALSE(findRunningCopy(true, "/a/z.tlo", folder()));
    EXPECT_EQ(first.restores + second.restores, 1);
}

// With two copies holding the same file, the one with handle 301 is restored and 302 is never
// asked.
TEST_F(InstanceChannelTest, FirstAnswerWins)
{
    FakeCopy first(folder(), 301, "/same.tlo");
    FakeCopy second(folder(), 302, "/same.tlo");
    EXPECT_TRUE(findRunningCopy(true, "/same.tlo", folder()));
    EXPECT_EQ(first.restores, 1);
    EXPECT_EQ(second.queries, 0);
}

// The socket named ownHandle() + 1 answers with its own number, so it counts as a real answer. The
// socket named with ownHandle() receives no query at all.
TEST_F(InstanceChannelTest, OwnSocketIsNeverAsked)
{
    // Another socket answering with this copy's own handle does not count...
    FakeCopy impostor(folder(), ownHandle() + 1, "/mine.tlo");
    // ...and this copy's own socket is not even asked (it would have to answer itself).
    FakeCopy self(folder(), ownHandle(), "/mine.tlo");
    EXPECT_EQ(sendCopyData(windowName(folder(), ownHandle() + 1), makeCopyData(1, "/mine.tlo"), 5000), ownHandle() + 1);
    EXPECT_TRUE(findRunningCopy(false, "/mine.tlo", folder())); // the impostor answers with its own
    EXPECT_EQ(self.queries, 0);
}

// Echo uses the same thread-and-context setup as FakeCopy, but its server answers ownHandle()
// whatever path it is given. Its teardown follows the same order as FakeCopy's destructor.
TEST_F(InstanceChannelTest, AnswerWithOwnHandleCountsAsNone)
{
    // A copy whose answer is this copy's handle: it is treated as no answer.
    struct Echo
    {
        QThread thread;
        QObject context;
        InstanceServer* server = nullptr;
    } echo;
    echo.context.moveToThread(&echo.thread);
    echo.thread.start();
    const QString where = folder();
    QMetaObject::invokeMethod(
        &echo.context,
        [&echo, where] {
            echo.server = new InstanceServer([](const OpenListQuery&) { return ownHandle(); }, [] {});
            echo.server->listen(where, 777);
        },
        Qt::BlockingQueuedConnection);
    EXPECT_FALSE(findRunningCopy(true, "/any.tlo", folder()));
    QMetaObject::invokeMethod(
        &echo.context, [&echo] { delete echo.server; }, Qt::BlockingQueuedConnection);
    echo.thread.quit();
    echo.thread.wait();
}

// A socket file left behind by a copy that died: bound, never listened on, closed.
void makeStaleSocket(const QString& path)
{
    // A raw POSIX socket bound to the path creates the socket file without listening on it. The
    // ASSERT_ macros return from this void function early on failure.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The strict bound leaves at least one byte of the zero-initialised sun_path, so the copied
    // name stays zero-terminated.
    ASSERT_LT(std::size_t(name.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

// Both sockets are listed in name order. The search then deletes the stale file and restores the
// live copy exactly once.
TEST_F(InstanceChannelTest, StaleSocketsAreSkippedAndRemoved)
{
    const QString stale = windowName(folder(), 100);
    makeStaleSocket(stale);
    ASSERT_TRUE(QFileInfo::exists(stale));
    FakeCopy live(folder(), 200, "/live.tlo");
    EXPECT_EQ(topLevelWindows(folder()), (QStringList { stale, windowName(folder(), 200) }));
    EXPECT_TRUE(findRunningCopy(true, "/live.tlo", folder()));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_EQ(live.restores, 1);
}

// A bound but unused socket file with the copy's own name does not stop it from listening.
TEST_F(InstanceChannelTest, LeftoverSocketOfTheSameNameIsReplaced)
{
    makeStaleSocket(windowName(folder(), 555));
    FakeCopy copy(folder(), 555, "/list.tlo");
    EXPECT_TRUE(copy.listening);
    EXPECT_TRUE(findRunningCopy(false, "/list.tlo", folder()));
}

// A plain file and a directory with play-window names are not listed. The socket with another name
// is listed, yet it is neither asked nor deleted.
TEST_F(InstanceChannelTest, OnlyPlayWindowSocketsAreAsked)
{
    QFile plain(folder() + "TFrmTumbalo-9");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly)); // a plain file, not a socket
    plain.close();
    QDir(folder()).mkdir("TFrmTumbalo-8");
    makeStaleSocket(folder() + "SomethingElse-7");
    EXPECT_EQ(topLevelWindows(folder()), QStringList { folder() + "SomethingElse-7" });
    EXPECT_FALSE(findRunningCopy(true, "/x.tlo", folder()));
    EXPECT_TRUE(QFileInfo::exists(folder() + "SomethingElse-7")); // not ours: left alone
}

// The copy sleeps 1500 ms before answering, so a 200 ms timeout gives 0.
TEST_F(InstanceChannelTest, SilentCopyTimesOut)
{
    FakeCopy slow(folder(), 61, "/slow.tlo", 1500);
    EXPECT_EQ(sendCopyData(windowName(folder(), 61), makeCopyData(1, "/slow.tlo"), 200), 0u);
}

TEST_F(InstanceChannelTest, BrokenRequestsGetNoAnswerAndTheCopyGoesOn)
{
    FakeCopy copy(folder(), 71, "/ok.tlo");
    const QString window = windowName(folder(), 71);
    // Sends a zero-filled 20-byte header with the message at offset 0 and the length at offset 12.
    // It then returns whatever came back before the copy hung up.
    const auto sendRaw = [&](std::uint32_t message, std::uint32_t length) {
        QLocalSocket socket;
        socket.connectToServer(window);
        EXPECT_TRUE(socket.waitForConnected(2000));
        QByteArray request(20, '\0');
        qToLittleEndian<std::uint32_t>(message, request.data());
        qToLittleEndian<std::uint32_t>(length, request.data() + 12);
        socket.write(request);
        socket.waitForBytesWritten(2000);
        // The copy hangs up without answering.
        if (socket.state() == QLocalSocket::ConnectedState)
            socket.waitForDisconnected(2000);
        return socket.readAll();
    };
    // The declared length is over MaxDataLength, and 0x1234 is an unknown message. Neither reaches
    // the query callback, and a proper query afterwards is still answered.
    EXPECT_TRUE(sendRaw(WmCopydata, MaxDataLength + 1).isEmpty());
    EXPECT_TRUE(sendRaw(0x1234, 0).isEmpty());
    EXPECT_EQ(copy.queries, 0);
    EXPECT_EQ(sendCopyData(window, makeCopyData(1, "/ok.tlo"), 5000), 71u);
}

// Cuts a query into prefixes: readRequest stays Incomplete until the path has fully arrived.
// Broken requests are told from the header alone, such as a declared length over MaxDataLength
// before any data came.
TEST(InstanceRequestTest, RequestsAreReadWholeOnlyAndBrokenOnesAreRefusedAtOnce)
{
    const QByteArray query = requestBytes({ WmCopydata, 0, makeCopyData(9, "/a.tlo") });
    const QByteArray restore = requestBytes({ WmSyscommand, ScRestore, {} });
    QByteArray tooLong = query.left(20);
    qToLittleEndian<std::uint32_t>(MaxDataLength + 1, tooLong.data() + 12);
    struct Case
    {
        const char* what;
        QByteArray bytes;
        RequestState state;
    };
    const Case cases[] = {
        { "nothing yet", QByteArray(), RequestState::Incomplete },
        { "half a header", query.left(10), RequestState::Incomplete },
        { "the header alone", query.left(20), RequestState::Incomplete },
        { "the path cut short", query.left(query.size() - 1), RequestState::Incomplete },
        { "a whole query", query, RequestState::Complete },
        { "a query and more", query + "xyz", RequestState::Complete },
        { "a restore request", restore, RequestState::Complete },
        { "another system command", requestBytes({ WmSyscommand, 0xF020, {} }), RequestState::Broken },
        { "an unknown message", requestBytes({ 0x1234, 0, {} }), RequestState::Broken },
        { "more data than allowed, before it came", tooLong, RequestState::Broken },
    };
    for (const Case& c : cases) {
        Request request;
        // Starting at -1 shows that a Complete result really set consumed.
        qsizetype consumed = -1;
        EXPECT_EQ(readRequest(c.bytes, request, consumed), c.state) << c.what;
        if (c.state != RequestState::Complete)
            continue;
        // For "a query and more" only the query's own bytes are consumed and "xyz" is left.
        // Encoding the request again gives back exactly the consumed bytes.
        EXPECT_EQ(consumed, c.bytes.startsWith(query) ? query.size() : c.bytes.size()) << c.what;
        EXPECT_EQ(requestBytes(request), c.bytes.left(consumed)) << c.what;
    }
    Request request;
    qsizetype consumed = 0;
    ASSERT_EQ(readRequest(query, request, consumed), RequestState::Complete);
    EXPECT_EQ(request.block.dwData, 9u);
    EXPECT_EQ(copyDataPath(request.block), "/a.tlo");
}

struct WindowCase
{
    QString name;
    bool isPlay;
};

class IsPlayWindowTest : public ::testing::TestWithParam<WindowCase>
{ };

// The name may carry a folder and a "-number" suffix. Matching ignores ASCII case only, so
// "TFrmTümbalo-1", "TFrmTumbaloX-1" and the empty name are not play windows.
TEST_P(IsPlayWindowTest, ComparesTheClassNameWithoutAsciiCase)
{
    EXPECT_EQ(isPlayWindow(GetParam().name), GetParam().isPlay) << GetParam().name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Names, IsPlayWindowTest,
    ::testing::Values(WindowCase { "/run/user/0/TFrmTumbalo-12", true }, WindowCase { "tfrmtumbalo-1", true },
        WindowCase { "TFRMTUMBALO-77", true }, WindowCase { "TFrmTumbaloX-1", false },
        WindowCase { "TFrmTumbalo", true }, WindowCase { "TFrmEditor-3", false },
        WindowCase { QString::fromUtf8("TFrmTümbalo-1"), false }, WindowCase { "", false }));

} // namespace
