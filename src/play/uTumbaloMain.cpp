// SPDX-License-Identifier: GPL-3.0-or-later
#include "uTumbaloMain.h"

#include "Clipboard.h"
#include "Clock.h"
#include "Error.h"
#include "EspeakSpeechEngine.h"
#include "InstanceChannel.h"
#include "QtFileDialogs.h"
#include "QtMessageBoxes.h"
#include "QtSoundDevice.h"
#include "TerminationSignals.h"
#include "WaylandKeyboardLock.h"
#include "X11KeyboardLock.h"
#include "uEXEParam.h"
#include "uFrmTumbalo.h"
#include "uKeyboardHandOver.h"
#include "uLanguage.h"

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

// Allocations from this size on are mapped on their own (see RunTumbalo).
constexpr int LargeAllocation = 1 << 20;

bool IsOneOf(const char* Argument, std::initializer_list<const char*> Names)
{
    for (const char* Name : Names)
        if (std::strcmp(Argument, Name) == 0)
            return true;
    return false;
}

bool HasEnvironment(const char* Name)
{
    return !qEnvironmentVariableIsEmpty(Name);
}

} // namespace

TCommandLineRequest CommandLineRequest(int Argc, char* Argv[])
{
    if (Argc < 2)
        return TCommandLineRequest::Start;
    if (IsOneOf(Argv[1], { "--help", "-h", "-?" }))
        return TCommandLineRequest::Help;
    if (IsOneOf(Argv[1], { "--version", "-v" }))
        return TCommandLineRequest::Version;
    return TCommandLineRequest::Start;
}

bool HasDesktopSession(int Argc, char* Argv[])
{
    if (HasEnvironment("QT_QPA_PLATFORM") || HasEnvironment("DISPLAY") || HasEnvironment("WAYLAND_DISPLAY"))
        return true;
    for (int I = 1; I < Argc; ++I)
        if (IsOneOf(Argv[I], { "-platform", "--platform" }))
            return true;
    return false;
}

