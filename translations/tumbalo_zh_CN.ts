<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>EspeakSpeechEngine</name>
    <message>
        <source>The speech engine cannot be started (espeak-ng data missing?).</source>
        <translation>语音合成引擎无法启动(是否缺少 espeak-ng 的数据?)。</translation>
    </message>
    <message>
        <source>The voice &quot;%1&quot; is not installed.</source>
        <translation>没有安装语音 &quot;%1&quot;。</translation>
    </message>
    <message>
        <source>The voice &quot;%1&quot; cannot be loaded.</source>
        <translation>无法载入语音 &quot;%1&quot;。</translation>
    </message>
    <message>
        <source>The speech engine failed to speak &quot;%1&quot;.</source>
        <translation>语音合成引擎无法读出 &quot;%1&quot;。</translation>
    </message>
</context>
<context>
    <name>FileIO</name>
    <message>
        <source>Cannot open the file &quot;%1&quot;: %2</source>
        <translation>无法打开文件 &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large (more than %2 MB).</source>
        <translation>文件 &quot;%1&quot; 太大(超过 %2 MB)。</translation>
    </message>
    <message>
        <source>Cannot read the file &quot;%1&quot;: %2</source>
        <translation>无法读取文件 &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: %2</source>
        <translation>无法写入文件 &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>它不是普通文件</translation>
    </message>
</context>
<context>
    <name>PathUtils</name>
    <message>
        <source>Empty string is not valid file name.</source>
        <translation>Empty string is not valid file name.</translation>
    </message>
    <message>
        <source>The path of file &quot;%1&quot; does not exist, and fail to create it.</source>
        <translation>The path of file &quot;%1&quot; does not exist, and fail to create it.</translation>
    </message>
</context>
<context>
    <name>PcmOutput</name>
    <message>
        <source>No sound output is available.</source>
        <translation>没有可用的声音输出设备。</translation>
    </message>
    <message>
        <source>The sound output &quot;%1&quot; cannot be opened.</source>
        <translation>无法打开声音输出设备 &quot;%1&quot;。</translation>
    </message>
    <message>
        <source>The sound output failed while playing.</source>
        <translation>声音输出设备在播放时出错。</translation>
    </message>
    <message>
        <source>The sound output stopped playing.</source>
        <translation>声音输出设备停止了播放。</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>这个桌面不让本程序锁住它自己的快捷键，宝宝按 Super 键或 Alt+Tab 等组合键可能会离开游戏。请大人留在旁边。</source>
        <translation>这个桌面不让本程序锁住它自己的快捷键，宝宝按 Super 键或 Alt+Tab 等组合键可能会离开游戏。请大人留在旁边。</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>警告</translation>
    </message>
</context>
<context>
    <name>QtProgressRunner</name>
    <message>
        <source>Tumbalo</source>
        <translation>Tumbalo</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>QtSoundDevice</name>
    <message>
        <source>No sound file is open.</source>
        <translation>没有打开声音文件。</translation>
    </message>
    <message>
        <source>No sound file is named.</source>
        <translation>没有指定声音文件。</translation>
    </message>
    <message>
        <source>The sound file &quot;%1&quot; cannot be opened: %2</source>
        <translation>无法打开声音文件 &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>The sound file &quot;%1&quot; has no sound channels.</source>
        <translation>声音文件 &quot;%1&quot; 没有声道。</translation>
    </message>
    <message>
        <source>The sound device is recording.</source>
        <translation>声音设备正在录音。</translation>
    </message>
    <message>
        <source>Recording needs a 16-bit PCM wave file, and &quot;%1&quot; is not one.</source>
        <translation>录音需要 16 位 PCM 的 WAV 文件,&quot;%1&quot; 不是。</translation>
    </message>
    <message>
        <source>No microphone is available.</source>
        <translation>没有可用的麦克风。</translation>
    </message>
    <message>
        <source>The sound file &quot;%1&quot; cannot be written: %2</source>
        <translation>无法写入声音文件 &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>The microphone &quot;%1&quot; cannot be opened.</source>
        <translation>无法打开麦克风 &quot;%1&quot;。</translation>
    </message>
    <message>
        <source>Nothing has been recorded into &quot;%1&quot;.</source>
        <translation>没有录下任何声音到 &quot;%1&quot;。</translation>
    </message>
    <message>
        <source>The sound file &quot;%1&quot; cannot be replaced.</source>
        <translation>无法替换声音文件 &quot;%1&quot;。</translation>
    </message>
    <message>
        <source>The sound file &quot;%1&quot; cannot be written.</source>
        <translation>无法写入声音文件 &quot;%1&quot;。</translation>
    </message>
