// SPDX-License-Identifier: GPL-3.0-or-later
// One language at a time: every text the play, help, editor and audio windows show (and Qt's
// own dialogs) is in the language chosen, except the few the program's design gives in
// English, which stand as written in both; and the help fits a small screen.

// The presenter's header needs the view whole.
#include "WordView.h"

#include "ClipDialog.h"
#include "EditorWindow.h"
#include "HelpWindow.h"
#include "PlayFixture.h"
#include "TestLanguage.h"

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

struct ShownText
{
    QString where; // object name and what of it
    QString text;
};

// Every text a person reads in window and its children: titles, captions, tool tips, list
// items, column captions, action texts. What comes from the word list (the shown word, the
// voices, the fonts) and the names of the languages in the language list are no program text.
QList<ShownText> shownTexts(QWidget* window)
{
    QList<ShownText> texts;
    const auto add = [&texts](const QObject* owner, const char* what, const QString& text) {
        if (!text.trimmed().isEmpty())
            texts.append({ owner->objectName() + QLatin1Char('.') + QLatin1String(what), text });
    };
    QList<QWidget*> widgets { window };
    widgets += window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (widget->isWindow())
            add(widget, "windowTitle", widget->windowTitle());
        add(widget, "toolTip", widget->toolTip());
        add(widget, "whatsThis", widget->whatsThis());
        add(widget, "statusTip", widget->statusTip());
        for (const QAction* action : widget->actions()) {
            add(action, "text", action->text());
            add(action, "toolTip", action->toolTip());
        }
        if (widget->objectName() == "wordLabel")
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            add(label, "text", label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(button, "text", button->text());
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            add(group, "title", group->title());
        if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            for (int tab = 0; tab < tabs->count(); ++tab) {
                add(tabs, "tabText", tabs->tabText(tab));
                add(tabs, "tabToolTip", tabs->tabToolTip(tab));
            }
        }
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            add(line, "placeholderText", line->placeholderText());
        if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
            add(memo, "text", memo->toPlainText());
        auto* combo = qobject_cast<QComboBox*>(widget);
        if (combo && !qobject_cast<QFontComboBox*>(combo)) {
            // Of the voices only the choice that lets the voice follow the text is ours.
            const bool onlyFirst = combo->objectName() == "languageBox" || combo->objectName() == "voiceBox";
            const int items = onlyFirst ? std::min(1, combo->count()) : combo->count();
            for (int item = 0; item < items; ++item)
                add(combo, "item", combo->itemText(item));
        }
        if (auto* table = qobject_cast<QTableView*>(widget); table && table->model()) {
            const QHeaderView* header = table->horizontalHeader();
            for (int column = 0; column < table->model()->columnCount(); ++column) {
                if (!header->isSectionHidden(column))
                    add(table, "column", table->model()->headerData(column, Qt::Horizontal).toString());
            }
        }
    }
    return texts;
}

// The texts the program's design gives in English, with their translation context: the
// Chinese interface shows them exactly as written, as the English one does.
struct EnglishText
{
    const char* context;
    const char* text;
};
const EnglishText WrittenInEnglish[] = {
    { "EditorWindow", "Editor" },
    { "EditorWindow", "Editor--" },
    { "EditorWindow", "Filter" },
    { "EditorWindow", "TTS" },
    { "EditorWindow", "Speak" },
    { "EditorWindow", "From folder" },
    { "EditorWindow", "Tumbalo(*.tlo)|*.tlo" },
    { "EditorWindow", "Tumbalo(*.tlo)|*.tlo|All file(*.*)|*.*" },
    { "EditorWindow", "Tumbalo(*.tlo)|*.tlo|Text file(*.txt)|*.txt" },
    { "HelpWindow", "OK" },
    { "HelpWindow", "How to use Tumbalo" },
    { "PlayWindow", "Loading..." },
    { "PlayWindow", "Tumbalo(*.tlo)|*.tlo" },
    { "WordPresenter", "Tumbalo(*.tlo)|*.tlo" },
    { "WordPresenter", "The current file has been modified, do you want to save it?" },
    { "WordList", "Fail to initial data." },
    { "WordArchive", "Fail to unzip %1 to %2: %3" },
    { "FileAssociation", "Fail to open " },
    { "SettingsFile", "Unable to write to %1" },
    { "PathUtils", "Empty string is not valid file name." },
    { "PathUtils", "The path of file \"%1\" does not exist, and fail to create it." },
};

// shown is one of those texts (the editor's caption with the list's path after it).
bool isWrittenInEnglish(const QString& shown)
{
    for (const EnglishText& english : WrittenInEnglish) {
        const QString text = QString::fromUtf8(english.text);
        if (shown == text || (text == "Editor--" && shown.startsWith(text)))
            return true;
    }
    return false;
}

