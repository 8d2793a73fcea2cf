// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceChannel.h"

#include "Text.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

#include <array>

namespace InstanceChannel {

namespace {

// The header is five little-endian 32-bit fields: message, parameter, dwData, data length and a
// zero.
constexpr int HeaderSize = 5 * 4;
constexpr int ConnectTimeoutMs = 2000;

// Connects to window; a socket file that refuses the connection belongs to a copy that is
// gone and is removed, so later starts do not ask it again.
bool connect(QLocalSocket& socket, const QString& window, int timeoutMs)
{
    socket.connectToServer(window);
    // The wait is capped at ConnectTimeoutMs, whatever timeout the caller gives.
    if (socket.waitForConnected(std::min(timeoutMs, ConnectTimeoutMs)))
        return true;
    if (socket.error() == QLocalSocket::ConnectionRefusedError) {
        const QFileInfo info(window);
        // Only an entry that is neither a directory nor a regular file is removed.
        if (info.exists() && !info.isDir() && !info.isFile())
            QFile::remove(window);
    }
    return false;
}

// Sends one request and waits for the four bytes of its answer; nullopt-like false when
// the answer did not come in time.
bool exchange(QLocalSocket& socket, const QByteArray& request, int timeoutMs, std::uint32_t& answer)
{
    // One deadline covers both the write and the read of the answer.
    const QDeadlineTimer deadline(timeoutMs);
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        // The remaining time is clamped to at least 1 ms, so even an expired deadline makes one
        // short wait before giving up.
        if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    // Only four bytes are read; anything after them is left on the socket.
    while (socket.bytesAvailable() < 4) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    const QByteArray bytes = socket.read(4);
    answer = qFromLittleEndian<std::uint32_t>(bytes.constData());
    return true;
}

} // namespace

// The file name goes as UTF-8 with a terminating NUL, and cbData counts the NUL, so "a.txt" gives
// cbData 6.
OpenListQuery makeCopyData(std::uint32_t number, const QString& fileName)
{
    OpenListQuery block;
    block.dwData = number;
    block.lpData = fileName.toUtf8();
    block.lpData.append('\0');
    block.cbData = static_cast<std::uint32_t>(block.lpData.size());
    return block;
}

QByteArray copyDataPath(const OpenListQuery& block)
{
    // The path is cut at the first NUL; data without one is taken whole.
    const qsizetype end = block.lpData.indexOf('\0');
    return end < 0 ? block.lpData : block.lpData.left(end);
}

QByteArray requestBytes(const Request& request)
{
    // lpData is cut to cbData bytes, and the header's length field is the size of that cut. A
    // cbData larger than the data sends only what there is.
    const QByteArray data = request.block.lpData.left(request.block.cbData);
    const std::array<std::uint32_t, 5> fields { request.message, request.parameter, request.block.dwData,
        std::uint32_t(data.size()), 0 };
    QByteArray bytes(HeaderSize, Qt::Uninitialized);
    for (std::size_t i = 0; i < fields.size(); ++i)
        qToLittleEndian<std::uint32_t>(fields[i], bytes.data() + 4 * i);
    return bytes + data;
}

RequestState readRequest(const QByteArray& bytes, Request& request, qsizetype& consumed)
{
    // Incomplete tells the caller to wait for more bytes; nothing is consumed.
    if (bytes.size() < HeaderSize)
        return RequestState::Incomplete;
    std::array<std::uint32_t, 5> fields {};
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i] = qFromLittleEndian<std::uint32_t>(bytes.constData() + 4 * i);
    const std::uint32_t message = fields[0], length = fields[3];
    // Only copy data, a system command with the restore parameter, and activate-app are accepted.
    // Anything else, or a length over MaxDataLength, is Broken at once instead of being waited on.
    const bool known
        = message == WmCopydata || (message == WmSyscommand && fields[1] == ScRestore) || message == WmActivateapp;
    if (!known || length > MaxDataLength)
        return RequestState::Broken;
    // Even with a valid header, the data may still be arriving: a length of 10 needs 30 bytes in
    // all.
    if (bytes.size() < HeaderSize + qsizetype(length))
        return RequestState::Incomplete;
    request = Request();
    request.message = message;
    request.parameter = fields[1];
    // Data is kept only for copy data. For the other messages the length still counts toward
    // consumed.
    if (message == WmCopydata) {
        request.block.dwData = fields[2];
        request.block.cbData = length;
        request.block.lpData = bytes.mid(HeaderSize, length);
    }
    consumed = HeaderSize + qsizetype(length);
    return RequestState::Complete;
}

