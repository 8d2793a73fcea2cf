<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>EspeakSpeechEngine</name>
    <message>
        <source>The speech engine cannot be started (espeak-ng data missing?).</source>
        <translation>The speech engine cannot be started (espeak-ng data missing?).</translation>
    </message>
    <message>
        <source>The voice &quot;%1&quot; is not installed.</source>
        <translation>The voice &quot;%1&quot; is not installed.</translation>
    </message>
    <message>
        <source>The voice &quot;%1&quot; cannot be loaded.</source>
        <translation>The voice &quot;%1&quot; cannot be loaded.</translation>
    </message>
    <message>
        <source>The speech engine failed to speak &quot;%1&quot;.</source>
        <translation>The speech engine failed to speak &quot;%1&quot;.</translation>
    </message>
</context>
<context>
    <name>FileIO</name>
    <message>
        <source>Cannot open the file &quot;%1&quot;: %2</source>
        <translation>Cannot open the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large (more than %2 MB).</source>
        <translation>The file &quot;%1&quot; is too large (more than %2 MB).</translation>
    </message>
    <message>
        <source>Cannot read the file &quot;%1&quot;: %2</source>
        <translation>Cannot read the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: %2</source>
        <translation>Cannot write the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>it is not a regular file</translation>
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
        <translation>No sound output is available.</translation>
    </message>
    <message>
        <source>The sound output &quot;%1&quot; cannot be opened.</source>
        <translation>The sound output &quot;%1&quot; cannot be opened.</translation>
    </message>
    <message>
        <source>The sound output failed while playing.</source>
        <translation>The sound output failed while playing.</translation>
    </message>
    <message>
        <source>The sound output stopped playing.</source>
        <translation>The sound output stopped playing.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>这个桌面不让本程序锁住它自己的快捷键，宝宝按 Super 键或 Alt+Tab 等组合键可能会离开游戏。请大人留在旁边。</source>
        <translation>This desktop does not let the program lock its shortcut keys: the baby may leave the game with the Super key or key combinations such as Alt+Tab. Please stay close.</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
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
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>QtSoundDevice</name>
    <message>
        <source>No sound file is open.</source>
        <translation>No sound file is open.</translation>
    </message>
    <message>
        <source>No sound file is named.</source>
        <translation>No sound file is named.</translation>
    </message>
    <message>
        <source>The sound file &quot;%1&quot; cannot be opened: %2</source>
        <translation>The sound file &quot;%1&quot; cannot be opened: %2</translation>
    </message>
    <message>
        <source>The sound file &quot;%1&quot; has no sound channels.</source>
        <translation>The sound file &quot;%1&quot; has no sound channels.</translation>
    </message>
    <message>
        <source>The sound device is recording.</source>
        <translation>The sound device is recording.</translation>
    </message>
    <message>
        <source>Recording needs a 16-bit PCM wave file, and &quot;%1&quot; is not one.</source>
        <translation>Recording needs a 16-bit PCM wave file, and &quot;%1&quot; is not one.</translation>
    </message>
    <message>
        <source>No microphone is available.</source>
        <translation>No microphone is available.</translation>
    </message>
    <message>
        <source>The sound file &quot;%1&quot; cannot be written: %2</source>
        <translation>The sound file &quot;%1&quot; cannot be written: %2</translation>
    </message>
    <message>
        <source>The microphone &quot;%1&quot; cannot be opened.</source>
        <translation>The microphone &quot;%1&quot; cannot be opened.</translation>
    </message>
    <message>
        <source>Nothing has been recorded into &quot;%1&quot;.</source>
        <translation>Nothing has been recorded into &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The sound file &quot;%1&quot; cannot be replaced.</source>
        <translation>The sound file &quot;%1&quot; cannot be replaced.</translation>
    </message>
    <message>
        <source>The sound file &quot;%1&quot; cannot be written.</source>
        <translation>The sound file &quot;%1&quot; cannot be written.</translation>
    </message>
