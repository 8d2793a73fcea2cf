// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

// Small controls of the editor window that Qt has no ready-made widget for.

// The background colour box: a button showing the entry's colour as a swatch. A click asks
// for another colour (Clicked), Delete or Backspace asks to take the colour away (Cleared); the
// owner decides and writes the entry, which then shows here through SetValue. The value is
// a colour value (0x00BBGGRR, or a system colour with the high byte 0xFF) or null.
class TColorBox final : public QPushButton
{
    Q_OBJECT

public:
    explicit TColorBox(QWidget* Parent = nullptr);

    void SetValue(const QVariant& Value);
    const QVariant& Value() const { return FValue; }
    // The colour the swatch shows; invalid for null.
    QColor Color() const;

signals:
    void Cleared();

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void UpdateSwatch();

    QVariant FValue;
};

// The editor's picture control: shows one picture scaled to fit, centred, keeping its
// proportions. It takes no input; pictures come and go through the editor's buttons.
class TPictureView final : public QWidget
{
    Q_OBJECT

public:
    explicit TPictureView(QWidget* Parent = nullptr);

    void SetPicture(const QImage& Picture);
    void Clear() { SetPicture(QImage()); }
    const QImage& Picture() const { return FPicture; }
    bool HasPicture() const { return !FPicture.isNull(); }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QImage FPicture;
};