</context>
<context>
    <name>DataPacket</name>
    <message>
        <source>The table could not be written as a data packet.</source>
        <translation>无法把词表写成数据包。</translation>
    </message>
    <message>
        <source>The data packet cannot be read: %1 (line %2, column %3).</source>
        <translation>无法读取数据包: %1(第 %2 行,第 %3 列)。</translation>
    </message>
    <message>
        <source>the packet is empty</source>
        <translation>数据包是空的</translation>
    </message>
    <message>
        <source>it holds no XML element</source>
        <translation>其中没有 XML 元素</translation>
    </message>
    <message>
        <source>the root element is &lt;%1&gt;, not &lt;DATAPACKET&gt;</source>
        <translation>根元素是 &lt;%1&gt;,不是 &lt;DATAPACKET&gt;</translation>
    </message>
    <message>
        <source>a field has no name</source>
        <translation>有一个字段没有名字</translation>
    </message>
    <message>
        <source>the field name &quot;%1&quot; cannot be used</source>
        <translation>不能使用字段名 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the field &quot;%1&quot; is defined twice</source>
        <translation>字段 &quot;%1&quot; 定义了两次</translation>
    </message>
    <message>
        <source>the text field &quot;%1&quot; has no valid WIDTH</source>
        <translation>文本字段 &quot;%1&quot; 没有有效的 WIDTH</translation>
    </message>
    <message>
        <source>the packet defines no fields</source>
        <translation>数据包没有定义任何字段</translation>
    </message>
    <message>
        <source>the value &quot;%1&quot; of the field &quot;%2&quot; in row %3 is not an integer</source>
        <translation>第 %3 行字段 &quot;%2&quot; 的值 &quot;%1&quot; 不是整数</translation>
    </message>
    <message>
        <source>the rows come before the field definitions</source>
        <translation>数据行出现在字段定义之前</translation>
    </message>
    <message>
        <source>the packet has no field definitions (METADATA/FIELDS)</source>
        <translation>数据包没有字段定义(METADATA/FIELDS)</translation>
    </message>
    <message>
        <source>the field &quot;%1&quot; has no type</source>
        <translation>字段“%1”没有类型</translation>
    </message>
    <message>
        <source>the field &quot;%1&quot; holds a nested table, which this program cannot keep</source>
        <translation>字段“%1”含有嵌套表，本程序无法保留</translation>
    </message>
</context>
<context>
    <name>DataTable</name>
    <message>
        <source>&quot;%1&quot; is not a valid integer value.</source>
        <translation>&quot;%1&quot; 不是有效的整数。</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; not found.</source>
        <translation>找不到字段 &apos;%1&apos;。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a valid integer value for the field &quot;%2&quot;.</source>
        <translation>&quot;%1&quot; 不是字段 &quot;%2&quot; 的有效整数。</translation>
    </message>
</context>
<context>
    <name>EditorGrid</name>
    <message>
        <source>字词</source>
        <translation>字词</translation>
    </message>
    <message>
        <source>类目</source>
        <translation>类目</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>状态</translation>
    </message>
</context>
<context>
    <name>ClipDialog</name>
    <message>
        <source>音频文件(*.mp3;*.wav)|*.mp3;*.wav|All files(*.*)|*.*</source>
        <translation>音频文件(*.mp3;*.wav)|*.mp3;*.wav|All files(*.*)|*.*</translation>
    </message>
    <message>
        <source>开始录音</source>
        <translation>开始录音</translation>
    </message>
    <message>
        <source>停止录音</source>
        <translation>停止录音</translation>
    </message>
    <message>
        <source>从文件导入...</source>
        <translation>从文件导入...</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>读词音频</source>
        <translation>读词音频</translation>
    </message>
