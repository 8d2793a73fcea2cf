// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpWindow.h"

#include "WindowPlace.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

HelpWindow::HelpWindow(QWidget* parent, bool adultKeysNeedCtrl)
    : QDialog(parent)
    , m_helpText(new QPlainTextEdit(this))
    , m_okButton(new QPushButton(tr("OK"), this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    m_helpText->setObjectName(QStringLiteral("helpText"));
    m_okButton->setObjectName(QStringLiteral("okButton"));

    m_helpText->setReadOnly(true);
    m_helpText->setPlainText(helpLines(adultKeysNeedCtrl).join(QLatin1Char('\n')));
    m_okButton->setDefault(true);
    m_okButton->setAutoDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_helpText);
    layout->addLayout(buttons);

    resize(fittingSize());
    centerOnScreen(*this, parent ? parent->screen() : nullptr);
    setTitle();
    // Enter presses OK even while the text box has the focus.
    m_okButton->setFocus();
}

void HelpWindow::setTitle()
{
    setWindowTitle(tr("How to use Tumbalo"));
}

QStringList HelpWindow::helpLines(bool adultKeysNeedCtrl)
{
    QStringList lines {
        tr("尽管让宝宝玩键盘和鼠标，电脑会给他反馈，给他成就感，他自己能学会控制它们。不用当心会弄坏"),
        tr("系统，因为其它复杂的功能都被屏蔽了。也可以大人陪着宝宝玩，一起交流更有趣。因此有些功能键是"),
        tr("为大人设计的："),
        tr("Esc: 退出程序"),
        tr("F1 : 帮助"),
        tr("F2 : 编辑"),
        tr("F4 : 标记为能读字(+Ctrl则为读字失败)"),
        tr("F5 : 标记为能读图(+Ctrl则为读图失败)"),
        tr("F6 : 文字开关"),
        tr("F7 : 图片开关"),
        tr("F8 : 读词开关"),
        tr("F9 : 自动播放"),
        tr("F10: 最小化窗体"),
        tr("F11: 文字可否到窗体外"),
        tr("F12: 全屏切换"),
        // The play window's other keys, after the fifteen lines of the adult's function keys.
        tr("4  : 标记为读字失败(同 Ctrl+F4)"),
        tr("5  : 标记为读图失败(同 Ctrl+F5)"),
        tr("Enter: 读出当前的词(读词关闭时也读)"),
        tr("←/↑: 上一个词"),
        tr("F3 和其它键: 下一个词"),
        tr("鼠标左键/中键点文字: 下一个词"),
        tr("鼠标右键点文字: 换文字的颜色"),
        tr("滚轮: 文字变大/变小"),
    };
    if (adultKeysNeedCtrl) {
        // Esc, F1, F2, F10 and F12 act only with Ctrl: lines 4, 5, 6, 13 and 15.
        for (const int line : { 3, 4, 5, 12, 14 })
            lines[line].prepend(QStringLiteral("Ctrl+"));
    }
    return lines;
}

QSize HelpWindow::fittingSize() const
{
    // At least the window's designed size, and as large as the text needs so that it shows
    // without scrolling: lines wider than the screen allows wrap at that width.
    const QFontMetrics metrics(m_helpText->font());
    const int margins = 2 * (m_helpText->frameWidth() + qRound(m_helpText->document()->documentMargin()) + 6);
    const QRect free = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // Long lines wrap at a width that reads well.
    const int maxTextWidth = std::min(free.width() - 80, 720);
    int textWidth = 593 - 40;
    for (const QString& line : m_helpText->toPlainText().split(QLatin1Char('\n')))
        textWidth = std::max(textWidth, std::min(metrics.horizontalAdvance(line) + 8, maxTextWidth));
    int textHeight = 0;
    for (const QString& line : m_helpText->toPlainText().split(QLatin1Char('\n'))) {
        const QRect box = metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, line);
        textHeight += std::max(box.height(), metrics.lineSpacing());
    }
    const QSize text(textWidth + margins, textHeight + margins);
    const QMargins frame = layout()->contentsMargins();
    const int width = text.width() + frame.left() + frame.right();
    const int height
        = text.height() + layout()->spacing() + m_okButton->sizeHint().height() + frame.top() + frame.bottom();
    return { std::max(593, width), std::max(294, height) };
}
