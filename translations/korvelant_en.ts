<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_TW">
<context>
    <name>QDialog</name>
    <message>
        <source>確定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source> 寬度</source>
        <translation> Width</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>無效的寬度!</source>
        <translation>Invalid width!</translation>
    </message>
    <message>
        <source>無效的高度!</source>
        <translation>Invalid height!</translation>
    </message>
</context>
<context>
    <name>kvc::CaptureCommands</name>
    <message>
        <source>擷取活動視窗</source>
        <translation>Capture Active Window</translation>
    </message>
    <message>
        <source>擷取活動視窗 :</source>
        <translation>Capture active window:</translation>
    </message>
    <message>
        <source>擷取視窗 / 物件</source>
        <translation>Capture Window / Object</translation>
    </message>
    <message>
        <source>擷取視窗 / 物件 :</source>
        <translation>Capture window / object:</translation>
    </message>
    <message>
        <source>擷取矩形區域</source>
        <translation>Capture Rectangular Area</translation>
    </message>
    <message>
        <source>擷取矩形區域 :</source>
        <translation>Capture rectangular area:</translation>
    </message>
    <message>
        <source>擷取手繪區域</source>
        <translation>Capture Freehand Area</translation>
    </message>
    <message>
        <source>擷取手繪區域 :</source>
        <translation>Capture freehand area:</translation>
    </message>
    <message>
        <source>擷取全螢幕</source>
        <translation>Capture Full Screen</translation>
    </message>
    <message>
        <source>擷取全螢幕 :</source>
        <translation>Capture full screen:</translation>
    </message>
    <message>
        <source>擷取捲動視窗</source>
        <translation>Capture Scrolling Window</translation>
    </message>
    <message>
        <source>擷取捲動視窗 :</source>
        <translation>Capture scrolling window:</translation>
    </message>
</context>
<context>
    <name>kvc::Destinations</name>
    <message>
        <source>到編輯器</source>
        <translation>To Editor</translation>
    </message>
    <message>
        <source>到剪貼簿</source>
        <translation>To Clipboard</translation>
    </message>
    <message>
        <source>到檔案</source>
        <translation>To File</translation>
    </message>
    <message>
        <source>到檔案 (自動儲存)</source>
        <translation>To File (Auto Save)</translation>
    </message>
    <message>
        <source>到印表機</source>
        <translation>To Printer</translation>
    </message>
</context>
<context>
    <name>kvc::Hotkeys</name>
    <message>
        <source>螢幕放大鏡</source>
        <translation>Screen Magnifier</translation>
    </message>
    <message>
        <source>螢幕放大鏡 :</source>
        <translation>Screen magnifier:</translation>
    </message>
    <message>
        <source>螢幕取色器</source>
        <translation>Screen Color Picker</translation>
    </message>
    <message>
        <source>拾取螢幕彩色 :</source>
        <translation>Pick screen color:</translation>
    </message>
    <message>
        <source>(無)</source>
        <translation>(None)</translation>
    </message>
    <message>
        <source>無法註冊下面的快捷鍵，它已經被其他程式使用!

要解決此沖突，請在設定中嘗試其他快捷鍵。(檢視幫助了解更多訊息)

</source>
        <translation>The hotkeys below could not be registered: another program already uses them!

To resolve the conflict, try other hotkeys in the settings. (See the help for more information.)

</translation>
    </message>
</context>
<context>
    <name>kvc::PanelMenus</name>
    <message>
        <source>雅典</source>
        <translation>Athens</translation>
    </message>
    <message>
        <source>藍色</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>銀色</source>
        <translation>Silver</translation>
    </message>
    <message>
        <source>黃色</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>邊緣 / 水印</source>
        <translation>Edge / Watermark</translation>
    </message>
    <message>
        <source>題注</source>
        <translation>Caption</translation>
    </message>
    <message>
        <source>內含滑鼠</source>
        <translation>Include Pointer</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>幫助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>在編輯器中開啟檔案</source>
        <translation>Open a File in the Editor</translation>
    </message>
    <message>
        <source>螢幕放大鏡</source>
        <translation>Screen Magnifier</translation>
    </message>
    <message>
        <source>螢幕取色器</source>
        <translation>Screen Color Picker</translation>
    </message>
    <message>
        <source>面版</source>
        <translation>Panel</translation>
    </message>
    <message>
        <source>關於</source>
        <translation>About</translation>
    </message>
    <message>
        <source>離開</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>kvc::PanelTray</name>
    <message>
        <source>最小化</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>輸出</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>離開</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Korvelant Capture 已最小化。</source>
        <translation>Korvelant Capture is minimized.</translation>
    </message>
    <message>
        <source>要再次顯示擷取面板，在此圖示上點擊。
要終止程式，在此圖示上右擊並選取 &quot;離開&quot;。</source>
        <translation>To show the capture panel again, click this icon.
To end the program, right-click this icon and choose &quot;Exit&quot;.</translation>
    </message>
    <message>
        <source>還原</source>
        <translation>Restore</translation>
    </message>