</context>
<context>
    <name>DataPacket</name>
    <message>
        <source>The table could not be written as a data packet.</source>
        <translation>The table could not be written as a data packet.</translation>
    </message>
    <message>
        <source>The data packet cannot be read: %1 (line %2, column %3).</source>
        <translation>The data packet cannot be read: %1 (line %2, column %3).</translation>
    </message>
    <message>
        <source>the packet is empty</source>
        <translation>the packet is empty</translation>
    </message>
    <message>
        <source>it holds no XML element</source>
        <translation>it holds no XML element</translation>
    </message>
    <message>
        <source>the root element is &lt;%1&gt;, not &lt;DATAPACKET&gt;</source>
        <translation>the root element is &lt;%1&gt;, not &lt;DATAPACKET&gt;</translation>
    </message>
    <message>
        <source>a field has no name</source>
        <translation>a field has no name</translation>
    </message>
    <message>
        <source>the field name &quot;%1&quot; cannot be used</source>
        <translation>the field name &quot;%1&quot; cannot be used</translation>
    </message>
    <message>
        <source>the field &quot;%1&quot; is defined twice</source>
        <translation>the field &quot;%1&quot; is defined twice</translation>
    </message>
    <message>
        <source>the text field &quot;%1&quot; has no valid WIDTH</source>
        <translation>the text field &quot;%1&quot; has no valid WIDTH</translation>
    </message>
    <message>
        <source>the packet defines no fields</source>
        <translation>the packet defines no fields</translation>
    </message>
    <message>
        <source>the value &quot;%1&quot; of the field &quot;%2&quot; in row %3 is not an integer</source>
        <translation>the value &quot;%1&quot; of the field &quot;%2&quot; in row %3 is not an integer</translation>
    </message>
    <message>
        <source>the rows come before the field definitions</source>
        <translation>the rows come before the field definitions</translation>
    </message>
    <message>
        <source>the packet has no field definitions (METADATA/FIELDS)</source>
        <translation>the packet has no field definitions (METADATA/FIELDS)</translation>
    </message>
    <message>
        <source>the field &quot;%1&quot; has no type</source>
        <translation>the field &quot;%1&quot; has no type</translation>
    </message>
    <message>
        <source>the field &quot;%1&quot; holds a nested table, which this program cannot keep</source>
        <translation>the field &quot;%1&quot; holds a nested table, which this program cannot keep</translation>
    </message>
</context>
<context>
    <name>DataTable</name>
    <message>
        <source>&quot;%1&quot; is not a valid integer value.</source>
        <translation>&quot;%1&quot; is not a valid integer value.</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; not found.</source>
        <translation>Field &apos;%1&apos; not found.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a valid integer value for the field &quot;%2&quot;.</source>
        <translation>&quot;%1&quot; is not a valid integer value for the field &quot;%2&quot;.</translation>
    </message>