</context>
<context>
    <name>EditorWindow</name>
    <message>
        <source>Editor</source>
        <translation>Editor</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>词:</source>
        <translation>词:</translation>
    </message>
    <message>
        <source>图片:</source>
        <translation>图片:</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>有图片</source>
        <translation>有图片</translation>
    </message>
    <message>
        <source>无图片</source>
        <translation>无图片</translation>
    </message>
    <message>
        <source>声音:</source>
        <translation>声音:</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>TTS</source>
        <translation>TTS</translation>
    </message>
    <message>
        <source>行数:</source>
        <translation>行数:</translation>
    </message>
    <message>
        <source>当前行:</source>
        <translation>当前行:</translation>
    </message>
    <message>
        <source>字词</source>
        <translation>字词</translation>
    </message>
    <message>
        <source>类目</source>
        <translation>类目</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>背景颜色</source>
        <translation>背景颜色</translation>
    </message>
    <message>
        <source>读词</source>
        <translation>读词</translation>
    </message>
    <message>
        <source>编辑音频...</source>
        <translation>编辑音频...</translation>
    </message>
    <message>
        <source>清除图片</source>
        <translation>清除图片</translation>
    </message>
    <message>
        <source>粘贴图片</source>
        <translation>粘贴图片</translation>
    </message>
    <message>
        <source>复制图片</source>
        <translation>复制图片</translation>
    </message>
    <message>
        <source>语音选择</source>
        <translation>语音选择</translation>
    </message>
    <message>
        <source>Speak</source>
        <translation>Speak</translation>
    </message>
    <message>
        <source>导出...</source>
        <translation>导出...</translation>
    </message>
    <message>
        <source>添加自...</source>
        <translation>添加自...</translation>
    </message>
    <message>
        <source>From folder</source>
        <translation>From folder</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>间隔时间:</source>
        <translation>间隔时间:</translation>
    </message>
    <message>
        <source>字体:</source>
        <translation>字体:</translation>
    </message>
    <message>
        <source>大人的功能键须按住 Ctrl（Esc、F1、F2、F10、F12）</source>
        <translation>大人的功能键须按住 Ctrl（Esc、F1、F2、F10、F12）</translation>
    </message>
    <message>
        <source>语言:</source>
        <translation>语言:</translation>
    </message>
    <message>
        <source>下次启动本程序时生效</source>
        <translation>下次启动本程序时生效</translation>
    </message>
    <message>
        <source>跟随桌面（下次启动生效）</source>
        <translation>跟随桌面（下次启动生效）</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>多行粘帖</source>
        <translation>多行粘帖</translation>
    </message>
    <message>
        <source>清除重复</source>
        <translation>清除重复</translation>
    </message>
    <message>
        <source>Tumbalo(*.tlo)|*.tlo</source>
        <translation>Tumbalo(*.tlo)|*.tlo</translation>
    </message>
    <message>
        <source>Tumbalo(*.tlo)|*.tlo|All file(*.*)|*.*</source>
        <translation>Tumbalo(*.tlo)|*.tlo|All file(*.*)|*.*</translation>
    </message>
    <message>
        <source>Tumbalo(*.tlo)|*.tlo|Text file(*.txt)|*.txt</source>
        <translation>Tumbalo(*.tlo)|*.tlo|Text file(*.txt)|*.txt</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>操作已取消。</source>
        <translation>操作已取消。</translation>
    </message>
    <message>
        <source>Editor--</source>
        <translation>Editor--</translation>
    </message>
    <message>
        <source>Appending entries...</source>
        <translation>正在添加词条...</translation>
    </message>
    <message>
        <source>找不到文件 &quot;%1&quot;,没有添加任何词条。</source>
        <translation>找不到文件 &quot;%1&quot;,没有添加任何词条。</translation>
    </message>
    <message>
        <source>已添加 %1 个词条。</source>
        <translation>已添加 %1 个词条。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 是当前词表自己的文件夹,没有添加任何词条。</source>
        <translation>&quot;%1&quot; 是当前词表自己的文件夹,没有添加任何词条。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 不是词表文件夹(其中没有词表文件 %2),没有添加任何词条。</source>
        <translation>&quot;%1&quot; 不是词表文件夹(其中没有词表文件 %2),没有添加任何词条。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 中的词表没有词条,没有添加任何词条。</source>
        <translation>&quot;%1&quot; 中的词表没有词条,没有添加任何词条。</translation>
    </message>
    <message>
        <source>Exporting...</source>
        <translation>正在导出...</translation>
    </message>
    <message>
        <source>已导出 %1 个词条到 &quot;%2&quot;。</source>
        <translation>已导出 %1 个词条到 &quot;%2&quot;。</translation>
    </message>
    <message>
        <source>导出已取消,没有写入 &quot;%1&quot;。</source>
        <translation>导出已取消,没有写入 &quot;%1&quot;。</translation>
    </message>
    <message>
        <source>Saving...</source>
        <translation>正在保存...</translation>
    </message>
    <message>
        <source>Pasting lines...</source>
        <translation>正在粘贴...</translation>
    </message>
    <message>
        <source>剪贴板中没有文字,没有添加任何词条。</source>
        <translation>剪贴板中没有文字,没有添加任何词条。</translation>
    </message>
    <message>
        <source>已粘贴 %1 个词条。</source>
        <translation>已粘贴 %1 个词条。</translation>
    </message>
    <message>
        <source>Deleting duplicates...</source>
        <translation>正在清除重复的词条...</translation>
    </message>
    <message>
        <source>没有重复的词条。</source>
        <translation>没有重复的词条。</translation>
    </message>
    <message>
        <source>已清除 %1 个重复的词条。</source>
        <translation>已清除 %1 个重复的词条。</translation>
    </message>
    <message>
        <source>练习:</source>
        <translation>练习:</translation>
    </message>
    <message>
        <source>最后一次标记为失败或从未标记过的词条</source>
        <translation>最后一次标记为失败或从未标记过的词条</translation>
    </message>
    <message>
        <source>只看需要练习的</source>
        <translation>只看需要练习的</translation>
    </message>
    <message>
        <source>词条</source>
        <translation>词条</translation>
    </message>
    <message>
        <source> 毫秒</source>
        <translation> 毫秒</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>进度</translation>
    </message>
    <message>
        <source>自动(随文字选择语音)</source>
        <translation>自动(随文字选择语音)</translation>
    </message>
    <message>
        <source>……还有 %1 个词条</source>
        <translation>……还有 %1 个词条</translation>
    </message>
    <message>
        <source>下列词条的图片或录音已损坏，无法显示或播放：

