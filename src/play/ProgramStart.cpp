// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramStart.h"

#include "Clipboard.h"
#include "Clock.h"
#include "CommandLineArgs.h"
#include "Error.h"
#include "EspeakSpeechEngine.h"
#include "InstanceChannel.h"
#include "KeyboardHandOver.h"
#include "Language.h"
#include "ListWindows.h"
#include "PlayWindow.h"
#include "QtFileDialogs.h"
#include "QtMessageBoxes.h"
#include "QtSoundDevice.h"
#include "TerminationSignals.h"
#include "WaylandKeyboardLock.h"
#include "X11KeyboardLock.h"

#include <QApplication>
#include <QFileInfo>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <malloc.h>

using namespace InstanceChannel;

namespace {

// Allocations from this size on are mapped on their own (see runProgram).
constexpr int LargeAllocation = 1 << 20;

bool isOneOf(const char* argument, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (std::strcmp(argument, name) == 0)
            return true;
    return false;
}

bool hasEnvironment(const char* name)
{
    return !qEnvironmentVariableIsEmpty(name);
}

} // namespace

CommandLineRequest commandLineRequest(int argc, char* argv[])
{
    if (argc < 2)
        return CommandLineRequest::Start;
    if (isOneOf(argv[1], { "--help", "-h", "-?" }))
        return CommandLineRequest::Help;
    if (isOneOf(argv[1], { "--version", "-v" }))
        return CommandLineRequest::Version;
    return CommandLineRequest::Start;
}

bool hasDesktopSession(int argc, char* argv[])
{
    if (hasEnvironment("QT_QPA_PLATFORM") || hasEnvironment("DISPLAY") || hasEnvironment("WAYLAND_DISPLAY"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (isOneOf(argv[i], { "-platform", "--platform" }))
            return true;
    return false;
}

QString commandLineUsage()
{
    return QCoreApplication::translate("ProgramStart",
        "用法: tumbalo [词表.tlo] [/IniFileName=文件]\n"
        "      tumbalo --help | --version\n"
        "\n"
        "给幼儿玩的程序: 每按一个键、点一下鼠标、转一下滚轮或自动播放每走一步,\n"
        "就显示并读出词表的下一个词条。打开 词表.tlo, 没有给出时打开一个新的未命名词表;\n"
        "如果另一个正在运行的 tumbalo 已经打开了 词表.tlo, 就把那个调到前面。\n"
        "F1 显示按键说明, F2 打开编辑器, Esc 结束程序。\n"
        "\n"
        "  -h, --help     显示本说明\n"
        "  -v, --version  显示程序的版本\n"
        "\n"
        "环境变量:\n"
        "  TUMBALO_LANG   界面语言: zh(中文)、en(英文)、语言环境名或 auto;\n"
        "                 没有设置时按编辑器里的选择, 再按桌面的语言环境\n"
        "  TUMBALO_HOME   存放工作文件和新词表的文件夹\n");
}

QString startFileArgument()
{
    const QStringList arguments = QCoreApplication::arguments();
    return arguments.size() > 1 ? arguments.at(1) : QString();
}

void activateCopy(std::uint32_t handle, const QString& folder)
{
    if (handle == 0)
        return;
    sendRestore(windowName(folder, handle), AnswerTimeoutMs);
}

bool findRunningCopy(bool restore, const QString& fileName, const QString& folder)
{
    const OpenListQuery block = makeCopyData(restore ? 1 : 0, fileName);
    const QString own = windowName(folder, ownHandle());
    std::uint32_t answer = 0;
    for (const QString& window : topLevelWindows(folder)) {
        if (!isPlayWindow(window))
            continue;
        // Asking our own socket would wait for an answer this very thread has to give.
        if (window == own)
            continue;
        answer = sendCopyData(window, block, AnswerTimeoutMs);
        if (answer == ownHandle())
            answer = 0; // a copy never counts itself
        if (answer != 0)
            break;
    }
    const bool found = answer != 0;
    if (restore && found)
        activateCopy(answer, folder);
    return found;
}

namespace {

// The lock of the platform the program runs on.
std::unique_ptr<KeyboardLock> platformLock(QtMessageBoxes& boxes)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return std::make_unique<WaylandKeyboardLock>(
            [&boxes](const QString& text) { boxes.showWarning(text, QObject::tr("警告")); });
    return std::make_unique<X11KeyboardLock>();
}

// The running program: the platform's services, the open list with its windows, and what lets
// other copies and the session reach them. The members are made in the order they are declared
// and go in the reverse order, so everything that reaches the windows goes before them, and
// the windows before the services they were given.
class Program
{
public:
    Program(QApplication& app, const QString& folder);

    // Shows the window with the start file and runs until it closes; the exit code.
    int run();

private:
    PlayServices makeServices();
    void onRestore();

    QtMessageBoxes m_boxes;
    QtFileDialogs m_dialogs;
    SystemClipboard m_board;
    std::unique_ptr<KeyboardLock> m_lock;
    ListWindows m_windows;
    PlayWindow& m_window; // the main window, of the windows above
    // From here on other copies may ask this one about its file, bring it to the front and
    // take the keyboard from it or give it back.
    KeyboardHandOver m_handOver;
    InstanceServer m_server;
    // The end of a session writes the list back as Esc does.
    TerminationSignals m_signals;
};

Program::Program(QApplication& app, const QString& folder)
    : m_lock(platformLock(m_boxes))
    , m_windows(makeServices())
    , m_window(m_windows.playWindow())
    , m_handOver(*m_lock, folder)
    , m_server([this](const OpenListQuery& block) { return m_window.wmCopyData(block); }, [this] { onRestore(); })
{
    m_boxes.setParent(&m_window);
    m_dialogs.setParent(&m_window);

    m_server.setActivateHandler(
        [this](bool active) { return m_handOver.onActivateApp(active, [this] { m_window.restoreFromOtherCopy(); }); });
    if (!m_server.listen(folder))
        std::fputs(QCoreApplication::translate("ProgramStart", "tumbalo: 其他正在运行的 tumbalo 无法联系到这一个(%1)\n")
                       .arg(folder)
                       .toUtf8()
                       .constData(),
            stderr);

    // A termination signal or the session manager's request closes the window, and a quit
    // that comes some other way still writes the list once.
    QObject::connect(&m_signals, &TerminationSignals::received, &m_window, [this] { m_window.endSession(); });
#if QT_CONFIG(sessionmanager)
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &m_window, [this](QSessionManager&) { m_window.endSession(); });
#endif
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &m_window, [this] { m_window.writeBackOnQuit(); });
}