</context>
<context>
    <name>kvc::TAboutWindow</name>
    <message>
        <source>關於</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Korvelant Capture for Linux</source>
        <translation>Korvelant Capture for Linux</translation>
    </message>
    <message>
        <source>版本 %1%</source>
        <translation>Version %1%</translation>
    </message>
    <message>
        <source>訪問主頁</source>
        <translation>Visit Home Page</translation>
    </message>
    <message>
        <source>關閉</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>kvc::TAdjustColor</name>
    <message>
        <source>亮度 對比度 灰度</source>
        <translation>Brightness Contrast Gamma</translation>
    </message>
    <message>
        <source>亮度:</source>
        <translation>Brightness:</translation>
    </message>
    <message>
        <source>對比度:</source>
        <translation>Contrast:</translation>
    </message>
    <message>
        <source>灰度:</source>
        <translation>Gamma:</translation>
    </message>
    <message>
        <source>色度 飽和度 明度</source>
        <translation>Hue Saturation Lightness</translation>
    </message>
    <message>
        <source>色度:</source>
        <translation>Hue:</translation>
    </message>
    <message>
        <source>飽和度:</source>
        <translation>Saturation:</translation>
    </message>
    <message>
        <source>明度:</source>
        <translation>Lightness:</translation>
    </message>
    <message>
        <source>RGB 級別</source>
        <translation>RGB Levels</translation>
    </message>
    <message>
        <source>紅:</source>
        <translation>R:</translation>
    </message>
    <message>
        <source>綠:</source>
        <translation>G:</translation>
    </message>
    <message>
        <source>藍:</source>
        <translation>B:</translation>
    </message>
    <message>
        <source>銳化 / 模糊</source>
        <translation>Sharpen / Blur</translation>
    </message>
    <message>
        <source>銳化 / 模糊:</source>
        <translation>Sharpen / Blur:</translation>
    </message>
    <message>
        <source>之前</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>之後</source>
        <translation>After</translation>
    </message>
    <message>
        <source>進度:</source>
        <translation>Progress:</translation>
    </message>
    <message>
        <source>保持設定</source>
        <translation>Keep Settings</translation>
    </message>
    <message>
        <source>按下預覽</source>
        <translation>Hold to Preview</translation>
    </message>
    <message>
        <source>重設</source>
        <translation>Reset</translation>
    </message>
</context>
<context>
    <name>kvc::TCaptureFreeHand</name>
    <message>
        <source>- 點擊並/或拖曳滑鼠左鍵來定義任意區域</source>
        <translation>- Click and/or drag with the left button to outline any area</translation>
    </message>
    <message>
        <source>- 空白鍵確認路徑中的點</source>
        <translation>- Space confirms a point of the path</translation>
    </message>
    <message>
        <source>- 按 Enter 鍵或滑鼠雙擊來關閉路徑</source>
        <translation>- Enter or a double click closes the path</translation>
    </message>
    <message>
        <source>- 方向鍵移動</source>
        <translation>- Arrow keys move the pointer</translation>
    </message>
    <message>
        <source>- 按 Esc 鍵取消</source>
        <translation>- Esc cancels</translation>
    </message>
    <message>
        <source>擷取手繪</source>
        <translation>Capture Freehand</translation>
    </message>
</context>
<context>
    <name>kvc::TCaptureHTML</name>
    <message>
        <source>擷取捲動視窗</source>
        <translation>Capture Scrolling Window</translation>
    </message>
</context>
<context>
    <name>kvc::TCaptureWindows</name>
    <message>
        <source>擷取視窗</source>
        <translation>Capture Window</translation>
    </message>
</context>
<context>
    <name>kvc::TColorPicker</name>
    <message>
        <source>點擊滑鼠左鍵或 Esc 鍵關閉</source>
        <translation>Left click or Esc to close</translation>
    </message>
    <message>
        <source>紅:</source>
        <translation>R:</translation>
    </message>
    <message>
        <source>綠:</source>
        <translation>G:</translation>
    </message>
    <message>
        <source>藍:</source>
        <translation>B:</translation>
    </message>
    <message>
        <source>螢幕取色器</source>
        <translation>Screen Color Picker</translation>
    </message>
    <message>
        <source>原始彩色</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>新彩色</source>
        <translation>New color</translation>
    </message>
    <message>
        <source>複製</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>複製到剪貼簿</source>
        <translation>Copy to Clipboard</translation>
    </message>
    <message>
        <source>關閉</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>kvc::TCommentSettings</name>
    <message>
        <source>粗體</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>斜體</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>下劃線</source>
        <translation>Underline</translation>
    </message>
    <message>
        <source>移除線</source>
        <translation>Strikeout</translation>
    </message>
    <message>
        <source>題注</source>
        <translation>Caption</translation>
    </message>
    <message>
        <source>自動提示題注</source>
        <translation>Ask for a caption automatically</translation>
    </message>
    <message>
        <source>選項</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>標題 :</source>
        <translation>Title:</translation>
    </message>
    <message>
        <source>電腦名</source>
        <translation>Computer name</translation>
    </message>
    <message>
        <source>用戶名</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>日期時間</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>框架 :</source>
        <translation>Frame:</translation>
    </message>
    <message>
        <source>邊框彩色</source>
        <translation>Border color</translation>
    </message>
    <message>
        <source>背景彩色</source>
        <translation>Background color</translation>
    </message>
    <message>
        <source>邊框大小 :</source>
        <translation>Border size:</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>字體</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>字體彩色</source>
        <translation>Font color</translation>
    </message>
    <message>
        <source>預覽</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>這是個題注示例</source>
        <translation>This is a sample caption</translation>
    </message>
    <message>
        <source>左對齊</source>
        <translation>Align left</translation>
    </message>
    <message>
        <source>齊中</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>右對齊</source>
        <translation>Align right</translation>
    </message>
