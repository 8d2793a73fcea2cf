// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

// Small controls of the editor window that Qt has no ready-made widget for.

// The background colour box: a button showing the entry's colour as a swatch. A click asks
// for another colour (clicked), Delete or Backspace asks to take the colour away (cleared); the
// owner decides and writes the entry, which then shows here through setValue. The value is
// a colour value (0x00BBGGRR, or a system colour with the high byte 0xFF) or null.
class ColorBox final : public QPushButton
{
    Q_OBJECT

public:
    explicit ColorBox(QWidget* parent = nullptr);

    void setValue(const QVariant& value);
    const QVariant& value() const { return m_value; }
    // The colour the swatch shows; invalid for null.
    QColor color() const;

signals:
    void cleared();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateSwatch();

    QVariant m_value;
};

// The editor's picture control: shows one picture scaled to fit, centred, keeping its
// proportions. It takes no input; pictures come and go through the editor's buttons.
class PictureView final : public QWidget
{
    Q_OBJECT

public:
    explicit PictureView(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    void clear() { setPicture(QImage()); }
    const QImage& picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};