</context>
<context>
    <name>EditorGrid</name>
    <message>
        <source>字词</source>
        <translation>Word</translation>
    </message>
    <message>
        <source>类目</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>ClipDialog</name>
    <message>
        <source>音频文件(*.mp3;*.wav)|*.mp3;*.wav|All files(*.*)|*.*</source>
        <translation>Sound files(*.mp3;*.wav)|*.mp3;*.wav|All files(*.*)|*.*</translation>
    </message>
    <message>
        <source>开始录音</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>停止录音</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>从文件导入...</source>
        <translation>From a file...</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>读词音频</source>
        <translation>Spoken clip</translation>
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
        <translation>Word:</translation>
    </message>
    <message>
        <source>图片:</source>
        <translation>Picture:</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>有图片</source>
        <translation>With picture</translation>
    </message>
    <message>
        <source>无图片</source>
        <translation>Without picture</translation>
    </message>
    <message>
        <source>声音:</source>
        <translation>Sound:</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Recorded</translation>
    </message>
    <message>
        <source>TTS</source>
        <translation>TTS</translation>
    </message>
    <message>
        <source>行数:</source>
        <translation>Rows:</translation>
    </message>
    <message>
        <source>当前行:</source>
        <translation>Current row:</translation>
    </message>
    <message>
        <source>字词</source>
        <translation>Word</translation>
    </message>
    <message>
        <source>类目</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>背景颜色</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>读词</source>
        <translation>Play clip</translation>
    </message>
    <message>
        <source>编辑音频...</source>
        <translation>Edit clip...</translation>
    </message>
    <message>
        <source>清除图片</source>
        <translation>Remove picture</translation>
    </message>
    <message>
        <source>粘贴图片</source>
        <translation>Paste picture</translation>
    </message>
    <message>
        <source>复制图片</source>
        <translation>Copy picture</translation>
    </message>
    <message>
        <source>语音选择</source>
        <translation>Voice</translation>
    </message>
    <message>
        <source>Speak</source>
        <translation>Speak</translation>
    </message>
    <message>
        <source>导出...</source>
        <translation>Export...</translation>
    </message>
    <message>
        <source>添加自...</source>
        <translation>Append from...</translation>
    </message>
    <message>
        <source>From folder</source>
        <translation>From folder</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>间隔时间:</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>字体:</source>
        <translation>Font:</translation>
    </message>
    <message>
        <source>大人的功能键须按住 Ctrl（Esc、F1、F2、F10、F12）</source>
        <translation>The adult&apos;s keys need Ctrl (Esc, F1, F2, F10, F12)</translation>
    </message>
    <message>
        <source>语言:</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>下次启动本程序时生效</source>
        <translation>Takes effect the next time the program starts</translation>
    </message>
    <message>
        <source>跟随桌面（下次启动生效）</source>
        <translation>Desktop language (at next start)</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>多行粘帖</source>
        <translation>Paste lines</translation>
    </message>
    <message>
        <source>清除重复</source>
        <translation>Delete duplicates</translation>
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
        <translation>Information</translation>
    </message>
    <message>
        <source>操作已取消。</source>
        <translation>The command was stopped. </translation>
    </message>
    <message>
        <source>Editor--</source>
        <translation>Editor--</translation>
    </message>
    <message>
        <source>Appending entries...</source>
        <translation>Appending entries...</translation>
    </message>
    <message>
        <source>找不到文件 &quot;%1&quot;,没有添加任何词条。</source>
        <translation>The file &quot;%1&quot; cannot be found; no entries were added.</translation>
    </message>
    <message>
        <source>已添加 %1 个词条。</source>
        <translation>%1 entries were added.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 是当前词表自己的文件夹,没有添加任何词条。</source>
        <translation>&quot;%1&quot; is the current list&apos;s own folder; no entries were added.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 不是词表文件夹(其中没有词表文件 %2),没有添加任何词条。</source>
        <translation>&quot;%1&quot; is not a list folder (it holds no list file %2); no entries were added.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 中的词表没有词条,没有添加任何词条。</source>
        <translation>The list in &quot;%1&quot; has no entries; no entries were added.</translation>
    </message>
    <message>
        <source>Exporting...</source>
        <translation>Exporting...</translation>
    </message>
    <message>
        <source>已导出 %1 个词条到 &quot;%2&quot;。</source>
        <translation>%1 entries were exported to &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>导出已取消,没有写入 &quot;%1&quot;。</source>
        <translation>The export was stopped; nothing was written to &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Saving...</source>
        <translation>Saving...</translation>
    </message>
    <message>
        <source>Pasting lines...</source>
        <translation>Pasting lines...</translation>
    </message>
    <message>
        <source>剪贴板中没有文字,没有添加任何词条。</source>
        <translation>The clipboard holds no text; no entries were added.</translation>
    </message>
    <message>
        <source>已粘贴 %1 个词条。</source>
        <translation>%1 entries were pasted.</translation>
    </message>
    <message>
        <source>Deleting duplicates...</source>
        <translation>Deleting duplicates...</translation>
    </message>
    <message>
        <source>没有重复的词条。</source>
        <translation>There are no duplicate entries.</translation>
    </message>
    <message>
        <source>已清除 %1 个重复的词条。</source>
        <translation>%1 duplicate entries were deleted.</translation>
    </message>
    <message>
        <source>练习:</source>
        <translation>Practice:</translation>
    </message>
    <message>
        <source>最后一次标记为失败或从未标记过的词条</source>
        <translation>Entries whose latest mark is a failure, or that were never marked</translation>
    </message>
    <message>
        <source>只看需要练习的</source>
        <translation>Only those that need practice</translation>
    </message>
    <message>
        <source>词条</source>
        <translation>Entry</translation>
    </message>
    <message>
        <source> 毫秒</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>自动(随文字选择语音)</source>
        <translation>Automatic (the voice follows the text)</translation>
    </message>
    <message>
        <source>……还有 %1 个词条</source>
        <translation>… and %1 more entries</translation>
    </message>
    <message>
        <source>下列词条的图片或录音已损坏，无法显示或播放：

