// SPDX-License-Identifier: GPL-3.0-or-later
// One language at a time: every text the play, help, editor and audio windows show (and Qt's
// own dialogs) is in the language chosen, except the few the program's design gives in
// English, which stand as written in both; and the help fits a small screen.

// The presenter's header needs the view whole.
#include "uWordView.h"

#include "PlayFixture.h"
#include "TestLanguage.h"
#include "uFrmAudio.h"
#include "uFrmEditor.h"
#include "uFrmHelp.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>

namespace {

struct TShownText
{
    QString Where; // object name and what of it
    QString Text;
};

// Every text a person reads in Window and its children: titles, captions, tool tips, list
// items, column captions, action texts. What comes from the word list (the shown word, the
// voices, the fonts) and the names of the languages in the language list are no program text.
QList<TShownText> ShownTexts(QWidget* Window)
{
    QList<TShownText> Texts;
    const auto Add = [&Texts](const QObject* Owner, const char* What, const QString& Text) {
        if (!Text.trimmed().isEmpty())
            Texts.append({ Owner->objectName() + QLatin1Char('.') + QLatin1String(What), Text });
    };
    QList<QWidget*> Widgets { Window };
    Widgets += Window->findChildren<QWidget*>();
    for (QWidget* Widget : Widgets) {
        if (Widget->isWindow())
            Add(Widget, "windowTitle", Widget->windowTitle());
        Add(Widget, "toolTip", Widget->toolTip());
        Add(Widget, "whatsThis", Widget->whatsThis());
        Add(Widget, "statusTip", Widget->statusTip());
        for (const QAction* Action : Widget->actions()) {
            Add(Action, "text", Action->text());
            Add(Action, "toolTip", Action->toolTip());
        }
        if (Widget->objectName() == "lblWord")
            continue;
        if (auto* Label = qobject_cast<QLabel*>(Widget))
            Add(Label, "text", Label->text());
        if (auto* Button = qobject_cast<QAbstractButton*>(Widget))
            Add(Button, "text", Button->text());
        if (auto* Group = qobject_cast<QGroupBox*>(Widget))
            Add(Group, "title", Group->title());
        if (auto* Tabs = qobject_cast<QTabWidget*>(Widget)) {
            for (int Tab = 0; Tab < Tabs->count(); ++Tab) {
                Add(Tabs, "tabText", Tabs->tabText(Tab));
                Add(Tabs, "tabToolTip", Tabs->tabToolTip(Tab));
            }
        }
        if (auto* Line = qobject_cast<QLineEdit*>(Widget))
            Add(Line, "placeholderText", Line->placeholderText());
        if (auto* Memo = qobject_cast<QPlainTextEdit*>(Widget))
            Add(Memo, "text", Memo->toPlainText());
        auto* Combo = qobject_cast<QComboBox*>(Widget);
        if (Combo && !qobject_cast<QFontComboBox*>(Combo)) {
            // Of the voices only the choice that lets the voice follow the text is ours.
            const bool OnlyFirst = Combo->objectName() == "edLanguage" || Combo->objectName() == "edVoiceList";
            const int Items = OnlyFirst ? std::min(1, Combo->count()) : Combo->count();
            for (int Item = 0; Item < Items; ++Item)
                Add(Combo, "item", Combo->itemText(Item));
        }
        if (auto* Table = qobject_cast<QTableView*>(Widget); Table && Table->model()) {
            const QHeaderView* Header = Table->horizontalHeader();
            for (int Column = 0; Column < Table->model()->columnCount(); ++Column) {
                if (!Header->isSectionHidden(Column))
                    Add(Table, "column", Table->model()->headerData(Column, Qt::Horizontal).toString());
            }
        }
    }
    return Texts;
}

// The texts the program's design gives in English, with their translation context: the
// Chinese interface shows them exactly as written, as the English one does.
struct TEnglishText
{
    const char* Context;
    const char* Text;
};
const TEnglishText WrittenInEnglish[] = {
    { "TFrmEditor", "Editor" },
    { "TFrmEditor", "Editor--" },
    { "TFrmEditor", "Filter" },
    { "TFrmEditor", "TTS" },
    { "TFrmEditor", "Speak" },
    { "TFrmEditor", "From folder" },
    { "TFrmEditor", "Tumbalo(*.tlo)|*.tlo" },
    { "TFrmEditor", "Tumbalo(*.tlo)|*.tlo|All file(*.*)|*.*" },
    { "TFrmEditor", "Tumbalo(*.tlo)|*.tlo|Text file(*.txt)|*.txt" },
    { "TFrmHelp", "OK" },
    { "TFrmHelp", "How to use Tumbalo" },
    { "TFrmTumbalo", "Loading..." },
    { "TFrmTumbalo", "Tumbalo(*.tlo)|*.tlo" },
    { "TWordData", "Tumbalo(*.tlo)|*.tlo" },
    { "TWordData", "The current file has been modified, do you want to save it?" },
    { "TWordData", "Fail to initial data." },
    { "TWordArchive", "Fail to unzip %1 to %2: %3" },
    { "TRegExt", "Fail to open " },
    { "TIniFileForEXE", "Unable to write to %1" },
    { "PathUtils", "Empty string is not valid file name." },
    { "PathUtils", "The path of file \"%1\" does not exist, and fail to create it." },
};

// Shown is one of those texts (the editor's caption with the list's path after it).
bool IsWrittenInEnglish(const QString& Shown)
{
    for (const TEnglishText& English : WrittenInEnglish) {
        const QString Text = QString::fromUtf8(English.Text);
        if (Shown == Text || (Text == "Editor--" && Shown.startsWith(Text)))
            return true;
    }
    return false;
}

bool HasChinese(const QString& Text)
{
    static const QRegularExpression Han(QStringLiteral("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return Han.match(Text).hasMatch();
}

// The English words a Chinese text may hold: names of keys and of the program.
QStringList EnglishWordsIn(const QString& Text)
{
    static const QRegularExpression Word(QStringLiteral("[A-Za-z]{2,}\\d*"));
    static const QStringList Names { "Tumbalo", "Ctrl", "Esc", "Enter", "Super", "Alt", "Tab" };
    static const QRegularExpression FunctionKey(QStringLiteral("^F\\d+$"));
    QStringList Found;
    for (auto Match = Word.globalMatch(Text); Match.hasNext();) {
        const QString Name = Match.next().captured();
        if (!Names.contains(Name) && !FunctionKey.match(Name).hasMatch())
            Found.append(Name);
    }
    return Found;
}

class LanguageTest : public PlayFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    // The windows are made after the language is installed, as the program does at start.
    void SetUp() override
    {
        ASSERT_EQ(Language.Set(GetParam()), QString::fromLatin1(GetParam()));
        PlayFixture::SetUp();
    }

    bool English() const { return QString::fromLatin1(GetParam()) == "en"; }

    // The texts of the play window, its editor, the audio clip window and the help, with the
    // adult's keys free or needing Ctrl.
    QList<TShownText> AllTexts(bool AdultKeysNeedCtrl)
    {
        TFrmHelp Help(Window.get(), AdultKeysNeedCtrl);
        QList<TShownText> Texts = ShownTexts(Window.get());
        Texts += ShownTexts(Window->Editor());
        Texts += ShownTexts(Window->Editor()->findChild<TFrmAudio*>("FrmAudio"));
        Texts += ShownTexts(&Help);
        return Texts;
    }

    TestLanguage Language;
};

TEST_P(LanguageTest, EveryWindowShowsOneLanguage)
{
    for (const bool Ctrl : { false, true }) {
        const QList<TShownText> Texts = AllTexts(Ctrl);
        ASSERT_GT(Texts.size(), 60) << "the walk finds the windows' texts";
        for (const TShownText& Shown : Texts) {
            if (English()) {
                EXPECT_FALSE(HasChinese(Shown.Text)) << Shown.Where.toStdString() << ": " << Shown.Text.toStdString();
            } else if (!IsWrittenInEnglish(Shown.Text)) {
                EXPECT_EQ(EnglishWordsIn(Shown.Text), QStringList())
                    << Shown.Where.toStdString() << ": " << Shown.Text.toStdString();
            }
        }
    }
}

TEST_P(LanguageTest, CaptionsAreThoseOfTheLanguage)
{
    TFrmEditor* Editor = Window->Editor();
    const auto Text = [Editor](const char* Name) {
        auto* Button = Editor->findChild<QAbstractButton*>(QString::fromLatin1(Name));
        return Button ? Button->text() : QString();
    };
    const QStringList HelpLines = TFrmHelp::HelpLines(false);
    // The design's English texts as they are written in both languages.
    EXPECT_EQ(Text("btnSpeak"), "Speak");
    EXPECT_EQ(Text("btnFromFolder"), "From folder");
    EXPECT_EQ(Editor->windowTitle(), "Editor");
    auto* FilterBox = Editor->findChild<QGroupBox*>("FilterBox");
    ASSERT_NE(FilterBox, nullptr);
    EXPECT_EQ(FilterBox->title(), "Filter");
    TFrmHelp Help(Window.get(), false);
    EXPECT_EQ(Help.windowTitle(), "How to use Tumbalo");
    if (English()) {
        EXPECT_EQ(Text("btnAudio"), "Edit clip...");
        EXPECT_EQ(HelpLines.at(3), "Esc: quit the program");
    } else {
        // The Chinese texts as they are written.
        EXPECT_EQ(Text("btnAudio"), QString::fromUtf8("编辑音频..."));
        EXPECT_EQ(HelpLines.at(3), QString::fromUtf8("Esc: 退出程序"));
    }
    // The help's lines: the fifteen of the adult's keys first, then the play window's others.
    ASSERT_GT(HelpLines.size(), 15);
    const QStringList Locked = TFrmHelp::HelpLines(true);
    ASSERT_EQ(Locked.size(), HelpLines.size());
    for (int Line = 0; Line < HelpLines.size(); ++Line) {
        const bool NeedsCtrl = QList<int> { 3, 4, 5, 12, 14 }.contains(Line);
        EXPECT_EQ(Locked.at(Line), NeedsCtrl ? "Ctrl+" + HelpLines.at(Line) : HelpLines.at(Line)) << Line;
    }
}

TEST_P(LanguageTest, TheDesignsEnglishTextsStandAsWritten)
{
    for (const TEnglishText& Written : WrittenInEnglish)
        EXPECT_EQ(QCoreApplication::translate(Written.Context, Written.Text), QString::fromUtf8(Written.Text))
            << Written.Context << ": " << Written.Text;
    // Texts of the program's own beyond them are in the chosen language.
    const QString Progress = QCoreApplication::translate("TFrmEditor", "Appending entries...");
    EXPECT_EQ(HasChinese(Progress), !English()) << Progress.toStdString();
}

TEST_P(LanguageTest, HelpNamesEveryKeyAndFitsASmallScreenWithoutScrolling)
{
    const QString Text = TFrmHelp::HelpLines(true).join('\n');
    const QStringList Keys { "Esc", "Enter", "F1 ", "F2 ", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11",
        "F12", "Ctrl+F4", "Ctrl+F5", "4  :", "5  :" };
    for (const QString& Key : Keys)
        EXPECT_TRUE(Text.contains(Key)) << Key.toStdString();
    if (English()) {
        for (const char* Mouse : { "Left/Up", "Right click", "middle click", "Wheel" })
            EXPECT_TRUE(Text.contains(QLatin1String(Mouse))) << Mouse;
    } else {
        for (const char* Mouse : { "←/↑", "右键", "中键", "滚轮" })
            EXPECT_TRUE(Text.contains(QString::fromUtf8(Mouse))) << Mouse;
    }

    for (const bool Ctrl : { false, true }) {
        TFrmHelp Help(Window.get(), Ctrl);
        Help.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Help));
        // Room for the window's frame and a panel on a 1024 x 768 screen.
        EXPECT_LE(Help.width(), 1024 - 16);
        EXPECT_LE(Help.height(), 768 - 80);
        EXPECT_GE(Help.width(), 593);
        EXPECT_GE(Help.height(), 294);
        auto* Memo = Help.findChild<QPlainTextEdit*>("cxMemo1");
        EXPECT_EQ(Memo->verticalScrollBar()->maximum(), 0) << "the whole text shows";
        EXPECT_EQ(Memo->horizontalScrollBar()->maximum(), 0);
    }
}

TEST_P(LanguageTest, QtsOwnDialogsAreTranslatedToo)
{
    QMessageBox Box(QMessageBox::Question, QString(), QString(),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    for (const QMessageBox::StandardButton Kind :
        { QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok }) {
        const QString Caption = Box.button(Kind)->text();
        EXPECT_EQ(HasChinese(Caption), !English()) << Caption.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTest, ::testing::Values("en", "zh"));

} // namespace
