// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

// The help window of F1: the keys for the adult beside the child, then the play window's other
// keys, in a read-only text box, and an OK button that is the default button. Shown modally by
// the play window and freed when it closes. When the adult's keys need Ctrl, their lines say
// so. The window is as large as its text needs (within the screen), so nothing scrolls.
class HelpWindow final : public QDialog
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr, bool adultKeysNeedCtrl = false);

    // The lines of the text box, in order: the fifteen lines of the adult's function keys,
    // then the other keys.
    static QStringList helpLines(bool adultKeysNeedCtrl = false);

private:
    void setTitle();
    // The designed size, grown to show the whole text.
    QSize fittingSize() const;

    QPlainTextEdit* m_helpText;
    QPushButton* m_okButton;
};