%1

保存词表时会原样保留这些文件，不会丢失。可以为这些词条重新选择图片或重新录音。</source>
        <translation>下列词条的图片或录音已损坏，无法显示或播放：

%1

保存词表时会原样保留这些文件，不会丢失。可以为这些词条重新选择图片或重新录音。</translation>
    </message>
    <message>
        <source>图片或录音已损坏</source>
        <translation>图片或录音已损坏</translation>
    </message>
    <message>
        <source>选择图片...</source>
        <translation>选择图片...</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>所有文件</source>
        <translation>所有文件</translation>
    </message>
    <message>
        <source>剪贴板中没有图片,也没有图片文件。</source>
        <translation>剪贴板中没有图片,也没有图片文件。</translation>
    </message>
    <message>
        <source>这些图片无法读取,没有添加:</source>
        <translation>这些图片无法读取,没有添加:</translation>
    </message>
    <message>
        <source>词表“%1”无法打开。这个文件没有被改动。</source>
        <translation>词表“%1”无法打开。这个文件没有被改动。</translation>
    </message>
    <message>
        <source>词表无法打开</source>
        <translation>词表无法打开</translation>
    </message>
    <message>
        <source>词表“%1”无法打开。这个文件没有被改动。

它的备份“%2”可以打开。要复制一份备份并打开这个副本吗？备份本身不会被改动。</source>
        <translation>词表“%1”无法打开。这个文件没有被改动。

它的备份“%2”可以打开。要复制一份备份并打开这个副本吗？备份本身不会被改动。</translation>
    </message>
    <message>
        <source>（备份副本）</source>
        <translation>（备份副本）</translation>
    </message>
    <message>
        <source>（备份副本 %1）</source>
        <translation>（备份副本 %1）</translation>
    </message>
    <message>
        <source>备份“%1”无法复制到它旁边。</source>
        <translation>备份“%1”无法复制到它旁边。</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>How to use Tumbalo</source>
        <translation>How to use Tumbalo</translation>
    </message>
    <message>
        <source>尽管让宝宝玩键盘和鼠标，电脑会给他反馈，给他成就感，他自己能学会控制它们。不用当心会弄坏</source>
        <translation>尽管让宝宝玩键盘和鼠标，电脑会给他反馈，给他成就感，他自己能学会控制它们。不用当心会弄坏</translation>
    </message>
    <message>
        <source>系统，因为其它复杂的功能都被屏蔽了。也可以大人陪着宝宝玩，一起交流更有趣。因此有些功能键是</source>
        <translation>系统，因为其它复杂的功能都被屏蔽了。也可以大人陪着宝宝玩，一起交流更有趣。因此有些功能键是</translation>
    </message>
    <message>
        <source>为大人设计的：</source>
        <translation>为大人设计的：</translation>
    </message>
    <message>
        <source>Esc: 退出程序</source>
        <translation>Esc: 退出程序</translation>
    </message>
    <message>
        <source>F1 : 帮助</source>
        <translation>F1 : 帮助</translation>
    </message>
    <message>
        <source>F2 : 编辑</source>
        <translation>F2 : 编辑</translation>
    </message>
    <message>
        <source>F4 : 标记为能读字(+Ctrl则为读字失败)</source>
        <translation>F4 : 标记为能读字(+Ctrl则为读字失败)</translation>
    </message>
    <message>
        <source>F5 : 标记为能读图(+Ctrl则为读图失败)</source>
        <translation>F5 : 标记为能读图(+Ctrl则为读图失败)</translation>
    </message>
    <message>
        <source>F6 : 文字开关</source>
        <translation>F6 : 文字开关</translation>
    </message>
    <message>
        <source>F7 : 图片开关</source>
        <translation>F7 : 图片开关</translation>
    </message>
    <message>
        <source>F8 : 读词开关</source>
        <translation>F8 : 读词开关</translation>
    </message>
    <message>
        <source>F9 : 自动播放</source>
        <translation>F9 : 自动播放</translation>
    </message>
    <message>
        <source>F10: 最小化窗体</source>
        <translation>F10: 最小化窗体</translation>
    </message>
    <message>
        <source>F11: 文字可否到窗体外</source>
        <translation>F11: 文字可否到窗体外</translation>
    </message>
    <message>
        <source>F12: 全屏切换</source>
        <translation>F12: 全屏切换</translation>
    </message>
    <message>
        <source>4  : 标记为读字失败(同 Ctrl+F4)</source>
        <translation>4  : 标记为读字失败(同 Ctrl+F4)</translation>
    </message>
    <message>
        <source>5  : 标记为读图失败(同 Ctrl+F5)</source>
        <translation>5  : 标记为读图失败(同 Ctrl+F5)</translation>
    </message>
    <message>
        <source>Enter: 读出当前的词(读词关闭时也读)</source>
        <translation>Enter: 读出当前的词(读词关闭时也读)</translation>
    </message>
    <message>
        <source>←/↑: 上一个词</source>
        <translation>←/↑: 上一个词</translation>
    </message>
    <message>
        <source>F3 和其它键: 下一个词</source>
        <translation>F3 和其它键: 下一个词</translation>
    </message>
    <message>
        <source>鼠标左键/中键点文字: 下一个词</source>
        <translation>鼠标左键/中键点文字: 下一个词</translation>
    </message>
    <message>
        <source>鼠标右键点文字: 换文字的颜色</source>
        <translation>鼠标右键点文字: 换文字的颜色</translation>
    </message>
    <message>
        <source>滚轮: 文字变大/变小</source>
        <translation>滚轮: 文字变大/变小</translation>
    </message>
