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
    return QStringLiteral("Usage: tumbalo [LIST.tlo] [/IniFileName=FILE]\n"
                          "       tumbalo --help | --version\n"
                          "\n"
                          "A play program for toddlers: every key, click, wheel turn or timer tick shows\n"
                          "and speaks the next entry of a word list. Opens LIST.tlo, or a new untitled\n"
                          "list; a running copy that has LIST.tlo open is brought to the front instead.\n"
                          "F1 shows the keys, F2 opens the editor, Esc ends the program.\n"
                          "\n"
                          "  -h, --help     this text\n"
                          "  -v, --version  the program's version\n"
                          "\n"
                          "Environment: TUMBALO_HOME names the folder for working files and new lists.\n");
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
    // says so in one line instead of ending in the platform plugin's abort.
    switch (CommandLineRequest(Argc, Argv)) {
    case TCommandLineRequest::Help:
        std::fputs(CommandLineUsage().toUtf8().constData(), stdout);
        return 0;
    case TCommandLineRequest::Version:
        std::printf("tumbalo %s\n", TUMBALO_VERSION);
        return 0;
    case TCommandLineRequest::Start:
        break;
    }
    if (!HasDesktopSession(Argc, Argv)) {
        std::fputs("tumbalo: needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", stderr);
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
            std::fprintf(stderr, "tumbalo: other copies cannot reach this one (%s)\n", qPrintable(Folder));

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
        Window.show();
        HandOver.TakeFromOthers();
        Window.LoadStartFile(StartFile);
        const int Result = App.exec();
        HandOver.GiveBack();
        return Result == 0 ? 0 : 1;
    } catch (const std::exception& Failure) {
        QtMessageBoxes().ShowError(ErrorText(Failure));
        return 1;
    }
}
