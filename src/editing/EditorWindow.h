// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GridSettings.h"
#include "Progress.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class Clipboard;
class ColorDialogs;
class FileDialogs;
class MessageBoxes;
class ProgressRunner;
class QMimeData;
class QTimer;
class EntryBoxes;
class ClipDialog;
class WordPresenter;
class WordList;
class WordView;

namespace Ui {
class EditorWindow;
}

// What the editor is given. Message boxes show its errors and the collection's questions;
// file dialogs choose the files and folders it opens, appends from and exports to; the
// clipboard takes and gives pictures. A missing colour chooser or progress reporter is
// replaced by the Qt one (QtColorDialogs, QtProgressRunner), so the program passes none and
// tests pass fakes. Everything behind these pointers must outlive the editor.
struct EditorServices
{
    MessageBoxes* boxes = nullptr;
    FileDialogs* dialogs = nullptr;
    Clipboard* board = nullptr;
    ColorDialogs* colors = nullptr;
    ProgressRunner* progress = nullptr;
};

// The adult's editor window for the word list: a filterable, sortable grid of the entries and,
// beside it, the current entry's boxes, picture and clip commands, the list commands (open,
// new, save, append, export, paste lines, delete duplicates), the voice list and two play
// settings (the automatic-play interval and the word's font face).
//
// The window is laid out in EditorWindow.ui; its parts do their own work and the editor ties
// them together: the grid (EditorGrid: columns, sort, row indicator, fill-drag, navigator),
// the entry boxes (EntryBoxes), the filter lists, the commands and the audio clip window.
// Beside the entry boxes, on a tab of its own, the progress page (ProgressPage) shows what
// the learning record says of the list; the filter "needs practice" shows only the entries
// whose latest mark was a failure or that were never marked.
//
// The grid shows the presenter's word view, which the presenter walks: the editor's filters
// and sort order decide which entries the child sees and in which order. The editor owns
// neither the presenter nor the view; when the presenter goes (its view with it), the editor
// lets go of both, so the two may go in either order. It owns the audio clip window.
//
// State files: on every save of the list the editor writes "Grid.ini" (columns and sort
// order), "Grid.Flt" (the word criterion) and the settings "photoFilter", "AutoFilter",
// "practiceFilter" and "VoiceName" into the list's working folder; after every opening it reads them back (see
// GridSettings). A file missing from an archive leaves that part as it was.
//
// Errors of the commands are shown through the message boxes and leave the window open; the
// save writes the list's state files itself and lets their errors stop the save.
class EditorWindow final : public QDialog
{
    Q_OBJECT

public:
    // The interval that a box without a decimal integer stands for, in milliseconds.
    static constexpr int DefaultInterval = 2000;

    explicit EditorWindow(EditorServices services, QWidget* parent = nullptr);
    ~EditorWindow() override;

    // --- What the play window calls ------------------------------------------------------------

    // Once, right after both exist: shows the presenter's word view in the grid, hands the
    // presenter to the audio clip window, fills the voice list and selects the voice in use,
    // and keeps the grid's state with the list (its aboutToSave() and opened()).
    void setWordPresenter(WordPresenter* presenter);
    WordPresenter* wordPresenter() const { return m_presenter; }
    // The word view the grid shows: the presenter's (nullptr before setWordPresenter).
    WordView* wordView() const;
    // The presenter opens fileName (a missing file gives an empty list under that name); on
    // success the caption names the list's file. False for a blank name, caption untouched.
    // Errors of opening reach the caller.
    bool openWordFile(const QString& fileName);
    // openWordFile for the adult's own choice of list. A list that cannot be read gets its
    // message, then in plain words that it could not be opened and nothing was changed; when its
    // ".~lo" backup opens, the adult is offered a copy of the backup to open, made beside it
    // under a new name (the list and the backup stay as they are). Gives the name of the list
    // now open, or the empty text when none was opened (nothing asked, called off, or failed).
    QString openWordFileOrBackup(const QString& fileName);
    void setFileOpened(bool value) { m_fileOpened = value; }
    bool fileOpened() const { return m_fileOpened; }
    // The interval box's text as a number; DefaultInterval when it is not a decimal integer.
    int getInterval() const;
    void setInterval(int milliseconds);
    QString getFontName() const;
    void setFontName(const QString& fontName);
    // The switch "adult keys need Ctrl" of the play window, kept with the list's display
    // settings by the play window.
    bool getAdultKeysNeedCtrl() const;
    void setAdultKeysNeedCtrl(bool value);

    // What a command did, told in the status line under the grid, without a box to click
    // away; it stays until the next one, or until the window is shown again. Errors and
    // refusals are boxes (showError, Refuse).
    void showStatusLine(const QString& text);
    QString statusLine() const;

signals:
    // A word file was opened (openWordFile succeeded and the list now has that name). newList:
    // no archive stands behind the name, so the list is new and empty; the editor has by then
    // taken its sort and filters off, and its display settings are the play window's to reset.
    void wordFileOpened(bool newList);

protected:
    // Files dropped from a file manager: one picture onto the picture box or onto an entry's
    // row becomes that entry's picture; pictures, folders of pictures, text files, word
    // archives and unpacked lists dropped anywhere else append their entries (see
    // PictureFiles::sort). Anything else is refused with a message, and nothing changes.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    // --- Event handlers, named as the form names them ---------------------------------------------

    void createClipDialog();
    void deleteClipDialog();
    void onShown();
    void onFocusedEntryChanged();
    void onGridFilterChanged();
    void onWordFilterEdited();
    void onPictureFilterChosen();
    void playClip();
    void showClipDialog();
    void choosePictureFile();
    void copyPicture();
    void onVoiceChosen();
    void speakWord();
    void appendFromFile();
    void appendFromFolder();
    void exportEntries();
    void save();
    void updateSaveAction();
    void openList();
    void newList();
    void pasteLines();
    void removeDuplicates();

private:
    // --- The window ----------------------------------------------------------------------------