</context>
<context>
    <name>PlayWindow</name>
    <message>
        <source>词表没有保存! 要换一个文件名保存吗?</source>
        <translation>词表没有保存! 要换一个文件名保存吗?</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Tumbalo(*.tlo)|*.tlo</source>
        <translation>Tumbalo(*.tlo)|*.tlo</translation>
    </message>
    <message>
        <source>不保存就退出吗? 没有保存的修改将会丢失!</source>
        <translation>不保存就退出吗? 没有保存的修改将会丢失!</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>词表里还没有词。
按 %1 打开编辑器，添加词语。</source>
        <translation>词表里还没有词。
按 %1 打开编辑器，添加词语。</translation>
    </message>
    <message>
        <source>没有符合编辑器筛选条件的词。
按 %1 打开编辑器，修改筛选条件。</source>
        <translation>没有符合编辑器筛选条件的词。
按 %1 打开编辑器，修改筛选条件。</translation>
    </message>
    <message>
        <source>正在保存词表，请稍候……</source>
        <translation>正在保存词表，请稍候……</translation>
    </message>
</context>
<context>
    <name>GridNavigator</name>
    <message>
        <source>第一个词条</source>
        <translation>第一个词条</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>上一页</translation>
    </message>
    <message>
        <source>上一个词条</source>
        <translation>上一个词条</translation>
    </message>
    <message>
        <source>下一个词条</source>
        <translation>下一个词条</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>下一页</translation>
    </message>
    <message>
        <source>最后一个词条</source>
        <translation>最后一个词条</translation>
    </message>
    <message>
        <source>插入词条</source>
        <translation>插入词条</translation>
    </message>
    <message>
        <source>追加词条</source>
        <translation>追加词条</translation>
    </message>
    <message>
        <source>删除词条</source>
        <translation>删除词条</translation>
    </message>
    <message>
        <source>编辑词条</source>
        <translation>编辑词条</translation>
    </message>
    <message>
        <source>提交修改</source>
        <translation>提交修改</translation>
    </message>
    <message>
        <source>取消修改</source>
        <translation>取消修改</translation>
    </message>
</context>
<context>
    <name>SettingsFile</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>Unable to write to %1</translation>
    </message>
</context>
<context>
    <name>LearningRecord</name>
    <message>
        <source>Cannot read the learning record %1: %2</source>
        <translation>无法读取学习记录 %1：%2</translation>
    </message>
    <message>
        <source>Cannot write the learning record %1: %2</source>
        <translation>无法写入学习记录 %1：%2</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>磁盘已满</translation>
    </message>
</context>
<context>
    <name>LogHandler</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>无法写入 %1</translation>
    </message>
