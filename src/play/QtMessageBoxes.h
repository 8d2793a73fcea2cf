// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MessageBoxes.h"

#include <QPointer>
#include <QWidget>

// The message boxes on QMessageBox, modal to the given parent window (or application-modal
// when there is none), or over the modal window that is up (the editor, the audio clip
// window). An empty caption shows "Tumbalo".
class QtMessageBoxes final : public MessageBoxes
{
public:
    explicit QtMessageBoxes(QWidget* parent = nullptr);

    void setParent(QWidget* parent);

    void showError(const QString& text, const QString& caption = {}) override;
    void showWarning(const QString& text, const QString& caption = {}) override;
    void showInformation(const QString& text, const QString& caption = {}) override;
    Answer confirm(const QString& text, const QString& caption = {}) override;

private:
    QPointer<QWidget> m_parent;
};