QString defaultFolder()
{
    // The runtime location is used if the platform has one, else the temp folder; either way the
    // result ends with a slash.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

std::uint32_t ownHandle()
{
    // The process id serves as this copy's handle, giving each running copy its own socket name.
    return static_cast<std::uint32_t>(QCoreApplication::applicationPid());
}

QString windowName(const QString& folder, std::uint32_t handle)
{
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // Names have the form folder/class-handle; classNameOf takes them apart again.
    return path + PlayWindowClassName + QLatin1Char('-') + QString::number(handle);
}

QString classNameOf(const QString& windowName)
{
    const QString name = QFileInfo(windowName).fileName();
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    // The folder and everything from the last dash are dropped. A name without a dash is taken
    // whole, and the result is capped at 224 characters.
    return (dash < 0 ? name : name.left(dash)).left(224);
}

bool isPlayWindow(const QString& window)
{
    return sameTextAscii(classNameOf(window).toUtf8(), PlayWindowClassName.toUtf8());
}

QStringList topLevelWindows(const QString& folder)
{
    const QDir dir(folder);
    QStringList result;
    // QDir::System lists special files such as sockets. Keeping only what is neither a directory,
    // a regular file nor a symlink leaves those, sorted by name.
    for (const QFileInfo& info : dir.entryInfoList(QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!info.isDir() && !info.isFile() && !info.isSymLink())
            result.append(info.absoluteFilePath());
    }
    return result;
}

std::uint32_t sendCopyData(const QString& window, const OpenListQuery& block, int timeoutMs)
{
    QLocalSocket socket;
    // Each send uses a fresh socket and one request per connection. 0 stands for no connection or
    // no answer in time, as well as for a handler's own 0.
    if (!connect(socket, window, timeoutMs))
        return 0;
    std::uint32_t answer = 0;
    if (!exchange(socket, requestBytes({ WmCopydata, 0, block }), timeoutMs, answer))
        return 0;
    return answer;
}

bool sendRestore(const QString& window, int timeoutMs)
{
    QLocalSocket socket;
    if (!connect(socket, window, timeoutMs))
        return false;
    std::uint32_t answer = 0;
    // The value of the answer to a restore is ignored; only its arrival counts.
    return exchange(socket, requestBytes({ WmSyscommand, ScRestore, {} }), timeoutMs, answer);
}

std::uint32_t sendActivateApp(const QString& window, bool active, int timeoutMs)
{
    QLocalSocket socket;
    if (!connect(socket, window, timeoutMs))
        return 0;
    std::uint32_t answer = 0;
    if (!exchange(socket, requestBytes({ WmActivateapp, active ? 1u : 0u, {} }), timeoutMs, answer))
        return 0;
    return answer;
}

} // namespace InstanceChannel

using namespace InstanceChannel;

InstanceServer::InstanceServer(CopyDataHandler onCopyData, RestoreHandler onRestore, QObject* parent)
    : QObject(parent)
    , m_onCopyData(std::move(onCopyData))
    , m_onRestore(std::move(onRestore))
    , m_server(new QLocalServer(this))
{
    // UserAccessOption restricts the socket to the current user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::acceptConnections);
}

InstanceServer::~InstanceServer()
{
    m_server->close(); // removes the socket file
}

bool InstanceServer::listen(const QString& folder, std::uint32_t handle)
{
    // Closing first lets listen be called again with another folder or handle.
    m_server->close();
    QDir().mkpath(folder);
    const QString name = windowName(folder, handle);
    // removeServer clears a leftover socket file of the same name, which would otherwise make
    // listen fail.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

QString InstanceServer::fullServerName() const
{
    return m_server->isListening() ? m_server->fullServerName() : QString();
}

void InstanceServer::acceptConnections()
{
    // Several connections may be pending at once; each socket deletes itself once it disconnects.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // Bytes that arrived before readyRead was connected are read right away.
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void InstanceServer::readRequest(QLocalSocket* socket)
{
    Request request;
    qsizetype consumed = 0;
    // peek leaves the bytes on the socket until a whole request is there, and looks at no more
    // than the largest request.
    const RequestState state
        = InstanceChannel::readRequest(socket->peek(HeaderSize + MaxDataLength), request, consumed);
    if (state == RequestState::Incomplete)
        return; // the rest is on its way
    if (state == RequestState::Broken) {
        // A broken header aborts the connection without any answer.
        socket->abort();
        return;
    }
    // Only the request's own bytes are taken off the socket.
    socket->skip(consumed);

    std::uint32_t answer = 0;
    // Each handler is optional, and a missing one leaves the answer at 0. A restore always answers
    // 0.
    if (request.message == WmCopydata) {
        if (m_onCopyData)
            answer = m_onCopyData(request.block);
    } else if (request.message == WmSyscommand) {
        if (m_onRestore)
            m_onRestore();
    } else if (m_onActivate) {
        answer = m_onActivate(request.parameter != 0);
    }
    // The reply is always four little-endian bytes, after which this side disconnects, so each
    // connection carries one request.
    QByteArray reply(4, Qt::Uninitialized);
    qToLittleEndian<std::uint32_t>(answer, reply.data());
    socket->write(reply);
    socket->flush();
    socket->disconnectFromServer();
}
