// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class ColorDialogs;
class QLineEdit;
class ColorBox;
class WordView;

// The entry side's boxes bound to the current entry of the word view: the word, category and
// status boxes and the background colour box show the focused entry's values and write what
// the adult changes back into it.
//
// Text typed into a box belongs to the entry it was typed for, wherever the focus goes
// meanwhile: leaving the box posts it into that entry (the focus stays where it went), a move
// of the view's focus posts it first, and an entry deleted takes it along. While the adult
// types for one entry and the focus has gone on to another, the boxes stay with the entry
// typed for until the typing is done. The colour box asks the colour chooser on a click and
// takes the colour away on Delete. Leaving a box without a change writes nothing.
//
// Ownership: a Qt child of the window, which owns the boxes too; the view (the presenter's)
// and the colour chooser are not owned, and the boxes let go of the view when it goes. Errors
// of a post that nobody asked for (leaving a box, a move of the focus) are reported through
// failed(); postTyped lets its errors reach the caller.
class EntryBoxes final : public QObject
{
    Q_OBJECT

public:
    EntryBoxes(QLineEdit* word, QLineEdit* category, QLineEdit* status, ColorBox* color, ColorDialogs* colors,
        QObject* parent);

    // The view whose focused entry the boxes edit (once).
    void setWordView(WordView* view);

    // The boxes edit the current entry, so they work only while the view shows one.
    void setEnabled(bool enabled);
    // The boxes show the current entry's values, but a box the adult is typing in keeps what
    // was typed.
    void show();
    // Writes what the text boxes hold into the entry they were typed for, when it differs.
    void postTyped();
    // What was typed and not yet written is dropped (the entry it was typed for goes).
    void dropTyped();
    // A text box holds typing not yet written.
    bool hasTyped() const;

signals:
    // A box was typed in or an entry was written: the save action follows.
    void editsChanged();
    void failed(const QString& message);

private:
    // Writes value into the field of the current entry.
    void postBoxValue(const QString& fieldName, const QVariant& value);
    // Writes what a text box holds into the entry it was typed for (m_entryRowId), wherever
    // that entry stands now; nothing when it was deleted.
    void postTypedText(QLineEdit* box, const QString& fieldName);
    // Before the view moves to another entry: the typed text goes into the entry it was typed
    // for while that is still the current one.
    void postBeforeMove();
    void chooseColor();
    void edColorCleared();
    // The view shows rows of a collection.
    bool hasRows() const;
    // Runs a post; its error goes to failed().
    template <typename Post> void reported(Post post);

    QLineEdit* m_wordEdit; // the window's
    QLineEdit* m_categoryEdit;
    QLineEdit* m_statusEdit;
    ColorBox* m_colorBox;
    ColorDialogs* m_colors;
    QPointer<WordView> m_view;
    // The RowID of the entry whose values the boxes hold (0 for none): text typed into a box
    // belongs to it, even when the focus has moved on meanwhile.
    qint32 m_entryRowId = 0;
    bool m_postingBeforeMove = false;
};
