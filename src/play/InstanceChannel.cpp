// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceChannel.h"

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

constexpr int HeaderSize = 5 * 4;
constexpr int ConnectTimeoutMs = 2000;

// Connects to Window; a socket file that refuses the connection belongs to a copy that is
// gone and is removed, so later starts do not ask it again.
bool Connect(QLocalSocket& Socket, const QString& Window, int TimeoutMs)
{
    Socket.connectToServer(Window);
    if (Socket.waitForConnected(std::min(TimeoutMs, ConnectTimeoutMs)))
        return true;
    if (Socket.error() == QLocalSocket::ConnectionRefusedError) {
        const QFileInfo Info(Window);
        if (Info.exists() && !Info.isDir() && !Info.isFile())
            QFile::remove(Window);
    }
    return false;
}

// Sends one request and waits for the four bytes of its answer; nullopt-like false when
// the answer did not come in time.
bool Exchange(QLocalSocket& Socket, const QByteArray& Request, int TimeoutMs, std::uint32_t& Answer)
{
    const QDeadlineTimer Deadline(TimeoutMs);
    Socket.write(Request);
    while (Socket.bytesToWrite() > 0) {
        if (!Socket.waitForBytesWritten(int(std::max<qint64>(1, Deadline.remainingTime()))))
            return false;
    }
    while (Socket.bytesAvailable() < 4) {
        if (Deadline.hasExpired() || !Socket.waitForReadyRead(int(std::max<qint64>(1, Deadline.remainingTime()))))
            return false;
    }
    const QByteArray Bytes = Socket.read(4);
    Answer = qFromLittleEndian<std::uint32_t>(Bytes.constData());
    return true;
}

} // namespace

TCopyDataStruct MakeCopyData(std::uint32_t Number, const QString& FileName)
{
    TCopyDataStruct Block;
    Block.dwData = Number;
    Block.lpData = FileName.toUtf8();
    Block.lpData.append('\0');
    Block.cbData = static_cast<std::uint32_t>(Block.lpData.size());
    return Block;
}

QByteArray CopyDataPath(const TCopyDataStruct& Block)
{
    const qsizetype End = Block.lpData.indexOf('\0');
    return End < 0 ? Block.lpData : Block.lpData.left(End);
}

QByteArray RequestBytes(const TRequest& Request)
{
    const QByteArray Data = Request.Block.lpData.left(Request.Block.cbData);
    const std::array<std::uint32_t, 5> Fields { Request.Message, Request.Parameter, Request.Block.dwData,
        std::uint32_t(Data.size()), 0 };
    QByteArray Bytes(HeaderSize, Qt::Uninitialized);
    for (std::size_t I = 0; I < Fields.size(); ++I)
        qToLittleEndian<std::uint32_t>(Fields[I], Bytes.data() + 4 * I);
    return Bytes + Data;
}

TRequestState ReadRequest(const QByteArray& Bytes, TRequest& Request, qsizetype& Consumed)
{
    if (Bytes.size() < HeaderSize)
        return TRequestState::Incomplete;
    std::array<std::uint32_t, 5> Fields {};
    for (std::size_t I = 0; I < Fields.size(); ++I)
        Fields[I] = qFromLittleEndian<std::uint32_t>(Bytes.constData() + 4 * I);
    const std::uint32_t Message = Fields[0], Length = Fields[3];
    const bool Known
        = Message == WM_COPYDATA || (Message == WM_SYSCOMMAND && Fields[1] == SC_RESTORE) || Message == WM_ACTIVATEAPP;
    if (!Known || Length > MaxDataLength)
        return TRequestState::Broken;
    if (Bytes.size() < HeaderSize + qsizetype(Length))
        return TRequestState::Incomplete;
    Request = TRequest();
    Request.Message = Message;
    Request.Parameter = Fields[1];
    if (Message == WM_COPYDATA) {
        Request.Block.dwData = Fields[2];
        Request.Block.cbData = Length;
        Request.Block.lpData = Bytes.mid(HeaderSize, Length);
    }
    Consumed = HeaderSize + qsizetype(Length);
    return TRequestState::Complete;
}

QString DefaultFolder()
{
    QString Folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (Folder.isEmpty())
        Folder = QDir::tempPath();
    if (!Folder.endsWith(QLatin1Char('/')))
        Folder += QLatin1Char('/');
    return Folder;
}

std::uint32_t OwnHandle()
{
    return static_cast<std::uint32_t>(QCoreApplication::applicationPid());
}