%1

保存词表时会原样保留这些文件，不会丢失。可以为这些词条重新选择图片或重新录音。</source>
        <translation>The picture or recording of these entries is damaged and cannot be shown or played:

%1

Saving the list keeps these files as they are; nothing is lost. You can choose a new picture or record the sound again for these entries.</translation>
    </message>
    <message>
        <source>图片或录音已损坏</source>
        <translation>A picture or recording is damaged</translation>
    </message>
    <message>
        <source>选择图片...</source>
        <translation>Picture from file...</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>所有文件</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>剪贴板中没有图片,也没有图片文件。</source>
        <translation>The clipboard holds no picture and no picture file.</translation>
    </message>
    <message>
        <source>这些图片无法读取,没有添加:</source>
        <translation>These pictures could not be read and were not added:</translation>
    </message>
    <message>
        <source>词表“%1”无法打开。这个文件没有被改动。</source>
        <translation>The word list &quot;%1&quot; could not be opened. The file was not changed.</translation>
    </message>
    <message>
        <source>词表无法打开</source>
        <translation>The list could not be opened</translation>
    </message>
    <message>
        <source>词表“%1”无法打开。这个文件没有被改动。

它的备份“%2”可以打开。要复制一份备份并打开这个副本吗？备份本身不会被改动。</source>
        <translation>The word list &quot;%1&quot; could not be opened. The file was not changed.

Its backup &quot;%2&quot; opens. Make a copy of the backup and open the copy? The backup itself is not changed.</translation>
    </message>
    <message>
        <source>（备份副本）</source>
        <translation> (backup copy)</translation>
    </message>
    <message>
        <source>（备份副本 %1）</source>
        <translation> (backup copy %1)</translation>
    </message>
    <message>
        <source>备份“%1”无法复制到它旁边。</source>
        <translation>The backup &quot;%1&quot; could not be copied beside it.</translation>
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
        <translation>Let your baby play with the keyboard and the mouse: the computer answers every press, he feels he can do it, and he learns to control them by himself.</translation>
    </message>
    <message>
        <source>系统，因为其它复杂的功能都被屏蔽了。也可以大人陪着宝宝玩，一起交流更有趣。因此有些功能键是</source>
        <translation>Nothing can harm the computer, because everything complicated is locked away. You can play along with your baby too, which is more fun.</translation>
    </message>
    <message>
        <source>为大人设计的：</source>
        <translation>Some function keys are meant for the adult:</translation>
    </message>
    <message>
        <source>Esc: 退出程序</source>
        <translation>Esc: quit the program</translation>
    </message>
    <message>
        <source>F1 : 帮助</source>
        <translation>F1 : help</translation>
    </message>
    <message>
        <source>F2 : 编辑</source>
        <translation>F2 : the editor</translation>
    </message>
    <message>
        <source>F4 : 标记为能读字(+Ctrl则为读字失败)</source>
        <translation>F4 : mark as &quot;read the word&quot; (with Ctrl: &quot;failed the word&quot;)</translation>
    </message>
    <message>
        <source>F5 : 标记为能读图(+Ctrl则为读图失败)</source>
        <translation>F5 : mark as &quot;read the picture&quot; (with Ctrl: &quot;failed the picture&quot;)</translation>
    </message>
    <message>
        <source>F6 : 文字开关</source>
        <translation>F6 : word on and off</translation>
    </message>
    <message>
        <source>F7 : 图片开关</source>
        <translation>F7 : pictures on and off</translation>
    </message>
    <message>
        <source>F8 : 读词开关</source>
        <translation>F8 : speech on and off</translation>
    </message>
    <message>
        <source>F9 : 自动播放</source>
        <translation>F9 : automatic play on and off</translation>
    </message>
    <message>
        <source>F10: 最小化窗体</source>
        <translation>F10: minimise the window</translation>
    </message>
    <message>
        <source>F11: 文字可否到窗体外</source>
        <translation>F11: let the word leave the window, or keep it inside</translation>
    </message>
    <message>
        <source>F12: 全屏切换</source>
        <translation>F12: full screen on and off</translation>
    </message>
    <message>
        <source>4  : 标记为读字失败(同 Ctrl+F4)</source>
        <translation>4  : mark as &quot;failed the word&quot; (as Ctrl+F4)</translation>
    </message>
    <message>
        <source>5  : 标记为读图失败(同 Ctrl+F5)</source>
        <translation>5  : mark as &quot;failed the picture&quot; (as Ctrl+F5)</translation>
    </message>
    <message>
        <source>Enter: 读出当前的词(读词关闭时也读)</source>
        <translation>Enter: speak the word (even with speech off)</translation>
    </message>
    <message>
        <source>←/↑: 上一个词</source>
        <translation>Left/Up: the previous word</translation>
    </message>
    <message>
        <source>F3 和其它键: 下一个词</source>
        <translation>F3 and other keys: the next word</translation>
    </message>
    <message>
        <source>鼠标左键/中键点文字: 下一个词</source>
        <translation>Left/middle click on the word: the next word</translation>
    </message>
    <message>
        <source>鼠标右键点文字: 换文字的颜色</source>
        <translation>Right click on the word: another colour for the word</translation>
    </message>
    <message>
        <source>滚轮: 文字变大/变小</source>
        <translation>Wheel: a larger or smaller word</translation>
    </message>
