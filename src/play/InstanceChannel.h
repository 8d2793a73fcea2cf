// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QLocalServer;
class QLocalSocket;

// The channel between running copies of the program. Each running copy listens on a local
// socket named after its play window's class name and its process id ("PlayWindow-1234") in
// the user's runtime folder; listing that folder is how a starting copy finds the play windows
// of the running ones. Two requests travel on it, kept in the shape of the window messages
// copies once exchanged:
//
//   the copy-data query  message 0x004A: a caller-defined number and a zero-terminated file
//                        path; the answer is the handle of the copy that has the file open,
//                        or 0;
//   the restore request  message 0x0112 with 0xF120: the copy restores and raises itself;
//   the keyboard request message 0x001C: with 0, another copy's play window came to the front
//                        and this copy lets the keyboard go, answering 1 when it held it;
//                        with 1, this copy comes back to the front and takes the keyboard.
//
// A request is five little-endian 32-bit numbers (message, parameter, caller-defined number,
// data length, 0) followed by the data; the answer is one little-endian 32-bit number. A
// copy's handle is its process id, which is never 0.
namespace InstanceChannel {

constexpr std::uint32_t WmCopydata = 0x004A;
constexpr std::uint32_t WmSyscommand = 0x0112;
constexpr std::uint32_t ScRestore = 0xF120;
constexpr std::uint32_t WmActivateapp = 0x001C;

// The class name of the play window, which names every copy's socket.
inline const QString PlayWindowClassName = QStringLiteral("TFrmTumbalo");

// True when the socket window belongs to a play window: its class name equals
// PlayWindowClassName without regard to the case of ASCII letters.
bool isPlayWindow(const QString& window);

// Requests carry at most this much data; a longer one is refused unanswered.
constexpr std::uint32_t MaxDataLength = 64 * 1024;

// The copy-data block of a query: the caller-defined number, the data length (the path's
// bytes plus its terminating zero) and the data.
struct OpenListQuery
{
    std::uint32_t dwData = 0;
    std::uint32_t cbData = 0;
    QByteArray lpData;
};

// The block for fileName: its UTF-8 bytes followed by a zero byte.
OpenListQuery makeCopyData(std::uint32_t number, const QString& fileName);

// The path a block carries: its data up to the first zero byte (all of it when there is none).
QByteArray copyDataPath(const OpenListQuery& block);

// One request as a copy receives it: the message, its parameter and, for the copy-data query,
// the block (empty for the other requests, whatever data they carried).
struct Request
{
    std::uint32_t message = 0;
    std::uint32_t parameter = 0;
    OpenListQuery block;
};

// The bytes of one request, as sendCopyData, sendRestore and sendActivateApp write them.
QByteArray requestBytes(const Request& request);

// What the bytes a copy has received so far make of the request at their start.
enum class RequestState {
    Incomplete, // a well-formed start; the rest is on its way
    Broken, // an unknown message, or more data than MaxDataLength: the request is refused
    Complete, // the request is whole
};

// Reads the request at the start of bytes, which come from any process of the user and may
// be anything. When Complete, request holds it and consumed the number of its bytes.
RequestState readRequest(const QByteArray& bytes, Request& request, qsizetype& consumed);

// The folder the sockets live in: the user's runtime folder (XDG_RUNTIME_DIR), ending in "/".
QString defaultFolder();

// This copy's handle: its process id.
std::uint32_t ownHandle();

// The socket name of the copy with handle in folder.
QString windowName(const QString& folder, std::uint32_t handle);

// The class name a socket name carries: the text before its last "-", at most 224 characters
// (the rest of a longer name is cut, as a class-name buffer of 225 characters would cut it).
QString classNameOf(const QString& windowName);

// Full paths of every socket in folder, the candidates for play windows, in the order of
// their names. Other entries of the folder are left out.
QStringList topLevelWindows(const QString& folder);

// Sends the copy-data query to the socket window and waits for the answer. A socket that
// nobody listens on any more (a copy that died) is removed and answers 0; a copy that does
// not answer within timeoutMs also counts as 0.
std::uint32_t sendCopyData(const QString& window, const OpenListQuery& block, int timeoutMs);

// Sends the restore request to the socket window; false when the copy could not be reached.
bool sendRestore(const QString& window, int timeoutMs);

// Sends the keyboard request to the socket window: active false asks the copy to let the
// keyboard go, true to take it back. The copy's answer; 0 when it could not be reached.
std::uint32_t sendActivateApp(const QString& window, bool active, int timeoutMs);

// How long a starting copy waits for one running copy to answer. A copy that speaks answers
// after its speech, which lasts seconds; one that says nothing for this long is taken to be
// hung, and the start goes on without it.
constexpr int AnswerTimeoutMs = 20000;

} // namespace InstanceChannel

// The answering side: the listening socket of one running copy. Every request is read in the
// event loop of the thread the server lives in and answered by the two handlers: OnCopyData
// for the copy-data query (its result is the answer), onRestore for the restore request.
// Broken or oversized requests are dropped without an answer. The socket is removed again
// when the server is destroyed.
class InstanceServer final : public QObject
{
    Q_OBJECT

public:
    using CopyDataHandler = std::function<std::uint32_t(const InstanceChannel::OpenListQuery&)>;
    using RestoreHandler = std::function<void()>;
    using ActivateHandler = std::function<std::uint32_t(bool active)>;

    InstanceServer(CopyDataHandler onCopyData, RestoreHandler onRestore, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Starts listening as windowName(folder, handle), replacing a leftover socket of that name
    // (a copy that died with the same process id). False when the socket cannot be made.
    bool listen(
        const QString& folder = InstanceChannel::defaultFolder(), std::uint32_t handle = InstanceChannel::ownHandle());

    // The handler of the keyboard request; without one the request is answered with 0.
    void setActivateHandler(ActivateHandler onActivate) { m_onActivate = std::move(onActivate); }

    // The socket's full path; empty while not listening.
    QString fullServerName() const;

private:
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    CopyDataHandler m_onCopyData;
    RestoreHandler m_onRestore;
    ActivateHandler m_onActivate;
    QLocalServer* m_server;
};