</context>
<context>
    <name>WordPresenter</name>
    <message>
        <source>The current file has been modified, do you want to save it?</source>
        <translation>The current file has been modified, do you want to save it?</translation>
    </message>
    <message>
        <source>Tumbalo(*.tlo)|*.tlo</source>
        <translation>Tumbalo(*.tlo)|*.tlo</translation>
    </message>
    <message>
        <source>媒体设备初始化失败</source>
        <translation>媒体设备初始化失败</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>保存声音文件出错!</source>
        <translation>保存声音文件出错!</translation>
    </message>
    <message>
        <source>声音录制完毕!</source>
        <translation>声音录制完毕!</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>There is no entry shown to keep the clip with.</source>
        <translation>没有显示的词条来保存这段声音。</translation>
    </message>
    <message>
        <source>There is no voice number %1; %2 voices are installed.</source>
        <translation>没有第 %1 个语音;只安装了 %2 个语音。</translation>
    </message>
</context>
<context>
    <name>MediaStore</name>
    <message>
        <source>Cannot write the picture &quot;%1&quot;: %2</source>
        <translation>无法写入图片 &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Cannot read the picture &quot;%1&quot;: %2</source>
        <translation>无法读取图片 &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>PictureFiles</name>
    <message>
        <source>&quot;%1&quot; is not a picture.</source>
        <translation>&quot;%1&quot; 不是图片。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a picture: %2</source>
        <translation>&quot;%1&quot; 不是图片:%2</translation>
    </message>
    <message>
        <source>Cannot convert the picture &quot;%1&quot;: %2</source>
        <translation>无法转换图片 &quot;%1&quot;:%2</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; holds no pictures.</source>
        <translation>文件夹 &quot;%1&quot; 中没有图片。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither a picture, nor a word list, nor a text file.</source>
        <translation>&quot;%1&quot; 既不是图片,也不是词表或文本文件。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither a file nor a folder.</source>
        <translation>&quot;%1&quot; 既不是文件,也不是文件夹。</translation>
    </message>
    <message>
        <source>There is no file or folder &quot;%1&quot;.</source>
        <translation>找不到文件或文件夹 &quot;%1&quot;。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a sound without a picture of the same name beside it.</source>
        <translation>&quot;%1&quot; 是声音文件,但旁边没有同名的图片。</translation>
    </message>
</context>
<context>
    <name>ProgressModel</name>
    <message>
        <source>（已删除的词条 %1）</source>
        <translation>（已删除的词条 %1）</translation>
    </message>
    <message>
        <source>从未</source>
        <translation>从未</translation>
    </message>
    <message>
        <source>字词</source>
        <translation>字词</translation>
    </message>
    <message>
        <source>类目</source>
        <translation>类目</translation>
    </message>
    <message>
        <source>能读字</source>
        <translation>能读字</translation>
    </message>
    <message>
        <source>读字失败</source>
        <translation>读字失败</translation>
    </message>
    <message>
        <source>能读图</source>
        <translation>能读图</translation>
    </message>
    <message>
        <source>读图失败</source>
        <translation>读图失败</translation>
    </message>
    <message>
        <source>最后标记</source>
        <translation>最后标记</translation>
    </message>
</context>
<context>
    <name>ProgressPage</name>
    <message>
        <source>类目:</source>
        <translation>类目:</translation>
    </message>
    <message>
        <source>能读</source>
        <translation>能读</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>最近四周每天的标记</source>
        <translation>最近四周每天的标记</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>从未</source>
        <translation>从未</translation>
    </message>
</context>
<context>
    <name>FileAssociation</name>
    <message>
        <source>Fail to open </source>
        <translation>Fail to open </translation>
    </message>
</context>
<context>
    <name>StatusWords</name>
    <message>
        <source>能读字</source>
        <translation>能读字</translation>
    </message>
    <message>
        <source>读字失败</source>
        <translation>读字失败</translation>
    </message>
    <message>
        <source>能读图</source>
        <translation>能读图</translation>
    </message>
    <message>
        <source>读图失败</source>
        <translation>读图失败</translation>
    </message>
</context>
<context>
    <name>WaveFile</name>
    <message>
        <source>The sound file &quot;%1&quot; cannot be written: %2</source>
        <translation>无法写入声音文件 &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is not a wave sound file.</source>
        <translation>文件 &quot;%1&quot; 不是 WAV 声音文件。</translation>
    </message>
