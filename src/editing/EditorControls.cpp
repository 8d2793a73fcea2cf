// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorControls.h"

#include "ColorValue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

#include <cstdint>

// --- ColorBox -------------------------------------------------------------------------------

ColorBox::ColorBox(QWidget* parent)
    : QPushButton(parent)
{
    // This is the size of the swatch pixmap that updateSwatch fills.
    setIconSize(QSize(48, 14));
    updateSwatch();
}

void ColorBox::setValue(const QVariant& value)
{
    // Any null variant, whatever its type, is stored as the plain null variant, so value() has
    // only one empty form.
    m_value = value.isNull() ? QVariant() : value;
    updateSwatch();
}

QColor ColorBox::color() const
{
    if (m_value.isNull())
        return {};
    // The cast keeps the low 32 bits, so a value stored as a signed number still has its high byte
    // 0xFF and is read as a system colour.
    return colorFromValue(static_cast<std::uint32_t>(m_value.toLongLong()), QApplication::palette());
}

void ColorBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        // The box itself does not change its value; the owner decides and writes the entry, which
        // then comes back through setValue.
        emit cleared();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void ColorBox::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateSwatch(); // system colours follow the theme
}

void ColorBox::updateSwatch()
{
    const QColor shown = color();
    if (!shown.isValid()) {
        setIcon(QIcon());
        setText(QString());
        return;
    }
    QPixmap swatch(iconSize());
    swatch.fill(shown);
    QPainter painter(&swatch);
    painter.setPen(palette().color(QPalette::WindowText));
    // The rectangle is shrunk by one pixel on the right and bottom so the outline's far edges fall
    // inside the pixmap.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    setIcon(QIcon(swatch));
    // The text is "#RRGGBB" in capitals, also for a system colour, which shows the colour the
    // current palette gives it.
    setText(shown.name(QColor::HexRgb).toUpper());
}

// --- PictureView ----------------------------------------------------------------------------

PictureView::PictureView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void PictureView::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void PictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_picture.isNull())
        return;
    // This is the area inside the one-pixel frame drawn above.
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    QSize size = m_picture.size();
    // Pictures are only ever scaled down; one that fits is drawn at its own size, centred.
    if (size.width() > inner.width() || size.height() > inner.height())
        size.scale(inner.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(inner.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}