</context>
<context>
    <name>PlayWindow</name>
    <message>
        <source>词表没有保存! 要换一个文件名保存吗?</source>
        <translation>The list was not saved! Save it under another name?</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Tumbalo(*.tlo)|*.tlo</source>
        <translation>Tumbalo(*.tlo)|*.tlo</translation>
    </message>
    <message>
        <source>不保存就退出吗? 没有保存的修改将会丢失!</source>
        <translation>Quit without saving? The unsaved changes will be lost!</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>词表里还没有词。
按 %1 打开编辑器，添加词语。</source>
        <translation>The list has no words yet.
Press %1 to open the editor and add words.</translation>
    </message>
    <message>
        <source>没有符合编辑器筛选条件的词。
按 %1 打开编辑器，修改筛选条件。</source>
        <translation>No word passes the editor&apos;s filter.
Press %1 to open the editor and change the filter.</translation>
    </message>
    <message>
        <source>正在保存词表，请稍候……</source>
        <translation>Saving the word list, please wait…</translation>
    </message>
</context>
<context>
    <name>GridNavigator</name>
    <message>
        <source>第一个词条</source>
        <translation>First entry</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Page back</translation>
    </message>
    <message>
        <source>上一个词条</source>
        <translation>Prior entry</translation>
    </message>
    <message>
        <source>下一个词条</source>
        <translation>Next entry</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Page on</translation>
    </message>
    <message>
        <source>最后一个词条</source>
        <translation>Last entry</translation>
    </message>
    <message>
        <source>插入词条</source>
        <translation>Insert an entry</translation>
    </message>
    <message>
        <source>追加词条</source>
        <translation>Append an entry</translation>
    </message>
    <message>
        <source>删除词条</source>
        <translation>Delete the entry</translation>
    </message>
    <message>
        <source>编辑词条</source>
        <translation>Edit the entry</translation>
    </message>
    <message>
        <source>提交修改</source>
        <translation>Post the change</translation>
    </message>
    <message>
        <source>取消修改</source>
        <translation>Cancel the change</translation>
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
        <translation>Cannot read the learning record %1: %2</translation>
    </message>
    <message>
        <source>Cannot write the learning record %1: %2</source>
        <translation>Cannot write the learning record %1: %2</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>the disk is full</translation>
    </message>