</context>
<context>
    <name>kvc::TEdgeSettings</name>
    <message>
        <source>邊緣 / 水印</source>
        <translation>Edge / Watermark</translation>
    </message>
    <message>
        <source>自動套用已選中的效果</source>
        <translation>Apply the selected effects automatically</translation>
    </message>
    <message>
        <source>效果</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>陰影</source>
        <translation>Shadow</translation>
    </message>
    <message>
        <source>深度 :</source>
        <translation>Depth:</translation>
    </message>
    <message>
        <source>模糊 :</source>
        <translation>Blur:</translation>
    </message>
    <message>
        <source>暗度 :</source>
        <translation>Darkness:</translation>
    </message>
    <message>
        <source>撕裂邊緣</source>
        <translation>Torn edge</translation>
    </message>
    <message>
        <source>大小 :</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>下右</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>邊緣 :</source>
        <translation>Edges:</translation>
    </message>
    <message>
        <source> 水印圖像</source>
        <translation> Watermark image</translation>
    </message>
    <message>
        <source>選取圖像檔案</source>
        <translation>Choose a picture file</translation>
    </message>
    <message>
        <source>上左</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>上中</source>
        <translation>Top center</translation>
    </message>
    <message>
        <source>上右</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>齊中</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>下左</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>下中</source>
        <translation>Bottom center</translation>
    </message>
    <message>
        <source>位置 :</source>
        <translation>Position:</translation>
    </message>
    <message>
        <source>不透明度 :</source>
        <translation>Opacity:</translation>
    </message>
    <message>
        <source>預覽</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>套用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>所有格式</source>
        <translation>All formats</translation>
    </message>
    <message>
        <source>預覽 (提示: 水印圖像可以用滑鼠拖曳)</source>
        <translation>Preview (tip: drag the watermark image with the mouse)</translation>
    </message>
</context>
<context>
    <name>kvc::TEmailWindow</name>
    <message>
        <source>檔案格式:</source>
        <translation>File format:</translation>
    </message>
    <message>
        <source>檔案名:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>預覽</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>傳送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>彩色 :</source>
        <translation>Colors:</translation>
    </message>
    <message>
        <source>品質 :</source>
        <translation>Quality:</translation>
    </message>
    <message>
        <source>傳送圖像時發生錯誤: </source>
        <translation>An error occurred while sending the picture: </translation>
    </message>
    <message>
        <source>無效的檔案名</source>
        <translation>Invalid file name</translation>
    </message>
    <message>
        <source>無法建立 Email 資料夾</source>
        <translation>Cannot create the e-mail folder</translation>
    </message>
    <message>
        <source>準備附件失敗</source>
        <translation>Preparing the attachment failed</translation>
    </message>
    <message>
        <source>用戶已要求取消</source>
        <translation>Cancelled by the user</translation>
    </message>
    <message>
        <source>磁盤已滿</source>
        <translation>The disk is full</translation>
    </message>
    <message>
        <source>不支援</source>
        <translation>Not supported</translation>
    </message>
    <message>
        <source>不詳錯誤代碼: </source>
        <translation>Unknown error code: </translation>
    </message>
</context>
<context>
    <name>kvc::TExpandCanvas</name>
    <message>
        <source>擴大畫布</source>
        <translation>Expand Canvas</translation>
    </message>
    <message>
        <source>畫布大小</source>
        <translation>Canvas Size</translation>
    </message>
    <message>
        <source>新畫布大小 : </source>
        <translation>New canvas size: </translation>
    </message>
    <message>
        <source>舊大小 : </source>
        <translation>Old size: </translation>
    </message>
    <message>
        <source>擴大按 :</source>
        <translation>Expand by:</translation>
    </message>
    <message>
        <source>新大小 : </source>
        <translation>New size: </translation>
    </message>
    <message>
        <source>背景</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>取</source>
        <translation>Pick</translation>
    </message>
    <message>
        <source>螢幕取色器</source>
        <translation>Screen Color Picker</translation>
    </message>
</context>
<context>
    <name>kvc::TFileTemplateWin</name>
    <message>
        <source>檔案名稱模版清單</source>
        <translation>File Name Templates</translation>
    </message>
    <message>
        <source>加入</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>編輯</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Move Up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Move Down</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>提示:</source>
        <translation>Tips:</translation>
    </message>
    <message>
        <source>#  - 表示貫列阿拉伯序數字 </source>
        <translation>#  - a running number </translation>
    </message>
    <message>
        <source>$Y - 年,     $M - 月,     $D - 日</source>
        <translation>$Y - year,   $M - month,   $D - day</translation>
    </message>
    <message>
        <source>$H - 時,      $N - 分,     $S - 秒</source>
        <translation>$H - hour,   $N - minute,  $S - second</translation>
    </message>
    <message>
        <source>新增名稱模版:</source>
        <translation>New name template:</translation>
    </message>
    <message>
        <source>變更名稱模版:</source>
        <translation>Change name template:</translation>
    </message>
</context>
<context>
    <name>kvc::TFullScreenPreview</name>
    <message>
        <source>全螢幕預覽</source>
        <translation>Full Screen Preview</translation>
    </message>
    <message>
        <source>檔案訊息</source>
        <translation>File Information</translation>
    </message>
    <message>
        <source>檔案名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>位置:</source>
        <translation>Location:</translation>
    </message>
    <message>
        <source>類型:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>大小:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>日期時間:</source>
        <translation>Date and time:</translation>
    </message>
    <message>
        <source>品質:</source>
        <translation>Quality:</translation>
    </message>
    <message>
        <source> 字節</source>
        <translation> bytes</translation>
    </message>
</context>
<context>
    <name>kvc::THotkeyWin</name>
    <message>
        <source>快捷鍵</source>
        <translation>Hotkeys</translation>
    </message>
    <message>
        <source>為快捷鍵按下組合鍵:</source>
        <translation>Press the key combination for the hotkey:</translation>
    </message>
    <message>
        <source>(按 Del 鍵清除)</source>
        <translation>(Del clears it)</translation>
    </message>