QString WindowName(const QString& Folder, std::uint32_t Handle)
{
    QString Path = Folder;
    if (!Path.endsWith(QLatin1Char('/')))
        Path += QLatin1Char('/');
    return Path + PlayWindowClassName + QLatin1Char('-') + QString::number(Handle);
}

QString ClassNameOf(const QString& WindowName)
{
    const QString Name = QFileInfo(WindowName).fileName();
    const qsizetype Dash = Name.lastIndexOf(QLatin1Char('-'));
    return (Dash < 0 ? Name : Name.left(Dash)).left(224);
}

QStringList TopLevelWindows(const QString& Folder)
{
    const QDir Dir(Folder);
    QStringList Result;
    for (const QFileInfo& Info : Dir.entryInfoList(QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!Info.isDir() && !Info.isFile() && !Info.isSymLink())
            Result.append(Info.absoluteFilePath());
    }
    return Result;
}

std::uint32_t SendCopyData(const QString& Window, const TCopyDataStruct& Block, int TimeoutMs)
{
    QLocalSocket Socket;
    if (!Connect(Socket, Window, TimeoutMs))
        return 0;
    std::uint32_t Answer = 0;
    if (!Exchange(Socket, RequestBytes({ WM_COPYDATA, 0, Block }), TimeoutMs, Answer))
        return 0;
    return Answer;
}

bool SendRestore(const QString& Window, int TimeoutMs)
{
    QLocalSocket Socket;
    if (!Connect(Socket, Window, TimeoutMs))
        return false;
    std::uint32_t Answer = 0;
    return Exchange(Socket, RequestBytes({ WM_SYSCOMMAND, SC_RESTORE, {} }), TimeoutMs, Answer);
}

std::uint32_t SendActivateApp(const QString& Window, bool Active, int TimeoutMs)
{
    QLocalSocket Socket;
    if (!Connect(Socket, Window, TimeoutMs))
        return 0;
    std::uint32_t Answer = 0;
    if (!Exchange(Socket, RequestBytes({ WM_ACTIVATEAPP, Active ? 1u : 0u, {} }), TimeoutMs, Answer))
        return 0;
    return Answer;
}

} // namespace InstanceChannel

using namespace InstanceChannel;

TInstanceServer::TInstanceServer(TCopyDataHandler OnCopyData, TRestoreHandler OnRestore, QObject* Parent)
    : QObject(Parent)
    , FOnCopyData(std::move(OnCopyData))
    , FOnRestore(std::move(OnRestore))
    , FServer(new QLocalServer(this))
{
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, &TInstanceServer::AcceptConnections);
}

TInstanceServer::~TInstanceServer()
{
    FServer->close(); // removes the socket file
}

bool TInstanceServer::Listen(const QString& Folder, std::uint32_t Handle)
{
    FServer->close();
    QDir().mkpath(Folder);
    const QString Name = WindowName(Folder, Handle);
    QLocalServer::removeServer(Name);
    return FServer->listen(Name);
}

QString TInstanceServer::FullServerName() const
{
    return FServer->isListening() ? FServer->fullServerName() : QString();
}

void TInstanceServer::AcceptConnections()
{
    while (QLocalSocket* Socket = FServer->nextPendingConnection()) {
        connect(Socket, &QLocalSocket::disconnected, Socket, &QObject::deleteLater);
        connect(Socket, &QLocalSocket::readyRead, this, [this, Socket] { ReadRequest(Socket); });
        if (Socket->bytesAvailable() > 0)
            ReadRequest(Socket);
    }
}

void TInstanceServer::ReadRequest(QLocalSocket* Socket)
{
    TRequest Request;
    qsizetype Consumed = 0;
    const TRequestState State
        = InstanceChannel::ReadRequest(Socket->peek(HeaderSize + MaxDataLength), Request, Consumed);
    if (State == TRequestState::Incomplete)
        return; // the rest is on its way
    if (State == TRequestState::Broken) {
        Socket->abort();
        return;
    }
    Socket->skip(Consumed);

    std::uint32_t Answer = 0;
    if (Request.Message == WM_COPYDATA) {
        if (FOnCopyData)
            Answer = FOnCopyData(Request.Block);
    } else if (Request.Message == WM_SYSCOMMAND) {
        if (FOnRestore)
            FOnRestore();
    } else if (FOnActivate) {
        Answer = FOnActivate(Request.Parameter != 0);
    }
    QByteArray Reply(4, Qt::Uninitialized);
    qToLittleEndian<std::uint32_t>(Answer, Reply.data());
    Socket->write(Reply);
    Socket->flush();
    Socket->disconnectFromServer();
}