</context>
<context>
    <name>LogHandler</name>
    <message>
        <source>Unable to write to %1</source>
        <translation>Unable to write to %1</translation>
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
        <translation>The sound device cannot be started.</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>保存声音文件出错!</source>
        <translation>The sound file could not be saved!</translation>
    </message>
    <message>
        <source>声音录制完毕!</source>
        <translation>The recording is done!</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>There is no entry shown to keep the clip with.</source>
        <translation>There is no entry shown to keep the clip with.</translation>
    </message>
    <message>
        <source>There is no voice number %1; %2 voices are installed.</source>
        <translation>There is no voice number %1; %2 voices are installed.</translation>
    </message>
</context>
<context>
    <name>MediaStore</name>
    <message>
        <source>Cannot write the picture &quot;%1&quot;: %2</source>
        <translation>Cannot write the picture &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Cannot read the picture &quot;%1&quot;: %2</source>
        <translation>Cannot read the picture &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>PictureFiles</name>
    <message>
        <source>&quot;%1&quot; is not a picture.</source>
        <translation>&quot;%1&quot; is not a picture.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a picture: %2</source>
        <translation>&quot;%1&quot; is not a picture: %2</translation>
    </message>
    <message>
        <source>Cannot convert the picture &quot;%1&quot;: %2</source>
        <translation>Cannot convert the picture &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; holds no pictures.</source>
        <translation>The folder &quot;%1&quot; holds no pictures.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither a picture, nor a word list, nor a text file.</source>
        <translation>&quot;%1&quot; is neither a picture, nor a word list, nor a text file.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither a file nor a folder.</source>
        <translation>&quot;%1&quot; is neither a file nor a folder.</translation>
    </message>
    <message>
        <source>There is no file or folder &quot;%1&quot;.</source>
        <translation>There is no file or folder &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a sound without a picture of the same name beside it.</source>
        <translation>&quot;%1&quot; is a sound without a picture of the same name beside it.</translation>
    </message>
</context>
<context>
    <name>ProgressModel</name>
    <message>
        <source>（已删除的词条 %1）</source>
        <translation>(removed entry %1)</translation>
    </message>
    <message>
        <source>从未</source>
        <translation>never</translation>
    </message>
    <message>
        <source>字词</source>
        <translation>Word</translation>
    </message>
    <message>
        <source>类目</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>能读字</source>
        <translation>read the word</translation>
    </message>
    <message>
        <source>读字失败</source>
        <translation>failed the word</translation>
    </message>
    <message>
        <source>能读图</source>
        <translation>read the picture</translation>
    </message>
    <message>
        <source>读图失败</source>
        <translation>failed the picture</translation>
    </message>
    <message>
        <source>最后标记</source>
        <translation>Last mark</translation>
    </message>
</context>
<context>
    <name>ProgressPage</name>
    <message>
        <source>类目:</source>
        <translation>Category:</translation>
    </message>
    <message>
        <source>能读</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>最近四周每天的标记</source>
        <translation>Marks per day, last four weeks</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>从未</source>
        <translation>never</translation>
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
        <translation>read the word</translation>
    </message>
    <message>
        <source>读字失败</source>
        <translation>failed the word</translation>
    </message>
    <message>
        <source>能读图</source>
        <translation>read the picture</translation>
    </message>
    <message>
        <source>读图失败</source>
        <translation>failed the picture</translation>
    </message>
</context>
<context>
    <name>WaveFile</name>
    <message>
        <source>The sound file &quot;%1&quot; cannot be written: %2</source>
        <translation>The sound file &quot;%1&quot; cannot be written: %2</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is not a wave sound file.</source>
        <translation>The file &quot;%1&quot; is not a wave sound file.</translation>
    </message>