</context>
<context>
    <name>kvc::TMainPanel</name>
    <message>
        <source>細明體</source>
        <translation>細明體</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>離開</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>螢幕放大鏡</source>
        <translation>Screen Magnifier</translation>
    </message>
    <message>
        <source>螢幕取色器</source>
        <translation>Screen Color Picker</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>輸出 -&gt; </source>
        <translation>Output -&gt; </translation>
    </message>
    <message>
        <source>用於“自動儲存”的輸出資料夾未指定或無效。

請首先在“設定”中指定一個有效的輸出資料夾。</source>
        <translation>The output folder for &quot;Auto Save&quot; is not set or not valid.

Please set a valid output folder in &quot;Settings&quot; first.</translation>
    </message>
</context>
<context>
    <name>kvc::TMainWin</name>
    <message>
        <source>截圖已被修改，在編輯器關閉前你要儲存它嗎？</source>
        <translation>The capture has been changed. Save it before the editor closes?</translation>
    </message>
</context>
<context>
    <name>kvc::TMyFullPreview</name>
    <message>
        <source>按住此按鈕可在
左邊的視窗中預
覽結果。</source>
        <translation>Hold this button
to preview the
result on the left.</translation>
    </message>
    <message>
        <source>直接對照原圖，
可看出儲存參數
造成的畫質損失。</source>
        <translation>Compare with the
original to see what
the save options lose.</translation>
    </message>
    <message>
        <source>大預覽視窗</source>
        <translation>Large Preview</translation>
    </message>
    <message>
        <source>原始檔案大小:</source>
        <translation>Original file size:</translation>
    </message>
    <message>
        <source>新檔案大小:</source>
        <translation>New file size:</translation>
    </message>
    <message>
        <source>實際大小</source>
        <translation>Actual Size</translation>
    </message>
    <message>
        <source>適合視窗</source>
        <translation>Fit to Window</translation>
    </message>
    <message>
        <source>拉近</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>拉遠</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>提示: - 捲動滑鼠滾輪進行縮放</source>
        <translation>Tips: - the mouse wheel zooms</translation>
    </message>
    <message>
        <source>- 按1為100%，按2為200% ...</source>
        <translation>- 1 for 100%, 2 for 200% ...</translation>
    </message>
    <message>
        <source>關閉</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>套用參數前</source>
        <translation>Before the options</translation>
    </message>
    <message>
        <source>套用參數後</source>
        <translation>After the options</translation>
    </message>
</context>
<context>
    <name>kvc::TMyMultilineInput</name>
    <message>
        <source>題注</source>
        <translation>Caption</translation>
    </message>
    <message>
        <source>輸入此次擷取的說明 :</source>
        <translation>Enter a caption for this capture:</translation>
    </message>
    <message>
        <source>選項</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>增加題注</source>
        <translation>Add Caption</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>kvc::TPrintWindow</name>
    <message>
        <source>列印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source> 頁邊距 (英吋) </source>
        <translation> Margins (inches) </translation>
    </message>
    <message>
        <source>上</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source> 位置</source>
        <translation> Position</translation>
    </message>
    <message>
        <source> 大小</source>
        <translation> Size</translation>
    </message>
    <message>
        <source>標準</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>適合頁面</source>
        <translation>Fit to page</translation>
    </message>
    <message>
        <source>拉伸至整頁</source>
        <translation>Stretch to page</translation>
    </message>
    <message>
        <source>指定大小</source>
        <translation>Specified size</translation>
    </message>
    <message>
        <source>英吋</source>
        <translation>inches</translation>
    </message>
    <message>
        <source> 寬度:</source>
        <translation> Width:</translation>
    </message>
    <message>
        <source> 高度:</source>
        <translation> Height:</translation>
    </message>
    <message>
        <source>保持長寬比</source>
        <translation>Keep aspect ratio</translation>
    </message>
    <message>
        <source> 灰度校正</source>
        <translation> Gamma</translation>
    </message>
    <message>
        <source>值:</source>
        <translation>γ:</translation>
    </message>
    <message>
        <source> 度量單位</source>
        <translation> Units</translation>
    </message>
    <message>
        <source>單位:</source>
        <translation>Units:</translation>
    </message>
    <message>
        <source>厘米</source>
        <translation>centimeters</translation>
    </message>
    <message>
        <source>定位</source>
        <translation>Orientation</translation>
    </message>
    <message>
        <source>風景</source>
        <translation>Landscape</translation>
    </message>
    <message>
        <source>人像</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <source>長文檔</source>
        <translation>Long document</translation>
    </message>
    <message>
        <source>自動分頁:</source>
        <translation>Split:</translation>
    </message>
    <message>
        <source>(不分頁)</source>
        <translation>(no split)</translation>
    </message>
    <message>
        <source>垂直</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <source>水平</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>頁:</source>
        <translation>Page:</translation>
    </message>
    <message>
        <source>前一頁</source>
        <translation>Previous Page</translation>
    </message>
    <message>
        <source>後一頁</source>
        <translation>Next Page</translation>
    </message>
    <message>
        <source>僅列印現用頁</source>
        <translation>Print the current page only</translation>
    </message>
    <message>
        <source> 預覽</source>
        <translation> Preview</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>列印設定</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>頁邊距</source>
        <translation>Margins</translation>
    </message>
    <message>
        <source>Korvelant Capture 正在列印 ...</source>
        <translation>Korvelant Capture is printing ...</translation>
    </message>
    <message>
        <source>找不到印表機 !</source>
        <translation>No printer found!</translation>
    </message>
