// SPDX-License-Identifier: GPL-3.0-or-later
#include "uEntryBoxes.h"

#include "ColorDialogs.h"
#include "Error.h"
#include "uColorValue.h"
#include "uDataTable.h"
#include "uEditorControls.h"
#include "uStatusWords.h"
#include "uTableModel.h"
#include "uWordData.h"
#include "uWordView.h"

#include <QCompleter>
#include <QLineEdit>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

namespace {

const QString WordField = QStringLiteral("Word");
const QString CategoryField = QStringLiteral("Category");
const QString StatusField = QStringLiteral("Status");
const QString BackColorField = QStringLiteral("BackColor");

} // namespace

TEntryBoxes::TEntryBoxes(
    QLineEdit* Word, QLineEdit* Category, QLineEdit* Status, TColorBox* Color, ColorDialogs* Colors, QObject* Parent)
    : QObject(Parent)
    , edWord(Word)
    , edCategory(Category)
    , edStatus(Status)
    , edColor(Color)
    , FColors(Colors)
{
    for (const auto& [Box, Field] : { std::pair { edWord, WordField }, std::pair { edCategory, CategoryField },
             std::pair { edStatus, StatusField } }) {
        connect(Box, &QLineEdit::editingFinished, this,
            [this, Box, Field] { Reported([&] { PostTypedText(Box, Field); }); });
        connect(Box, &QLineEdit::textEdited, this, &TEntryBoxes::EditsChanged);
    }
    // The status words to pick from; any other text may be typed as well.
    auto* Words = new QCompleter(StatusWords(), edStatus);
    Words->setCaseSensitivity(Qt::CaseInsensitive);
    edStatus->setCompleter(Words);
    connect(edColor, &QPushButton::clicked, this, &TEntryBoxes::edColorClick);
    connect(edColor, &TColorBox::Cleared, this, &TEntryBoxes::edColorCleared);
}

void TEntryBoxes::SetWordView(TWordView* View)
{
    FView = View;
    connect(View, &TWordView::FocusAboutToMove, this, &TEntryBoxes::PostBeforeMove);
}

template <typename TPost> void TEntryBoxes::Reported(TPost Post)
{
    try {
        Post();
    } catch (const std::exception& Failure) {
        emit Failed(ErrorText(Failure));
    }
}

bool TEntryBoxes::HasRows() const
{
    return FView && FView->WordData() && FView->rowCount() > 0;
}

void TEntryBoxes::SetEnabled(bool Enabled)
{
    for (QWidget* Box : std::initializer_list<QWidget*> { edWord, edCategory, edStatus, edColor })
        Box->setEnabled(Enabled);
}

bool TEntryBoxes::HasTyped() const
{
    return edWord->isModified() || edCategory->isModified() || edStatus->isModified();
}

void TEntryBoxes::DropTyped()
{
    for (QLineEdit* Box : { edWord, edCategory, edStatus })
        Box->setModified(false);
}

void TEntryBoxes::Show()
{
    const auto ShowText = [](QLineEdit* Box, const QString& Text) {
        // A box the adult is typing in keeps what was typed.
        if (Box->hasFocus() && Box->isModified())
            return;
        if (Box->text() != Text)
            Box->setText(Text);
        Box->setModified(false);
    };
    const bool HasEntry = HasRows() && FView->FocusedRow() >= 0;
    TWordData* Collection = HasEntry ? FView->WordData() : nullptr;
    const qint32 Entry = HasEntry ? Collection->CurrentRowID() : 0;
    // While the adult types for one entry and the focus has gone on to another, the boxes stay
    // with the entry typed for until the typing is done.
    const std::initializer_list<QLineEdit*> TextBoxes { edWord, edCategory, edStatus };
    const bool Typing = std::any_of(
        TextBoxes.begin(), TextBoxes.end(), [](const QLineEdit* Box) { return Box->hasFocus() && Box->isModified(); });
    if (Typing && Entry != FEntryRowID)
        return;
    FEntryRowID = Entry;
    if (!HasEntry) {
        for (QLineEdit* Box : TextBoxes)
            ShowText(Box, QString());
        edColor->SetValue(QVariant());
        return;
    }
    TDataTable& Table = Collection->DataSet();
    ShowText(edWord, Table.FieldByName(WordField).AsString());
    ShowText(edCategory, Table.FieldByName(CategoryField).AsString());
    ShowText(edStatus, StatusWord(Table.FieldByName(StatusField).AsString()));
    edColor->SetValue(Table.FieldByName(BackColorField).Value());
}