</context>
<context>
    <name>WordArchive</name>
    <message>
        <source>Fail to zip %1 to %2: %3</source>
        <translation>无法把 %1 压缩到 %2: %3</translation>
    </message>
    <message>
        <source>Fail to unzip %1 to %2: %3</source>
        <translation>Fail to unzip %1 to %2: %3</translation>
    </message>
    <message>
        <source>%1 GiB</source>
        <translation>%1 GiB</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 字节</translation>
    </message>
    <message>
        <source>the folder does not exist</source>
        <translation>文件夹不存在</translation>
    </message>
    <message>
        <source>no archive name was given</source>
        <translation>没有给出压缩文件名</translation>
    </message>
    <message>
        <source>a folder has the archive&apos;s name</source>
        <translation>有一个文件夹与压缩文件同名</translation>
    </message>
    <message>
        <source>the archive is read-only</source>
        <translation>压缩文件是只读的</translation>
    </message>
    <message>
        <source>the archive&apos;s folder does not exist</source>
        <translation>压缩文件所在的文件夹不存在</translation>
    </message>
    <message>
        <source>the archive&apos;s folder cannot be written: %1</source>
        <translation>无法写入压缩文件所在的文件夹: %1</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>无法读取 %1</translation>
    </message>
    <message>
        <source>cannot add %1: %2</source>
        <translation>无法添加 %1: %2</translation>
    </message>
    <message>
        <source>the archive does not exist</source>
        <translation>压缩文件不存在</translation>
    </message>
    <message>
        <source>the archive is not a file</source>
        <translation>压缩文件不是一个文件</translation>
    </message>
    <message>
        <source>the file is not a ZIP archive, or it is truncated</source>
        <translation>这个文件不是 ZIP 压缩文件,或者不完整</translation>
    </message>
    <message>
        <source>the archive is damaged (%1)</source>
        <translation>压缩文件已损坏(%1)</translation>
    </message>
    <message>
        <source>the archive holds %1 entries, more than %2</source>
        <translation>压缩文件中有 %1 个条目,超过了 %2 个</translation>
    </message>
    <message>
        <source>entry %1 is not a plain file name</source>
        <translation>条目 %1 不是简单的文件名</translation>
    </message>
    <message>
        <source>entry %1 is a link</source>
        <translation>条目 %1 是一个链接</translation>
    </message>
    <message>
        <source>entry %1 is not a plain file</source>
        <translation>条目 %1 不是普通文件</translation>
    </message>
    <message>
        <source>entry %1 has no size</source>
        <translation>条目 %1 没有大小</translation>
    </message>
    <message>
        <source>entry %1 is encrypted</source>
        <translation>条目 %1 已加密</translation>
    </message>
    <message>
        <source>entry %1 is packed with a method this program cannot read</source>
        <translation>条目 %1 的压缩方法本程序无法读取</translation>
    </message>
    <message>
        <source>the entries would unpack to more than %1</source>
        <translation>解压后的条目会超过 %1</translation>
    </message>
    <message>
        <source>the folder cannot be made</source>
        <translation>无法创建文件夹</translation>
    </message>
    <message>
        <source>the folder cannot be opened: %1</source>
        <translation>无法打开文件夹: %1</translation>
    </message>
    <message>
        <source>the folder cannot be written: %1</source>
        <translation>无法写入文件夹: %1</translation>
    </message>
    <message>
        <source>entry %1 cannot be read: %2</source>
        <translation>无法读取条目 %1: %2</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>无法写入 %1: %2</translation>
    </message>
    <message>
        <source>entry %1 is damaged: its data fails the CRC check</source>
        <translation>条目 %1 已损坏: 数据没有通过 CRC 校验</translation>
    </message>
    <message>
        <source>entry %1 holds more data than it declares</source>
        <translation>条目 %1 的数据比声明的多</translation>
    </message>
    <message>
        <source>entry %1 holds less data than it declares</source>
        <translation>条目 %1 的数据比声明的少</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 MiB</translation>
    </message>
    <message>
        <source>the archive holds more than one list file (%1)</source>
        <translation>压缩包里有不止一个词表文件（%1）</translation>
    </message>
    <message>
        <source>the list file is named %1 instead of &quot;%2&quot;</source>
        <translation>词表文件名为 %1，而不是“%2”</translation>
    </message>
    <message>
        <source>entry %1 is in the archive twice</source>
        <translation>条目 %1 在压缩包里出现两次</translation>
    </message>
    <message>
        <source>the list file %1 would unpack to %2, more than the %3 any list needs</source>
        <translation>词表文件 %1 解压后有 %2，超过任何词表所需的 %3</translation>
    </message>
    <message>
        <source>entry %1 would unpack to %2 from %3: no picture, clip or list packs that tightly</source>
        <translation>条目 %1 将从 %3 解压为 %2：没有哪种图片、音频或词表能压缩得这样紧</translation>
    </message>
    <message>
        <source>the entries would unpack to %1, more than the %2 free on the folder&apos;s disk</source>
        <translation>条目解压后共 %1，超过文件夹所在磁盘的可用空间 %2</translation>
    </message>
    <message>
        <source>the archive changed meanwhile</source>
        <translation>词表文件在保存期间被改动了</translation>
    </message>