</context>
<context>
    <name>kvc::TRectangleCapture</name>
    <message>
        <source>- 點擊並拖放滑鼠左鍵選取一個範圍</source>
        <translation>- Click and drag with the left button to select an area</translation>
    </message>
    <message>
        <source>- 或: 點擊一個點，然後移動滑鼠到另一個點並點擊，也可以定義一個範圍。 (2 點選取)</source>
        <translation>- Or: click a point, move the mouse to another point and click again. (2-point selection)</translation>
    </message>
    <message>
        <source>- Enter 或 Space 鍵確認</source>
        <translation>- Enter or Space confirms</translation>
    </message>
    <message>
        <source>- 方向鍵移動</source>
        <translation>- Arrow keys move the pointer</translation>
    </message>
    <message>
        <source>- 按 Esc 鍵取消</source>
        <translation>- Esc cancels</translation>
    </message>
</context>
<context>
    <name>kvc::TResizeImage</name>
    <message>
        <source>調整大小</source>
        <translation>Resize</translation>
    </message>
    <message>
        <source>調整大小 :</source>
        <translation>Resize:</translation>
    </message>
    <message>
        <source>(像素)</source>
        <translation>(pixels)</translation>
    </message>
    <message>
        <source>&lt;挑選一個標準尺寸&gt;</source>
        <translation>&lt;pick a standard size&gt;</translation>
    </message>
</context>
<context>
    <name>kvc::TSaveOptionsDialog</name>
    <message>
        <source>選項</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>參數預覽</source>
        <translation>Options Preview</translation>
    </message>
    <message>
        <source>品質:</source>
        <translation>Quality:</translation>
    </message>
    <message>
        <source>全彩 (24 位元)</source>
        <translation>True color (24 bit)</translation>
    </message>
    <message>
        <source>256 色</source>
        <translation>256 colors</translation>
    </message>
    <message>
        <source>色彩:</source>
        <translation>Colors:</translation>
    </message>
    <message>
        <source>%1 色</source>
        <translation>%1 colors</translation>
    </message>
    <message>
        <source>預覽</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>套用參數前</source>
        <translation>Before the options</translation>
    </message>
    <message>
        <source>套用參數後</source>
        <translation>After the options</translation>
    </message>
    <message>
        <source>新檔案大小:</source>
        <translation>New file size:</translation>
    </message>
    <message>
        <source>更新預覽</source>
        <translation>Update Preview</translation>
    </message>
    <message>
        <source>全螢幕</source>
        <translation>Full Screen</translation>
    </message>
</context>
<context>
    <name>kvc::TScreenMagnifier</name>
    <message>
        <source>螢幕放大鏡</source>
        <translation>Screen Magnifier</translation>
    </message>
</context>
<context>
    <name>kvc::TSelectionSize</name>
    <message>
        <source>選取大小</source>
        <translation>Selection Size</translation>
    </message>
    <message>
        <source>選取大小 :</source>
        <translation>Selection size:</translation>
    </message>
    <message>
        <source>(像素)</source>
        <translation>(pixels)</translation>
    </message>
</context>
<context>
    <name>kvc::TSettingsWin</name>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>擷取</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>在 %1% 啟動時運行</source>
        <translation>Run when %1% starts</translation>
    </message>
    <message>
        <source>安靜啟動 (最小化到系統工具列)</source>
        <translation>Start quietly (minimized to the system tray)</translation>
    </message>
    <message>
        <source>擷取的圖像中內含滑鼠</source>
        <translation>Include the mouse pointer in captures</translation>
    </message>
    <message>
        <source>擷取前延時 :</source>
        <translation>Delay before capture:</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>離開程式</source>
        <translation>Exit the program</translation>
    </message>
    <message>
        <source>最小化到系統圖列區</source>
        <translation>Minimize to the system tray</translation>
    </message>
    <message>
        <source>按鈕 &quot;X&quot; 是用於 :</source>
        <translation>The &quot;X&quot; button:</translation>
    </message>
    <message>
        <source>編輯</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>全螢幕</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>將檔案拖放到擷取面板時 :</source>
        <translation>Files dropped on the capture panel:</translation>
    </message>
    <message>
        <source>擷取面板上的按鈕 :</source>
        <translation>Buttons on the capture panel:</translation>
    </message>
    <message>
        <source>聲音提示</source>
        <translation>Sound notification</translation>
    </message>
    <message>
        <source>快捷鍵</source>
        <translation>Hotkeys</translation>
    </message>
    <message>
        <source>功能</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>此桌面不讓程式註冊全域快捷鍵：請在桌面自己的快捷鍵設定中指定，例如將按鍵綁定到命令 korvelant-capture capture rect（其他擷取：active、window、freehand、full、scroll）。</source>
        <translation>This desktop does not let programs register global hotkeys: bind the keys in the desktop&apos;s own shortcut settings, for example to the command korvelant-capture capture rect (other captures: active, window, freehand, full, scroll).</translation>
    </message>
    <message>
        <source>和螢幕相同的 DPI</source>
        <translation>Same DPI as the screen</translation>
    </message>
    <message>
        <source>自定義</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>檔案名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>幫助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>編輯模版列表</source>
        <translation>Edit the Template List</translation>
    </message>
    <message>
        <source>檔案名稱模版 :</source>
        <translation>File name template:</translation>
    </message>
    <message>
        <source># 始於 :</source>
        <translation># starts at:</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>重置 # 到 1</source>
        <translation>Reset # to 1</translation>
    </message>
    <message>
        <source>自動保存</source>
        <translation>Auto Save</translation>
    </message>
    <message>
        <source>選擇輸出資料夾</source>
        <translation>Choose the output folder</translation>
    </message>
    <message>
        <source>輸出資料夾 :</source>
        <translation>Output folder:</translation>
    </message>
    <message>
        <source>輸出格式 :</source>
        <translation>Output format:</translation>
    </message>
    <message>
        <source>擷取的圖像保存後打開輸出的資料夾</source>
        <translation>Open the output folder after a capture is saved</translation>
    </message>
    <message>
        <source>螢幕放大鏡</source>
        <translation>Screen Magnifier</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>圓角矩形</source>
        <translation>Rounded rectangle</translation>
    </message>
    <message>
        <source>圓形</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>平滑</source>
        <translation>Smooth</translation>
    </message>
    <message>
        <source>縮放:</source>
        <translation>Zoom:</translation>
    </message>
    <message>
        <source>大小:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>形狀:</source>
        <translation>Shape:</translation>
    </message>
    <message>
        <source>背景顏色</source>
        <translation>Background color</translation>
    </message>
    <message>
        <source>放大 / 縮小</source>
        <translation>Zoom in / out</translation>
    </message>
    <message>
        <source>向上滾動 / 向下滾動</source>
        <translation>Scroll up / down</translation>
    </message>
    <message>
        <source>擷取的圖像保存後關閉 Korvelant 編輯器</source>
        <translation>Close the Korvelant editor after a capture is saved</translation>
    </message>
    <message>
        <source>滑鼠滾輪 :</source>
        <translation>Mouse wheel:</translation>
    </message>
    <message>
        <source>選取資料夾</source>
        <translation>Choose a Folder</translation>
    </message>
    <message>
        <source>輸出資料夾</source>
        <translation>Output folder</translation>
    </message>
    <message>
        <source>名稱模版是空的或無效的!</source>
        <translation>The name template is empty or not valid!</translation>
    </message>
    <message>
        <source>輸出資料夾 &quot;%1%&quot; 不存在。

