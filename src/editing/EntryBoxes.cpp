// SPDX-License-Identifier: GPL-3.0-or-later
#include "EntryBoxes.h"

#include "ColorDialogs.h"
#include "ColorValue.h"
#include "DataTable.h"
#include "EditorControls.h"
#include "Error.h"
#include "StatusWords.h"
#include "TableModel.h"
#include "WordList.h"
#include "WordView.h"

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

EntryBoxes::EntryBoxes(
    QLineEdit* word, QLineEdit* category, QLineEdit* status, ColorBox* color, ColorDialogs* colors, QObject* parent)
    : QObject(parent)
    , m_wordEdit(word)
    , m_categoryEdit(category)
    , m_statusEdit(status)
    , m_colorBox(color)
    , m_colors(colors)
{
    for (const auto& [box, field] : { std::pair { m_wordEdit, WordField }, std::pair { m_categoryEdit, CategoryField },
             std::pair { m_statusEdit, StatusField } }) {
        connect(box, &QLineEdit::editingFinished, this,
            [this, box, field] { reported([&] { postTypedText(box, field); }); });
        connect(box, &QLineEdit::textEdited, this, &EntryBoxes::editsChanged);
    }
    // The status words to pick from; any other text may be typed as well.
    auto* words = new QCompleter(statusWords(), m_statusEdit);
    words->setCaseSensitivity(Qt::CaseInsensitive);
    m_statusEdit->setCompleter(words);
    connect(m_colorBox, &QPushButton::clicked, this, &EntryBoxes::chooseColor);
    connect(m_colorBox, &ColorBox::cleared, this, &EntryBoxes::edColorCleared);
}

void EntryBoxes::setWordView(WordView* view)
{
    m_view = view;
    connect(view, &WordView::focusAboutToMove, this, &EntryBoxes::postBeforeMove);
}

template <typename Post> void EntryBoxes::reported(Post post)
{
    try {
        post();
    } catch (const std::exception& failure) {
        emit failed(errorText(failure));
    }
}

bool EntryBoxes::hasRows() const
{
    return m_view && m_view->wordList() && m_view->rowCount() > 0;
}

void EntryBoxes::setEnabled(bool enabled)
{
    for (QWidget* box : std::initializer_list<QWidget*> { m_wordEdit, m_categoryEdit, m_statusEdit, m_colorBox })
        box->setEnabled(enabled);
}

bool EntryBoxes::hasTyped() const
{
    return m_wordEdit->isModified() || m_categoryEdit->isModified() || m_statusEdit->isModified();
}

void EntryBoxes::dropTyped()
{
    for (QLineEdit* box : { m_wordEdit, m_categoryEdit, m_statusEdit })
        box->setModified(false);
}

void EntryBoxes::show()
{
    const auto showText = [](QLineEdit* box, const QString& text) {
        // A box the adult is typing in keeps what was typed.
        if (box->hasFocus() && box->isModified())
            return;
        if (box->text() != text)
            box->setText(text);
        box->setModified(false);
    };
    const bool hasEntry = hasRows() && m_view->focusedRow() >= 0;
    WordList* collection = hasEntry ? m_view->wordList() : nullptr;
    const qint32 entry = hasEntry ? collection->currentRowId() : 0;
    // While the adult types for one entry and the focus has gone on to another, the boxes stay
    // with the entry typed for until the typing is done.
    const std::initializer_list<QLineEdit*> textBoxes { m_wordEdit, m_categoryEdit, m_statusEdit };
    const bool typing = std::any_of(
        textBoxes.begin(), textBoxes.end(), [](const QLineEdit* box) { return box->hasFocus() && box->isModified(); });
    if (typing && entry != m_entryRowId)
        return;
    m_entryRowId = entry;
    if (!hasEntry) {
        for (QLineEdit* box : textBoxes)
            showText(box, QString());
        m_colorBox->setValue(QVariant());
        return;
    }
    DataTable& table = collection->dataSet();
    showText(m_wordEdit, table.fieldByName(WordField).asString());
    showText(m_categoryEdit, table.fieldByName(CategoryField).asString());
    showText(m_statusEdit, statusWord(table.fieldByName(StatusField).asString()));
    m_colorBox->setValue(table.fieldByName(BackColorField).value());
}

void EntryBoxes::postTyped()
{
    if (m_wordEdit->isModified())
        postTypedText(m_wordEdit, WordField);
    if (m_categoryEdit->isModified())
        postTypedText(m_categoryEdit, CategoryField);
    if (m_statusEdit->isModified())
        postTypedText(m_statusEdit, StatusField);
    dropTyped();
}

void EntryBoxes::postBeforeMove()
{
    // The automatic-play timer walks the view while the adult types here.
    if (m_postingBeforeMove || !m_view || !m_view->wordList())
        return;
    m_postingBeforeMove = true;
    for (const auto& [box, field] : { std::pair { m_wordEdit, WordField }, std::pair { m_categoryEdit, CategoryField },
             std::pair { m_statusEdit, StatusField } }) {
        if (box->isModified())
            reported([&] { postTypedText(box, field); });
    }
    m_postingBeforeMove = false;
}

void EntryBoxes::postTypedText(QLineEdit* box, const QString& fieldName)
{
    box->setModified(false);
    if (!m_view || !m_view->wordList() || !box->isEnabled())
        return;
    TableModel* model = m_view->tableModel();
    DataTable& table = m_view->wordList()->dataSet();
    const int column = model ? model->fieldColumn(fieldName) : -1;
    const int row = m_view->tableRowOf(m_entryRowId);
    // A deleted entry takes what was typed for it along.
    if (column < 0 || row < 0 || table.notifying() || table.controlsDisabled()) {
        show();
        return;
    }
    const int current = table.recNo();
    // The status box shows the status codes as words and writes them back as codes.
    const QString text = box == m_statusEdit ? statusCode(box->text()) : box->text();
    if (table.value(row, column).toString() != text) {
        model->setData(model->index(row, column), text);
        // The entry typed for was no longer the current one: the focus goes back where it was.
        if (row != current && current >= 0 && current < table.recordCount())
            model->setCurrentRow(current);
    }
    show();
    emit editsChanged();
}

void EntryBoxes::postBoxValue(const QString& fieldName, const QVariant& value)
{
    if (!hasRows() || m_view->focusedRow() < 0)
        return;
    TableModel* model = m_view->tableModel();
    DataTable& table = m_view->wordList()->dataSet();
    const int column = model ? model->fieldColumn(fieldName) : -1;
    if (column < 0 || table.recNo() < 0)
        return;
    const QVariant old = table.fieldValue(column);
    // Leaving a box without a change writes nothing: an empty box over an empty field is no
    // change, so tabbing through the boxes does not mark the list as changed.
    const bool same = value.typeId() == QMetaType::QString || old.typeId() == QMetaType::QString
        ? old.toString() == value.toString()
        : old.isNull() == value.isNull() && (old.isNull() || old.toLongLong() == value.toLongLong());
    if (!same)
        model->setData(model->index(table.recNo(), column), value);
    show();
    emit editsChanged();
}

void EntryBoxes::chooseColor()
{
    if (!hasRows() || !m_colors)
        return;
    const std::optional<QColor> chosen = m_colors->getColor(m_colorBox->color());
    if (chosen && chosen->isValid())
        reported([&] { postBoxValue(BackColorField, static_cast<qint32>(valueFromColor(*chosen))); });
}

void EntryBoxes::edColorCleared()
{
    if (hasRows())
        reported([this] { postBoxValue(BackColorField, QVariant()); });
}