QString CommandLineUsage()
{
    return QCoreApplication::translate("TumbaloMain",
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

bool SameTextAscii(const QByteArray& A, const QByteArray& B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype I = 0; I < A.size(); ++I) {
        char X = A.at(I);
        char Y = B.at(I);
        if (X >= 'A' && X <= 'Z')
            X = char(X - 'A' + 'a');
        if (Y >= 'A' && Y <= 'Z')
            Y = char(Y - 'A' + 'a');
        if (X != Y)
            return false;
    }
    return true;
}

QString StartFileArgument()
{
    const QStringList Arguments = QCoreApplication::arguments();
    return Arguments.size() > 1 ? Arguments.at(1) : QString();
}

bool IsPlayWindow(const QString& Window)
{
    return SameTextAscii(ClassNameOf(Window).toUtf8(), PlayWindowClassName.toUtf8());
}

void ActivateCopy(std::uint32_t Handle, const QString& Folder)
{
    if (Handle == 0)
        return;
    SendRestore(WindowName(Folder, Handle), AnswerTimeoutMs);
}

bool FindRunningCopy(bool Restore, const QString& FileName, const QString& Folder)
{
    const TCopyDataStruct Block = MakeCopyData(Restore ? 1 : 0, FileName);
    const QString Own = WindowName(Folder, OwnHandle());
    std::uint32_t Answer = 0;
    for (const QString& Window : TopLevelWindows(Folder)) {
        if (!IsPlayWindow(Window))
            continue;
        // Asking our own socket would wait for an answer this very thread has to give.
        if (Window == Own)
            continue;
        Answer = SendCopyData(Window, Block, AnswerTimeoutMs);
        if (Answer == OwnHandle())
            Answer = 0; // a copy never counts itself
        if (Answer != 0)
            break;
    }
    const bool Found = Answer != 0;
    if (Restore && Found)
        ActivateCopy(Answer, Folder);
    return Found;
}

bool HandOffToRunningCopy(const QString& Folder)
{
    const QString Name = StartFileArgument();
    if (Name.isEmpty() || !QFileInfo(Name).isFile())
        return false;
    return FindRunningCopy(true, Name, Folder);
}

int RunTumbalo(int Argc, char* Argv[])
{
    // Questions about the program are answered without a window; a start without any display
    // says so in one line instead of ending in the platform plugin's abort. Both in the
    // language the windows would show.
    const TCommandLineRequest Request = CommandLineRequest(Argc, Argv);
    const bool Desktop = HasDesktopSession(Argc, Argv);
    if (Request != TCommandLineRequest::Start || !Desktop) {
        QCoreApplication Answering(Argc, Argv);
        InstallTranslations();
        switch (Request) {
        case TCommandLineRequest::Help:
            std::fputs(CommandLineUsage().toUtf8().constData(), stdout);
            return 0;
        case TCommandLineRequest::Version:
            std::fputs(QCoreApplication::translate("TumbaloMain", "tumbalo 版本 %1\n")
                           .arg(QStringLiteral(TUMBALO_VERSION))
                           .toUtf8()
                           .constData(),
                stdout);
            return 0;
        case TCommandLineRequest::Start:
            break;
        }
        std::fputs(QCoreApplication::translate(
                       "TumbaloMain", "tumbalo: 需要桌面会话才能运行(DISPLAY 和 WAYLAND_DISPLAY 都没有设置)\n")
                       .toUtf8()
                       .constData(),
            stderr);
        return 1;
    }

    MakeExeParams(Argc, Argv);
    // Pictures decoded for a large screen take tens of megabytes each, one after the other.
    // The C library would serve them from its heap once the first has been freed, and keep
    // what they leave there; mapped on their own, each goes back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, LargeAllocation);
    // On a Wayland desktop the program runs natively, where the compositor can lock its
    // shortcuts for it; under XWayland neither lock would hold.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "wayland;xcb");
    QApplication App(Argc, Argv);
    QApplication::setApplicationName(QStringLiteral("Tumbalo"));
    InstallTranslations();
    QApplication::setApplicationVersion(QStringLiteral(TUMBALO_VERSION));
    // Desktops match the window to the installed desktop entry, and so to its icon, by this.
    QGuiApplication::setDesktopFileName(QStringLiteral(TUMBALO_APP_ID));

    const QString Folder = DefaultFolder();
    if (HandOffToRunningCopy(Folder))
        return 0;

    try {
        QtMessageBoxes Boxes;
        QtFileDialogs Dialogs;
        SystemClipboard Board;
        // The lock of the platform the program runs on.
        std::unique_ptr<KeyboardLock> LockOfPlatform;
        if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            LockOfPlatform = std::make_unique<WaylandKeyboardLock>(
                [&Boxes](const QString& Text) { Boxes.ShowWarning(Text, QObject::tr("警告")); });
        else
            LockOfPlatform = std::make_unique<X11KeyboardLock>();
        KeyboardLock& Lock = *LockOfPlatform;
        TPlayServices Services;
        Services.TickClock = &SystemClock::Instance();
        Services.Speech = std::make_unique<EspeakSpeechEngine>();
        Services.Sound = std::make_unique<QtSoundDevice>();
        Services.Boxes = &Boxes;
        Services.Dialogs = &Dialogs;
        Services.Board = &Board;
        Services.Lock = &Lock;

        TFrmTumbalo Window(std::move(Services));
        Boxes.SetParent(&Window);
        Dialogs.SetParent(&Window);

        // From here on other copies may ask this one about its file, bring it to the front and
        // take the keyboard from it or give it back.
        TKeyboardHandOver HandOver(Lock, Folder);
        TInstanceServer Server([&Window](const TCopyDataStruct& Block) { return Window.WMCopyData(Block); },
            [&Window, &HandOver] {
                Window.RestoreFromOtherCopy();
                // After the answer: the copy that asked waits for it and cannot answer now.
                QTimer::singleShot(0, &Window, [&HandOver] { HandOver.TakeFromOthers(); });
            });
        Server.SetActivateHandler([&Window, &HandOver](bool Active) {
            return HandOver.OnActivateApp(Active, [&Window] { Window.RestoreFromOtherCopy(); });
        });
        if (!Server.Listen(Folder))
            std::fputs(
                QCoreApplication::translate("TumbaloMain", "tumbalo: 其他正在运行的 tumbalo 无法联系到这一个(%1)\n")
                    .arg(Folder)
                    .toUtf8()
                    .constData(),
                stderr);

        // The end of a session writes the list back as Esc does: a termination signal or the
        // session manager's request closes the window, and a quit that comes some other way
        // still writes it once.
        TerminationSignals Signals;
        QObject::connect(&Signals, &TerminationSignals::Received, &Window, [&Window] { Window.EndSession(); });
#if QT_CONFIG(sessionmanager)
        QObject::connect(
            &App, &QGuiApplication::commitDataRequest, &Window, [&Window](QSessionManager&) { Window.EndSession(); });
#endif
        QObject::connect(&App, &QCoreApplication::aboutToQuit, &Window, [&Window] { Window.WriteBackOnQuit(); });

        const QString StartFile = StartFileArgument();
        Window.AssociateFileType(StartFile);
        Window.ShowWithStartFile(StartFile);
        HandOver.TakeFromOthers();
        const int Result = App.exec();
        HandOver.GiveBack();
        return Result == 0 ? 0 : 1;
    } catch (const std::exception& Failure) {
        QtMessageBoxes().ShowError(ErrorText(Failure));
        return 1;
    }
}