你要建立它嗎？</source>
        <translation>The output folder &quot;%1%&quot; does not exist.

Create it?</translation>
    </message>
    <message>
        <source>建立資料夾失敗!</source>
        <translation>Creating the folder failed!</translation>
    </message>
    <message>
        <source>螢幕截圖#####</source>
        <translation>Screenshot#####</translation>
    </message>
    <message>
        <source>#  - 一個連續的阿拉伯數字
$Y -  年
$M -  月
$D -  日
$H -  時
$N -  分
$S -  秒

案例 1: 當使用 $Y-$M-$D_$H$N$S 時, JPEG 檔案會命名為 2006-06-18_190326.jpg
案例 2: 當使用 ScreenShot##### 時, 第 32 張 JPEG 格式的螢幕截圖會被命名為 ScreenShot00032.jpg</source>
        <translation>#  - a running number
$Y -  year
$M -  month
$D -  day
$H -  hour
$N -  minute
$S -  second

Example 1: with $Y-$M-$D_$H$N$S a JPEG file is named 2006-06-18_190326.jpg
Example 2: with ScreenShot##### the 32nd screenshot in JPEG format is named ScreenShot00032.jpg</translation>
    </message>
    <message>
        <source>彩色 :</source>
        <translation>Colors:</translation>
    </message>
    <message>
        <source>品質 :</source>
        <translation>Quality:</translation>
    </message>
</context>
<context>
    <name>kvc::TTipOfDay</name>
    <message>
        <source>幫助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>更多訊息</source>
        <translation>More Help</translation>
    </message>
    <message>
        <source>關閉</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>找不到 Tips.db!</source>
        <translation>Tips.db not found!</translation>
    </message>
