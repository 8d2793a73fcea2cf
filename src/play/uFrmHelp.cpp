// SPDX-License-Identifier: GPL-3.0-or-later
#include "uFrmHelp.h"

#include "uWindowPlace.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

TFrmHelp::TFrmHelp(QWidget* Parent, bool AdultKeysNeedCtrl)
    : QDialog(Parent)
    , cxMemo1(new QPlainTextEdit(this))
    , cxButton1(new QPushButton(tr("OK"), this))
{
    setObjectName(QStringLiteral("FrmHelp"));
    cxMemo1->setObjectName(QStringLiteral("cxMemo1"));
    cxButton1->setObjectName(QStringLiteral("cxButton1"));

    cxMemo1->setReadOnly(true);
    cxMemo1->setPlainText(HelpLines(AdultKeysNeedCtrl).join(QLatin1Char('\n')));
    cxButton1->setDefault(true);
    cxButton1->setAutoDefault(true);
    connect(cxButton1, &QPushButton::clicked, this, &QDialog::accept);

    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(cxButton1);
    Buttons->addStretch();
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(cxMemo1);
    Layout->addLayout(Buttons);

    resize(FittingSize());
    CenterOnScreen(*this, Parent ? Parent->screen() : nullptr);
    FormCreate();
    // Enter presses OK even while the text box has the focus.
    cxButton1->setFocus();
}

void TFrmHelp::FormCreate()
{
    setWindowTitle(tr("How to use Tumbalo"));
}

QStringList TFrmHelp::HelpLines(bool AdultKeysNeedCtrl)
{
    QStringList Lines {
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
    if (AdultKeysNeedCtrl) {
        // Esc, F1, F2, F10 and F12 act only with Ctrl: lines 4, 5, 6, 13 and 15.
        for (const int Line : { 3, 4, 5, 12, 14 })
            Lines[Line].prepend(QStringLiteral("Ctrl+"));
    }
    return Lines;
}

QSize TFrmHelp::FittingSize() const
{
    // At least the window's designed size, and as large as the text needs so that it shows
    // without scrolling: lines wider than the screen allows wrap at that width.
    const QFontMetrics Metrics(cxMemo1->font());
    const int Margins = 2 * (cxMemo1->frameWidth() + qRound(cxMemo1->document()->documentMargin()) + 6);
    const QRect Free = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // Long lines wrap at a width that reads well.
    const int MaxTextWidth = std::min(Free.width() - 80, 720);
    int TextWidth = 593 - 40;
    for (const QString& Line : cxMemo1->toPlainText().split(QLatin1Char('\n')))
        TextWidth = std::max(TextWidth, std::min(Metrics.horizontalAdvance(Line) + 8, MaxTextWidth));
    int TextHeight = 0;
    for (const QString& Line : cxMemo1->toPlainText().split(QLatin1Char('\n'))) {
        const QRect Box = Metrics.boundingRect(QRect(0, 0, TextWidth, 100000), Qt::TextWordWrap, Line);
        TextHeight += std::max(Box.height(), Metrics.lineSpacing());
    }
    const QSize Text(TextWidth + Margins, TextHeight + Margins);
    const QMargins Frame = layout()->contentsMargins();
    const int Width = Text.width() + Frame.left() + Frame.right();
    const int Height
        = Text.height() + layout()->spacing() + cxButton1->sizeHint().height() + Frame.top() + Frame.bottom();
    return { std::max(593, Width), std::max(294, Height) };
}