bool hasChinese(const QString& text)
{
    static const QRegularExpression Han(QStringLiteral("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return Han.match(text).hasMatch();
}

// The English words a Chinese text may hold: names of keys and of the program.
QStringList englishWordsIn(const QString& text)
{
    static const QRegularExpression Word(QStringLiteral("[A-Za-z]{2,}\\d*"));
    static const QStringList Names { "Tumbalo", "Ctrl", "Esc", "Enter", "Super", "Alt", "Tab" };
    static const QRegularExpression FunctionKey(QStringLiteral("^F\\d+$"));
    QStringList found;
    for (auto match = Word.globalMatch(text); match.hasNext();) {
        const QString name = match.next().captured();
        if (!Names.contains(name) && !FunctionKey.match(name).hasMatch())
            found.append(name);
    }
    return found;
}

class LanguageTest : public PlayFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    // The windows are made after the language is installed, as the program does at start.
    void SetUp() override
    {
        ASSERT_EQ(m_language.set(GetParam()), QString::fromLatin1(GetParam()));
        PlayFixture::SetUp();
    }

    bool english() const { return QString::fromLatin1(GetParam()) == "en"; }

    // The texts of the play window, its editor, the audio clip window and the help, with the
    // adult's keys free or needing Ctrl.
    QList<ShownText> allTexts(bool adultKeysNeedCtrl)
    {
        HelpWindow help(m_window, adultKeysNeedCtrl);
        QList<ShownText> texts = shownTexts(m_window);
        texts += shownTexts(m_window->editor());
        texts += shownTexts(m_window->editor()->findChild<ClipDialog*>("ClipDialog"));
        texts += shownTexts(&help);
        return texts;
    }

    TestLanguage m_language;
};

TEST_P(LanguageTest, EveryWindowShowsOneLanguage)
{
    for (const bool ctrl : { false, true }) {
        const QList<ShownText> texts = allTexts(ctrl);
        ASSERT_GT(texts.size(), 60) << "the walk finds the windows' texts";
        for (const ShownText& shown : texts) {
            if (english()) {
                EXPECT_FALSE(hasChinese(shown.text)) << shown.where.toStdString() << ": " << shown.text.toStdString();
            } else if (!isWrittenInEnglish(shown.text)) {
                EXPECT_EQ(englishWordsIn(shown.text), QStringList())
                    << shown.where.toStdString() << ": " << shown.text.toStdString();
            }
        }
    }
}

TEST_P(LanguageTest, CaptionsAreThoseOfTheLanguage)
{
    EditorWindow* editor = m_window->editor();
    const auto text = [editor](const char* name) {
        auto* button = editor->findChild<QAbstractButton*>(QString::fromLatin1(name));
        return button ? button->text() : QString();
    };
    const QStringList helpLines = HelpWindow::helpLines(false);
    // The design's English texts as they are written in both languages.
    EXPECT_EQ(text("speakButton"), "Speak");
    EXPECT_EQ(text("fromFolderButton"), "From folder");
    EXPECT_EQ(editor->windowTitle(), "Editor");
    auto* filterBox = editor->findChild<QGroupBox*>("filterBox");
    ASSERT_NE(filterBox, nullptr);
    EXPECT_EQ(filterBox->title(), "Filter");
    HelpWindow help(m_window, false);
    EXPECT_EQ(help.windowTitle(), "How to use Tumbalo");
    if (english()) {
        EXPECT_EQ(text("clipButton"), "Edit clip...");
        EXPECT_EQ(helpLines.at(3), "Esc: quit the program");
    } else {
        // The Chinese texts as they are written.
        EXPECT_EQ(text("clipButton"), QString::fromUtf8("编辑音频..."));
        EXPECT_EQ(helpLines.at(3), QString::fromUtf8("Esc: 退出程序"));
    }
    // The help's lines: the fifteen of the adult's keys first, then the play window's others.
    ASSERT_GT(helpLines.size(), 15);
    const QStringList locked = HelpWindow::helpLines(true);
    ASSERT_EQ(locked.size(), helpLines.size());
    for (int line = 0; line < helpLines.size(); ++line) {
        const bool needsCtrl = QList<int> { 3, 4, 5, 12, 14 }.contains(line);
        EXPECT_EQ(locked.at(line), needsCtrl ? "Ctrl+" + helpLines.at(line) : helpLines.at(line)) << line;
    }
}

TEST_P(LanguageTest, TheDesignsEnglishTextsStandAsWritten)
{
    for (const EnglishText& written : WrittenInEnglish)
        EXPECT_EQ(QCoreApplication::translate(written.context, written.text), QString::fromUtf8(written.text))
            << written.context << ": " << written.text;
    // Texts of the program's own beyond them are in the chosen language.
    const QString progress = QCoreApplication::translate("EditorWindow", "Appending entries...");
    EXPECT_EQ(hasChinese(progress), !english()) << progress.toStdString();
}

TEST_P(LanguageTest, HelpNamesEveryKeyAndFitsASmallScreenWithoutScrolling)
{
    const QString text = HelpWindow::helpLines(true).join('\n');
    const QStringList keys { "Esc", "Enter", "F1 ", "F2 ", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11",
        "F12", "Ctrl+F4", "Ctrl+F5", "4  :", "5  :" };
    for (const QString& key : keys)
        EXPECT_TRUE(text.contains(key)) << key.toStdString();
    if (english()) {
        for (const char* mouse : { "Left/Up", "Right click", "middle click", "Wheel" })
            EXPECT_TRUE(text.contains(QLatin1String(mouse))) << mouse;
    } else {
        for (const char* mouse : { "←/↑", "右键", "中键", "滚轮" })
            EXPECT_TRUE(text.contains(QString::fromUtf8(mouse))) << mouse;
    }

    for (const bool ctrl : { false, true }) {
        HelpWindow help(m_window, ctrl);
        help.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
        // Room for the window's frame and a panel on a 1024 x 768 screen.
        EXPECT_LE(help.width(), 1024 - 16);
        EXPECT_LE(help.height(), 768 - 80);
        EXPECT_GE(help.width(), 593);
        EXPECT_GE(help.height(), 294);
        auto* memo = help.findChild<QPlainTextEdit*>("helpText");
        EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0) << "the whole text shows";
        EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);
    }
}

TEST_P(LanguageTest, QtsOwnDialogsAreTranslatedToo)
{
    QMessageBox box(QMessageBox::Question, QString(), QString(),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    for (const QMessageBox::StandardButton kind :
        { QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok }) {
        const QString caption = box.button(kind)->text();
        EXPECT_EQ(hasChinese(caption), !english()) << caption.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTest, ::testing::Values("en", "zh"));

} // namespace