</context>
<context>
    <name>kvc::TimgFrame</name>
    <message>
        <source>大小: %1 x %2</source>
        <translation>Size: %1 x %2</translation>
    </message>
    <message>
        <source>縮放: %1%</source>
        <translation>Zoom: %1%</translation>
    </message>
    <message>
        <source>選取: %1 x %2</source>
        <translation>Selection: %1 x %2</translation>
    </message>
    <message>
        <source>開啟</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>所有格式</source>
        <translation>All formats</translation>
    </message>
    <message>
        <source>另存為</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>選區另存為</source>
        <translation>Save Selection As</translation>
    </message>
    <message>
        <source>選區另存為...</source>
        <translation>Save Selection As...</translation>
    </message>
    <message>
        <source>列印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>關閉</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>復原</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>選取全部</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>全部不選</source>
        <translation>Select None</translation>
    </message>
    <message>
        <source>取消選取</source>
        <translation>Deselect</translation>
    </message>
    <message>
        <source>選取大小</source>
        <translation>Selection Size</translation>
    </message>
    <message>
        <source>反向選取</source>
        <translation>Invert Selection</translation>
    </message>
    <message>
        <source>縮放選區</source>
        <translation>Zoom to Selection</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>複製</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>貼上</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>向左旋轉</source>
        <translation>Rotate Left</translation>
    </message>
    <message>
        <source>向右旋轉</source>
        <translation>Rotate Right</translation>
    </message>
    <message>
        <source>水平翻轉</source>
        <translation>Flip Horizontal</translation>
    </message>
    <message>
        <source>垂直翻轉</source>
        <translation>Flip Vertical</translation>
    </message>
    <message>
        <source>調整大小</source>
        <translation>Resize</translation>
    </message>
    <message>
        <source>畫布大小</source>
        <translation>Canvas Size</translation>
    </message>
    <message>
        <source>擴大畫布</source>
        <translation>Expand Canvas</translation>
    </message>
    <message>
        <source>亮度 對比度 灰階</source>
        <translation>Brightness Contrast Gamma</translation>
    </message>
    <message>
        <source>色度 飽和度 明度</source>
        <translation>Hue Saturation Lightness</translation>
    </message>
    <message>
        <source>RGB 層級</source>
        <translation>RGB Levels</translation>
    </message>
    <message>
        <source>銳化 / 模糊</source>
        <translation>Sharpen / Blur</translation>
    </message>
    <message>
        <source>實行背景透明</source>
        <translation>Make the Background Transparent</translation>
    </message>
    <message>
        <source>繪製文字、線條 ...</source>
        <translation>Draw Text, Lines ...</translation>
    </message>
    <message>
        <source>繪畫</source>
        <translation>Draw</translation>
    </message>
    <message>
        <source>題注</source>
        <translation>Caption</translation>
    </message>
    <message>
        <source>邊緣 / 水印</source>
        <translation>Edge / Watermark</translation>
    </message>
    <message>
        <source>邊緣</source>
        <translation>Edges</translation>
    </message>
    <message>
        <source>灰階級</source>
        <translation>Grayscale</translation>
    </message>
    <message>
        <source>深褐色</source>
        <translation>Sepia</translation>
    </message>
    <message>
        <source>負片</source>
        <translation>Negative</translation>
    </message>
    <message>
        <source>拉近   +</source>
        <translation>Zoom In   +</translation>
    </message>
    <message>
        <source>拉遠   -</source>
        <translation>Zoom Out   -</translation>
    </message>
    <message>
        <source>實際大小</source>
        <translation>Actual Size</translation>
    </message>
    <message>
        <source>適合視窗</source>
        <translation>Fit to Window</translation>
    </message>
    <message>
        <source>拖曳</source>
        <translation>Drag</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>圓形</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>手繪</source>
        <translation>Freehand</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>幫助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>關於</source>
        <translation>About</translation>
    </message>
    <message>
        <source>旋轉</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>檔案</source>
        <translation>File</translation>
    </message>
    <message>
        <source>編輯</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>效果</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>檢視</source>
        <translation>View</translation>
    </message>
    <message>
        <source>拉近</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>拉遠</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>縮放至</source>
        <translation>Zoom To</translation>
    </message>
    <message>
        <source>選定另存為</source>
        <translation>Save Selection As</translation>
    </message>
    <message>
        <source>請首先進行選取!</source>
        <translation>Please make a selection first!</translation>
    </message>
    <message>
        <source>剪貼簿中沒有圖像可貼上</source>
        <translation>There is no picture on the clipboard to paste</translation>
    </message>
    <message>
        <source>不能儲存一個空圖像。</source>
        <translation>An empty picture cannot be saved.</translation>
    </message>
    <message>
        <source>無法儲存檔案，它可能是唯讀的或正被其他程式使用。</source>
        <translation>The file cannot be saved: it may be read-only or in use by another program.</translation>
    </message>
</context>
<context>
    <name>kvc::board::TShadowSettings</name>
    <message>
        <source>陰影</source>
        <translation>Shadow</translation>
    </message>
    <message>
        <source>水平深度 :</source>
        <translation>Horizontal depth:</translation>
    </message>
    <message>
        <source>垂直深度 :</source>
        <translation>Vertical depth:</translation>
    </message>
    <message>
        <source>模糊 :</source>
        <translation>Blur:</translation>
    </message>
    <message>
        <source>暗度 :</source>
        <translation>Darkness:</translation>
    </message>
</context>
<context>
    <name>kvc::board::TTextBoard</name>
    <message>
        <source>選取物件</source>
        <translation>Select Objects</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>直線</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>畫筆</source>
        <translation>Pen</translation>
    </message>
    <message>
        <source>矩形 (僅邊框)</source>
        <translation>Rectangle (outline only)</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>橢圓 (僅邊框)</source>
        <translation>Ellipse (outline only)</translation>
    </message>
    <message>
        <source>橢圓</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>高亮</source>
        <translation>Highlight</translation>
    </message>
    <message>
        <source>水印圖像</source>
        <translation>Watermark Image</translation>
    </message>
    <message>
        <source> - 繪畫</source>
        <translation> - Draw</translation>
    </message>
    <message>
        <source>刪除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>適合</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>反鋸齒</source>
        <translation>Anti-aliasing</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>前置</source>
        <translation>Bring to Front</translation>
    </message>
    <message>
        <source>後置</source>
        <translation>Send to Back</translation>
    </message>
    <message>
        <source>就緒</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>文字 (提示: 在文字物件上雙擊可以編輯其內容)</source>
        <translation>Text (tip: double-click a text object to edit it)</translation>
    </message>
    <message>
        <source>水印</source>
        <translation>Watermark</translation>
    </message>
    <message>
        <source>此工具可讓你在圖像上擺放文字、線條、矩形、橢圓形、高亮區和水印</source>
        <translation>This tool places text, lines, rectangles, ellipses, highlights and watermarks on the picture</translation>
    </message>
    <message>
        <source>不透明度:</source>
        <translation>Opacity:</translation>
    </message>
    <message>
        <source>陰影</source>
        <translation>Shadow</translation>
    </message>
    <message>
        <source>陰影設定</source>
        <translation>Shadow Settings</translation>
    </message>
    <message>
        <source>背景</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>邊框彩色</source>
        <translation>Border color</translation>
    </message>
    <message>
        <source>背景彩色</source>
        <translation>Background color</translation>
    </message>
    <message>
        <source>邊框:</source>
        <translation>Border:</translation>
    </message>
    <message>
        <source>圓角</source>
        <translation>Rounded corners</translation>
    </message>
    <message>
        <source>行距:</source>
        <translation>Line spacing:</translation>
    </message>
    <message>
        <source>彩色:</source>
        <translation>Color:</translation>
    </message>
    <message>
        <source>線條彩色</source>
        <translation>Line color</translation>
    </message>
    <message>
        <source>寬度:</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>箭頭</source>
        <translation>Arrows</translation>
    </message>
    <message>
        <source>高亮彩色</source>
        <translation>Highlight color</translation>
    </message>
    <message>
        <source>所有圖形</source>
        <translation>All pictures</translation>
    </message>
    <message>
        <source>此圖像已被修改，放棄變更嗎？</source>
        <translation>This picture has been changed. Discard the changes?</translation>
    </message>