PlayServices Program::makeServices()
{
    PlayServices services;
    services.tickClock = &SystemClock::instance();
    services.speech = std::make_unique<EspeakSpeechEngine>();
    services.sound = std::make_unique<QtSoundDevice>();
    services.boxes = &m_boxes;
    services.dialogs = &m_dialogs;
    services.board = &m_board;
    services.lock = m_lock.get();
    return services;
}

void Program::onRestore()
{
    m_window.restoreFromOtherCopy();
    // After the answer: the copy that asked waits for it and cannot answer now.
    QTimer::singleShot(0, &m_window, [this] { m_handOver.takeFromOthers(); });
}

int Program::run()
{
    const QString startFile = startFileArgument();
    m_window.associateFileType(startFile);
    m_window.showWithStartFile(startFile);
    m_handOver.takeFromOthers();
    const int result = QApplication::exec();
    m_handOver.giveBack();
    return result == 0 ? 0 : 1;
}

} // namespace

bool handOffToRunningCopy(const QString& folder)
{
    const QString name = startFileArgument();
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return false;
    return findRunningCopy(true, name, folder);
}

int runProgram(int argc, char* argv[])
{
    // Questions about the program are answered without a window; a start without any display
    // says so in one line instead of ending in the platform plugin's abort. Both in the
    // language the windows would show.
    const CommandLineRequest request = commandLineRequest(argc, argv);
    const bool desktop = hasDesktopSession(argc, argv);
    if (request != CommandLineRequest::Start || !desktop) {
        QCoreApplication answering(argc, argv);
        installTranslations();
        switch (request) {
        case CommandLineRequest::Help:
            std::fputs(commandLineUsage().toUtf8().constData(), stdout);
            return 0;
        case CommandLineRequest::Version:
            std::fputs(QCoreApplication::translate("ProgramStart", "tumbalo 版本 %1\n")
                           .arg(QStringLiteral(TUMBALO_VERSION))
                           .toUtf8()
                           .constData(),
                stdout);
            return 0;
        case CommandLineRequest::Start:
            break;
        }
        std::fputs(QCoreApplication::translate(
                       "ProgramStart", "tumbalo: 需要桌面会话才能运行(DISPLAY 和 WAYLAND_DISPLAY 都没有设置)\n")
                       .toUtf8()
                       .constData(),
            stderr);
        return 1;
    }

    makeCommandLineArgs(argc, argv);
    // Pictures decoded for a large screen take tens of megabytes each, one after the other.
    // The C library would serve them from its heap once the first has been freed, and keep
    // what they leave there; mapped on their own, each goes back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, LargeAllocation);
    // On a Wayland desktop the program runs natively, where the compositor can lock its
    // shortcuts for it; under XWayland neither lock would hold.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "wayland;xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tumbalo"));
    installTranslations();
    QApplication::setApplicationVersion(QStringLiteral(TUMBALO_VERSION));
    // Desktops match the window to the installed desktop entry, and so to its icon, by this.
    QGuiApplication::setDesktopFileName(QStringLiteral(TUMBALO_APP_ID));

    const QString folder = defaultFolder();
    if (handOffToRunningCopy(folder))
        return 0;

    try {
        Program program(app, folder);
        return program.run();
    } catch (const std::exception& failure) {
        QtMessageBoxes().showError(errorText(failure));
        return 1;
    }
}