</context>
<context>
    <name>WordArchive</name>
    <message>
        <source>Fail to zip %1 to %2: %3</source>
        <translation>Fail to zip %1 to %2: %3</translation>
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
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>the folder does not exist</source>
        <translation>the folder does not exist</translation>
    </message>
    <message>
        <source>no archive name was given</source>
        <translation>no archive name was given</translation>
    </message>
    <message>
        <source>a folder has the archive&apos;s name</source>
        <translation>a folder has the archive&apos;s name</translation>
    </message>
    <message>
        <source>the archive is read-only</source>
        <translation>the archive is read-only</translation>
    </message>
    <message>
        <source>the archive&apos;s folder does not exist</source>
        <translation>the archive&apos;s folder does not exist</translation>
    </message>
    <message>
        <source>the archive&apos;s folder cannot be written: %1</source>
        <translation>the archive&apos;s folder cannot be written: %1</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>cannot read %1</translation>
    </message>
    <message>
        <source>cannot add %1: %2</source>
        <translation>cannot add %1: %2</translation>
    </message>
    <message>
        <source>the archive does not exist</source>
        <translation>the archive does not exist</translation>
    </message>
    <message>
        <source>the archive is not a file</source>
        <translation>the archive is not a file</translation>
    </message>
    <message>
        <source>the file is not a ZIP archive, or it is truncated</source>
        <translation>the file is not a ZIP archive, or it is truncated</translation>
    </message>
    <message>
        <source>the archive is damaged (%1)</source>
        <translation>the archive is damaged (%1)</translation>
    </message>
    <message>
        <source>the archive holds %1 entries, more than %2</source>
        <translation>the archive holds %1 entries, more than %2</translation>
    </message>
    <message>
        <source>entry %1 is not a plain file name</source>
        <translation>entry %1 is not a plain file name</translation>
    </message>
    <message>
        <source>entry %1 is a link</source>
        <translation>entry %1 is a link</translation>
    </message>
    <message>
        <source>entry %1 is not a plain file</source>
        <translation>entry %1 is not a plain file</translation>
    </message>
    <message>
        <source>entry %1 has no size</source>
        <translation>entry %1 has no size</translation>
    </message>
    <message>
        <source>entry %1 is encrypted</source>
        <translation>entry %1 is encrypted</translation>
    </message>
    <message>
        <source>entry %1 is packed with a method this program cannot read</source>
        <translation>entry %1 is packed with a method this program cannot read</translation>
    </message>
    <message>
        <source>the entries would unpack to more than %1</source>
        <translation>the entries would unpack to more than %1</translation>
    </message>
    <message>
        <source>the folder cannot be made</source>
        <translation>the folder cannot be made</translation>
    </message>
    <message>
        <source>the folder cannot be opened: %1</source>
        <translation>the folder cannot be opened: %1</translation>
    </message>
    <message>
        <source>the folder cannot be written: %1</source>
        <translation>the folder cannot be written: %1</translation>
    </message>
    <message>
        <source>entry %1 cannot be read: %2</source>
        <translation>entry %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 cannot be written: %2</translation>
    </message>
    <message>
        <source>entry %1 is damaged: its data fails the CRC check</source>
        <translation>entry %1 is damaged: its data fails the CRC check</translation>
    </message>
    <message>
        <source>entry %1 holds more data than it declares</source>
        <translation>entry %1 holds more data than it declares</translation>
    </message>
    <message>
        <source>entry %1 holds less data than it declares</source>
        <translation>entry %1 holds less data than it declares</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 MiB</translation>
    </message>
    <message>
        <source>the archive holds more than one list file (%1)</source>
        <translation>the archive holds more than one list file (%1)</translation>
    </message>
    <message>
        <source>the list file is named %1 instead of &quot;%2&quot;</source>
        <translation>the list file is named %1 instead of &quot;%2&quot;</translation>
    </message>
    <message>
        <source>entry %1 is in the archive twice</source>
        <translation>entry %1 is in the archive twice</translation>
    </message>
    <message>
        <source>the list file %1 would unpack to %2, more than the %3 any list needs</source>
        <translation>the list file %1 would unpack to %2, more than the %3 any list needs</translation>
    </message>
    <message>
        <source>entry %1 would unpack to %2 from %3: no picture, clip or list packs that tightly</source>
        <translation>entry %1 would unpack to %2 from %3: no picture, clip or list packs that tightly</translation>
    </message>
    <message>
        <source>the entries would unpack to %1, more than the %2 free on the folder&apos;s disk</source>
        <translation>the entries would unpack to %1, more than the %2 free on the folder&apos;s disk</translation>
    </message>
    <message>
        <source>the archive changed meanwhile</source>
        <translation>the archive changed meanwhile</translation>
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
        <translation>Field &apos;%1&apos; not found.</translation>
    </message>
    <message>
        <source>There is no entry to keep the clip with.</source>
        <translation>There is no entry to keep the clip with.</translation>
    </message>
    <message>
        <source>Cannot make the working folder &quot;%1&quot;.</source>
        <translation>Cannot make the working folder &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; does not exist.</source>
        <translation>The folder &quot;%1&quot; does not exist.</translation>
    </message>
    <message>
        <source>Cannot copy &quot;%1&quot; to &quot;%2&quot;: %3</source>
        <translation>Cannot copy &quot;%1&quot; to &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>The list file &quot;%1&quot; has no field &quot;%2&quot;; every word list has the fields RowID, Word, BackColor, Category and Status.</source>
        <translation>The list file &quot;%1&quot; has no field &quot;%2&quot;; every word list has the fields RowID, Word, BackColor, Category and Status.</translation>
    </message>
    <message>
        <source>The field &quot;%1&quot; of the list file &quot;%2&quot; has the type &quot;%3&quot;, not &quot;%4&quot;.</source>
        <translation>The field &quot;%1&quot; of the list file &quot;%2&quot; has the type &quot;%3&quot;, not &quot;%4&quot;.</translation>
    </message>
    <message>
        <source>No entry can be added: every RowID up to %1 has been given out.</source>
        <translation>No entry can be added: every RowID up to %1 has been given out.</translation>
    </message>
    <message>
        <source>The word list &quot;%1&quot; is being changed by another program%2; it was left as it is. Try again once that program has closed the list.</source>
        <translation>The word list &quot;%1&quot; is being changed by another program%2; it was left as it is. Try again once that program has closed the list.</translation>
    </message>
    <message>
        <source>The list cannot be exported into its own file &quot;%1&quot;: that would replace the list. Choose another file name.</source>
        <translation>The list cannot be exported into its own file &quot;%1&quot;: that would replace the list. Choose another file name.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is not a text file.</source>
        <translation>The file &quot;%1&quot; is not a text file.</translation>
    </message>
    <message>
        <source>There is no entry to keep the picture with.</source>
        <translation>There is no entry to keep the picture with.</translation>
    </message>
    <message>
        <source>The sound &quot;%1&quot; is larger than %2 MB.</source>
        <translation>The sound &quot;%1&quot; is larger than %2 MB.</translation>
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
        <translation>Usage: tumbalo [LIST.tlo] [/IniFileName=FILE]
       tumbalo --help | --version

A play program for toddlers: every key, click, wheel turn or timer tick shows
and speaks the next entry of a word list. Opens LIST.tlo, or a new untitled
list; a running copy that has LIST.tlo open is brought to the front instead.
F1 shows the keys, F2 opens the editor, Esc ends the program.

  -h, --help     this text
  -v, --version  the program&apos;s version

Environment:
  TUMBALO_LANG   the language of the texts: zh (Chinese), en (English), a locale
                 name, or auto; when unset, the choice in the editor, then the
                 desktop&apos;s locale
  TUMBALO_HOME   the folder for working files and new lists
</translation>
    </message>
    <message>
        <source>tumbalo 版本 %1
</source>
        <translation>tumbalo %1
</translation>
    </message>
    <message>
        <source>tumbalo: 需要桌面会话才能运行(DISPLAY 和 WAYLAND_DISPLAY 都没有设置)
</source>
        <translation>tumbalo: needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)
</translation>
    </message>
    <message>
        <source>tumbalo: 其他正在运行的 tumbalo 无法联系到这一个(%1)
</source>
        <translation>tumbalo: other copies cannot reach this one (%1)
</translation>
    </message>
</context>
</TS>