void TEntryBoxes::PostTyped()
{
    if (edWord->isModified())
        PostTypedText(edWord, WordField);
    if (edCategory->isModified())
        PostTypedText(edCategory, CategoryField);
    if (edStatus->isModified())
        PostTypedText(edStatus, StatusField);
    DropTyped();
}

void TEntryBoxes::PostBeforeMove()
{
    // The automatic-play timer walks the view while the adult types here.
    if (FPostingBeforeMove || !FView || !FView->WordData())
        return;
    FPostingBeforeMove = true;
    for (const auto& [Box, Field] : { std::pair { edWord, WordField }, std::pair { edCategory, CategoryField },
             std::pair { edStatus, StatusField } }) {
        if (Box->isModified())
            Reported([&] { PostTypedText(Box, Field); });
    }
    FPostingBeforeMove = false;
}

void TEntryBoxes::PostTypedText(QLineEdit* Box, const QString& FieldName)
{
    Box->setModified(false);
    if (!FView || !FView->WordData() || !Box->isEnabled())
        return;
    TTableModel* Model = FView->TableModel();
    TDataTable& Table = FView->WordData()->DataSet();
    const int Column = Model ? Model->FieldColumn(FieldName) : -1;
    const int Row = FView->TableRowOf(FEntryRowID);
    // A deleted entry takes what was typed for it along.
    if (Column < 0 || Row < 0 || Table.Notifying() || Table.ControlsDisabled()) {
        Show();
        return;
    }
    const int Current = Table.RecNo();
    // The status box shows the status codes as words and writes them back as codes.
    const QString Text = Box == edStatus ? StatusCode(Box->text()) : Box->text();
    if (Table.Value(Row, Column).toString() != Text) {
        Model->setData(Model->index(Row, Column), Text);
        // The entry typed for was no longer the current one: the focus goes back where it was.
        if (Row != Current && Current >= 0 && Current < Table.RecordCount())
            Model->SetCurrentRow(Current);
    }
    Show();
    emit EditsChanged();
}

void TEntryBoxes::PostBoxValue(const QString& FieldName, const QVariant& Value)
{
    if (!HasRows() || FView->FocusedRow() < 0)
        return;
    TTableModel* Model = FView->TableModel();
    TDataTable& Table = FView->WordData()->DataSet();
    const int Column = Model ? Model->FieldColumn(FieldName) : -1;
    if (Column < 0 || Table.RecNo() < 0)
        return;
    const QVariant Old = Table.FieldValue(Column);
    // Leaving a box without a change writes nothing: an empty box over an empty field is no
    // change, so tabbing through the boxes does not mark the list as changed.
    const bool Same = Value.typeId() == QMetaType::QString || Old.typeId() == QMetaType::QString
        ? Old.toString() == Value.toString()
        : Old.isNull() == Value.isNull() && (Old.isNull() || Old.toLongLong() == Value.toLongLong());
    if (!Same)
        Model->setData(Model->index(Table.RecNo(), Column), Value);
    Show();
    emit EditsChanged();
}

void TEntryBoxes::edColorClick()
{
    if (!HasRows() || !FColors)
        return;
    const std::optional<QColor> Chosen = FColors->GetColor(edColor->Color());
    if (Chosen && Chosen->isValid())
        Reported([&] { PostBoxValue(BackColorField, static_cast<qint32>(ValueFromColor(*Chosen))); });
}

void TEntryBoxes::edColorCleared()
{
    if (HasRows())
        Reported([this] { PostBoxValue(BackColorField, QVariant()); });
}