</context>
<context>
    <name>kvc::board::TTextOptionsWin</name>
    <message>
        <source>文字型態</source>
        <translation>Text Style</translation>
    </message>
    <message>
        <source>開啟字體對話框</source>
        <translation>Open the font dialog</translation>
    </message>
    <message>
        <source>字體名稱</source>
        <translation>Font name</translation>
    </message>
    <message>
        <source>字體大小</source>
        <translation>Font size</translation>
    </message>
    <message>
        <source>粗體</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>斜體</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>下劃線</source>
        <translation>Underline</translation>
    </message>
    <message>
        <source>左對齊</source>
        <translation>Align left</translation>
    </message>
    <message>
        <source>齊中</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>右對齊</source>
        <translation>Align right</translation>
    </message>
    <message>
        <source>兩端對齊</source>
        <translation>Justify</translation>
    </message>
    <message>
        <source>字體顏色</source>
        <translation>Font color</translation>
    </message>
</context>
<context>
    <name>kvc::imaging</name>
    <message>
        <source>GIF 格式</source>
        <translation>GIF format</translation>
    </message>
    <message>
        <source>JPEG 格式</source>
        <translation>JPEG format</translation>
    </message>
    <message>
        <source>JPEG2000</source>
        <translation>JPEG 2000</translation>
    </message>
    <message>
        <source>JPEG2000 編碼流</source>
        <translation>JPEG 2000 code stream</translation>
    </message>
    <message>
        <source>PCX 格式</source>
        <translation>PCX format</translation>
    </message>
    <message>
        <source>Adobe PDF 格式</source>
        <translation>Adobe PDF format</translation>
    </message>
    <message>
        <source>PNG 格式</source>
        <translation>PNG format</translation>
    </message>
    <message>
        <source>BMP 格式</source>
        <translation>BMP format</translation>
    </message>
    <message>
        <source>PPM 格式</source>
        <translation>PPM format</translation>
    </message>
    <message>
        <source>TIFF 格式</source>
        <translation>TIFF format</translation>
    </message>
    <message>
        <source>ICO / CUR 格式</source>
        <translation>ICO / CUR format</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>format</translation>
    </message>
    <message>
        <source>TGA 格式</source>
        <translation>TGA format</translation>
    </message>
</context>
<context>
    <name>kvc::texts</name>
    <message>
        <source>Korvelant 編輯器</source>
        <translation>Korvelant Editor</translation>
    </message>
    <message>
        <source>無法識別的格式!</source>
        <translation>Unrecognized format!</translation>
    </message>
    <message>
        <source>無法識別的格式!
如果此圖像是從  Web 瀏覽器中拖入的，請確定下載進程是已完成的。</source>
        <translation>Unrecognized format!
If the picture was dragged from a web browser, make sure its download has finished.</translation>
    </message>
    <message>
        <source>在 Korvelant 編輯器關閉前無法進行螢幕擷取!</source>
        <translation>No screen capture can be taken until the Korvelant editor is closed!</translation>
    </message>
    <message>
        <source>無法將圖像複製到剪貼簿。</source>
        <translation>The picture could not be copied to the clipboard.</translation>
    </message>
    <message>
        <source>此桌面不讓程式知道視窗的位置，所以無法擷取視窗。
要改用矩形範圍擷取嗎？</source>
        <translation>This desktop does not tell programs where its windows are, so a window cannot be captured.
Capture a rectangular area instead?</translation>
    </message>
    <message>
        <source>此桌面不讓程式送出捲動和按鍵，所以無法擷取捲動視窗。</source>
        <translation>This desktop does not let programs send scrolling and keys, so a scrolling window cannot be captured.</translation>
    </message>
    <message>
        <source>輸出圖像時發生錯誤。</source>
        <translation>An error occurred while delivering the picture.</translation>
    </message>
    <message>
        <source>捲動內容超過圖像大小上限，只擷取了上限以內的部分。</source>
        <translation>The scrolled content exceeds the largest picture size; only the part within it was captured.</translation>
    </message>
    <message>
        <source>無法讀取螢幕畫面。</source>
        <translation>The screen could not be read.</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>這個視窗沒有捲動：請指向可以捲動的內容。</source>
        <translation>This window did not scroll: point at content that scrolls.</translation>
    </message>
    <message>
        <source>找不到視窗中捲動的部分，沒有擷取任何內容。</source>
        <translation>No part of the window scrolls; nothing was captured.</translation>
    </message>
    <message>
        <source>捲動時視窗內容的變化無法對齊，只保留了確實擷取的部分。</source>
        <translation>The window&apos;s content changed while scrolling and could not be matched; only the part captured for certain was kept.</translation>
    </message>
    <message>
        <source>視窗沒有回到內容的開頭，只保留了已擷取的欄。</source>
        <translation>The window did not return to the start of its content; only the columns already captured were kept.</translation>
    </message>
</context>
</TS>
