// SPDX-License-Identifier: GPL-3.0-or-later
#include "uEditorControls.h"

#include "uColorValue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

#include <cstdint>

// --- TColorBox -------------------------------------------------------------------------------

TColorBox::TColorBox(QWidget* Parent)
    : QPushButton(Parent)
{
    setIconSize(QSize(48, 14));
    // Draws the empty state at once, so a new box shows neither icon nor text until SetValue.
    UpdateSwatch();
}

void TColorBox::SetValue(const QVariant& Value)
{
    // Any null variant, typed or not, is stored as a plain invalid QVariant, which Color() reports
    // as no colour.
    FValue = Value.isNull() ? QVariant() : Value;
    UpdateSwatch();
}

QColor TColorBox::Color() const
{
    if (FValue.isNull())
        return {};
    // The stored number is read as 64 bits and cut to 32. ColorFromValue gets the application
    // palette, so system colours resolve against the current theme.
    return ColorFromValue(static_cast<std::uint32_t>(FValue.toLongLong()), QApplication::palette());
}

void TColorBox::keyPressEvent(QKeyEvent* Event)
{
    // These keys only announce Cleared. The value stays until the owner calls SetValue.
    if (Event->key() == Qt::Key_Delete || Event->key() == Qt::Key_Backspace) {
        emit Cleared();
        Event->accept();
        return;
    }
    QPushButton::keyPressEvent(Event);
}

void TColorBox::changeEvent(QEvent* Event)
{
    QPushButton::changeEvent(Event);
    if (Event->type() == QEvent::PaletteChange)
        UpdateSwatch(); // system colours follow the theme
}

void TColorBox::UpdateSwatch()
{
    const QColor Shown = Color();
    if (!Shown.isValid()) {
        setIcon(QIcon());
        setText(QString());
        return;
    }
    QPixmap Swatch(iconSize());
    Swatch.fill(Shown);
    QPainter Painter(&Swatch);
    Painter.setPen(palette().color(QPalette::WindowText));
    // The outline is one pixel smaller so its right and bottom edges fall inside the pixmap.
    Painter.drawRect(Swatch.rect().adjusted(0, 0, -1, -1));
    Painter.end();
    setIcon(QIcon(Swatch));
    // The caption is the hex form in capitals, such as #FF8000.
    setText(Shown.name(QColor::HexRgb).toUpper());
}

// --- TPictureView ----------------------------------------------------------------------------

TPictureView::TPictureView(QWidget* Parent)
    : QWidget(Parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TPictureView::SetPicture(const QImage& Picture)
{
    FPicture = Picture;
    update();
}

void TPictureView::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Painter.setPen(palette().color(QPalette::Mid));
    Painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (FPicture.isNull())
        return;
    const QRect Inner = rect().adjusted(1, 1, -1, -1);
    QSize Size = FPicture.size();
    // Only pictures larger than the inner area shrink. Smaller ones keep their own size and are
    // just centred.
    if (Size.width() > Inner.width() || Size.height() > Inner.height())
        Size.scale(Inner.size(), Qt::KeepAspectRatio);
    QRect Target(QPoint(0, 0), Size);
    Target.moveCenter(Inner.center());
    Painter.setRenderHint(QPainter::SmoothPixmapTransform);
    Painter.drawImage(Target, FPicture);
}