</context>
<context>
    <name>WordList</name>
    <message>
        <source>Fail to initial data.</source>
        <translation>Fail to initial data.</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; not found.</source>
        <translation>找不到字段 &apos;%1&apos;。</translation>
    </message>
    <message>
        <source>There is no entry to keep the clip with.</source>
        <translation>没有词条来保存这段声音。</translation>
    </message>
    <message>
        <source>Cannot make the working folder &quot;%1&quot;.</source>
        <translation>无法创建工作文件夹 &quot;%1&quot;。</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; does not exist.</source>
        <translation>文件夹 &quot;%1&quot; 不存在。</translation>
    </message>
    <message>
        <source>Cannot copy &quot;%1&quot; to &quot;%2&quot;: %3</source>
        <translation>无法把 &quot;%1&quot; 复制到 &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>The list file &quot;%1&quot; has no field &quot;%2&quot;; every word list has the fields RowID, Word, BackColor, Category and Status.</source>
        <translation>词表文件“%1”没有字段“%2”；每个词表都有字段 RowID、Word、BackColor、Category 和 Status。</translation>
    </message>
    <message>
        <source>The field &quot;%1&quot; of the list file &quot;%2&quot; has the type &quot;%3&quot;, not &quot;%4&quot;.</source>
        <translation>词表文件“%2”的字段“%1”类型为“%3”，而不是“%4”。</translation>
    </message>
    <message>
        <source>No entry can be added: every RowID up to %1 has been given out.</source>
        <translation>无法添加词条：直到 %1 的所有 RowID 都已用完。</translation>
    </message>
    <message>
        <source>The word list &quot;%1&quot; is being changed by another program%2; it was left as it is. Try again once that program has closed the list.</source>
        <translation>词表“%1”正被另一个程序修改%2；它保持原样。请在那个程序关闭词表后再试。</translation>
    </message>
    <message>
        <source>The list cannot be exported into its own file &quot;%1&quot;: that would replace the list. Choose another file name.</source>
        <translation>不能导出到词表自己的文件“%1”：那会替换掉词表。请另选文件名。</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is not a text file.</source>
        <translation>文件“%1”不是文本文件。</translation>
    </message>
    <message>
        <source>There is no entry to keep the picture with.</source>
        <translation>没有词条来保存这张图片。</translation>
    </message>
    <message>
        <source>The sound &quot;%1&quot; is larger than %2 MB.</source>
        <translation>声音文件 &quot;%1&quot; 大于 %2 MB。</translation>
    </message>
</context>
<context>
    <name>ProgramStart</name>
    <message>
        <source>用法: tumbalo [词表.tlo] [/IniFileName=文件]
      tumbalo --help | --version

给幼儿玩的程序: 每按一个键、点一下鼠标、转一下滚轮或自动播放每走一步,
就显示并读出词表的下一个词条。打开 词表.tlo, 没有给出时打开一个新的未命名词表;
如果另一个正在运行的 tumbalo 已经打开了 词表.tlo, 就把那个调到前面。
F1 显示按键说明, F2 打开编辑器, Esc 结束程序。

  -h, --help     显示本说明
  -v, --version  显示程序的版本

环境变量:
  TUMBALO_LANG   界面语言: zh(中文)、en(英文)、语言环境名或 auto;
                 没有设置时按编辑器里的选择, 再按桌面的语言环境
  TUMBALO_HOME   存放工作文件和新词表的文件夹
</source>
        <translation>用法: tumbalo [词表.tlo] [/IniFileName=文件]
      tumbalo --help | --version

给幼儿玩的程序: 每按一个键、点一下鼠标、转一下滚轮或自动播放每走一步,
就显示并读出词表的下一个词条。打开 词表.tlo, 没有给出时打开一个新的未命名词表;
如果另一个正在运行的 tumbalo 已经打开了 词表.tlo, 就把那个调到前面。
F1 显示按键说明, F2 打开编辑器, Esc 结束程序。

  -h, --help     显示本说明
  -v, --version  显示程序的版本

环境变量:
  TUMBALO_LANG   界面语言: zh(中文)、en(英文)、语言环境名或 auto;
                 没有设置时按编辑器里的选择, 再按桌面的语言环境
  TUMBALO_HOME   存放工作文件和新词表的文件夹
</translation>
    </message>
    <message>
        <source>tumbalo 版本 %1
</source>
        <translation>tumbalo 版本 %1
</translation>
    </message>
    <message>
        <source>tumbalo: 需要桌面会话才能运行(DISPLAY 和 WAYLAND_DISPLAY 都没有设置)
</source>
        <translation>tumbalo: 需要桌面会话才能运行(DISPLAY 和 WAYLAND_DISPLAY 都没有设置)
</translation>
    </message>
    <message>
        <source>tumbalo: 其他正在运行的 tumbalo 无法联系到这一个(%1)
</source>
        <translation>tumbalo: 其他正在运行的 tumbalo 无法联系到这一个(%1)
</translation>
    </message>
</context>
</TS>