    // Widens the list side, and the window with it as far as the screen allows, until the grid
    // shows all its columns without a horizontal scroll bar. On showing, and when a list is
    // opened while the window is shown.
    void fitListToColumns();

    // Wires the form's controls, the grid and the entry boxes to the handlers.
    void connectParts();
    // The presenter went (its view with it): nothing of it is used from now on.
    void presenterGone();
    // Runs a command; its error is shown instead of leaving the window.
    template <typename Command> void guarded(Command command);
    void showError(const QString& text);
    // A list command as the adult sees it: what the boxes and the grid hold goes into the
    // entry first; ready (when given) may then say why there is nothing to do and give false,
    // or raise; work runs under the progress dialog with caption and gives how many entries it
    // did; done learns that count and whether the adult let it finish. An error on the way is
    // shown instead. The window catches up with the list afterwards in any case.
    void runListCommand(const QString& caption, bool canCancel, const std::function<bool()>& ready,
        const std::function<int(const Progress&)>& work, const std::function<void(int count, bool finished)>& done);
    // A command that did nothing says why, in an information box.
    void refuse(const QString& text);
    // Tells the adult, once for each, of the entries whose picture or clip is damaged in the
    // list's archive (found while the editor is shown: the first call starts the search).
    void reportDamagedMedia();
    // In the status line; done holds %1 for count; a run stopped on the way says so first.
    void reportCount(const QString& done, int count, bool finished);
    // Why a folder gave no entries: it is the list's own folder, holds no list, or an empty one.
    QString whyNothingFromFolder(const QString& folder) const;
    WordList* wordList() const;
    void updateCaption();
    // The grid and the entry side catch up with the view once the event that changed it is
    // done: the view announces a new focus while the grid has not yet heard of the rows that
    // moved it, and a post marks the list changed only after the table announced the values.
    void scheduleRecordView();

    // --- The entry side ------------------------------------------------------------------------

    // The entry side follows the focused row: boxes enabled only while the grid shows rows,
    // the boxes' values, the row labels, the picture, the save action.
    void updateRecordView();
    void updateRowLabels();
    void showPicture();
    void pastePicture();
    void clearPicture();
    // Writes what the grid's cell editor and the entry boxes hold into the entry (what leaving
    // a box does); the commands that work on the list call it first.
    void postPendingEdits();
    // The navigator's post and cancel work while an entry is being edited: a cell editor is
    // open or a box holds typing.
    void updateNavigator();
    // The navigator's cancel: the boxes drop what was typed and show the entry again.
    void cancelTyped();

    // --- Drops ---------------------------------------------------------------------------------

    // The local files a drag brings, in its order; empty when it brings anything else too.
    static QStringList droppedFiles(const QMimeData* data);
    // Whether a drop at point (in the window's coordinates) lands on an entry's picture: the
    // grid's row under it (row), or the picture box (row -1: the current entry).
    bool pictureDropAt(const QPoint& point, int& row) const;
    // fileName becomes the picture of the grid's row at row (-1: the current entry).
    void dropPicture(int row, const QString& fileName);
    // files append what they hold, as the append command does, with its report.
    void dropOnList(const QStringList& files);

    // --- Filters -------------------------------------------------------------------------------

    void setWordFilter(const QString& text);
    // The grid filters anew with the filter lists' choices.
    void refreshFilter();
    // The grid's filter: the word criterion, when there is one.
    GridFilter gridFilter() const;
    void applyGridFilter(const GridFilter& filter);
    // A new list starts with the table's order and every entry shown, not the last list's.
    void clearSortAndFilters();

    // --- Word files ----------------------------------------------------------------------------

    void newWordFile();
    QString askOpenFileName(const QString& filter);
    // After fileName failed to open: says so, and gives the name of a fresh copy of its backup
    // when the backup opens and the adult wants it; else the empty text.
    QString offerBackupCopy(const QString& fileName);
    QString askFolderName();

    // --- The grid's state: written before every save, read after every opening -------------

    void saveGridSetting(WordList* collection);
    void loadGridSetting(WordList* collection);
    void saveFilterSetting(WordList* collection);
    void loadFilterSetting(WordList* collection);
    void saveVoiceSetting();
    // The list's voice; while the voices are not listed yet, kept until they are.
    void loadVoiceSetting();
    // The voice list from the presenter, with the voice in use selected, then a voice setting
    // that waited for it.
    void fillVoiceList();

    std::unique_ptr<Ui::EditorWindow> m_ui; // the form's controls, Qt children
    WordPresenter* m_presenter = nullptr;
    QPointer<WordView> m_view; // the presenter's
    ClipDialog* m_clipDialog = nullptr; // Qt child
    EntryBoxes* m_entryBoxes; // Qt child
    bool m_fileOpened = false;
    bool m_loadingSettings = false;
    bool m_voicesListed = false;
    QString m_pendingVoiceName; // a list's voice read before the voices were listed

    EditorServices m_services;
    QList<QMetaObject::Connection> m_listConnections; // to the presenter's list
    std::unique_ptr<ColorDialogs> m_ownColors;
    std::unique_ptr<ProgressRunner> m_ownProgress;

    QTimer* m_recordViewUpdate; // Qt child
    // The save action is also brought up to date now and then while the window is shown, as
    // the collection announces no change of its flag.
    QTimer* m_actionPoll; // Qt child
    bool m_reportingDamage = false; // the box about damaged pictures is open
};
