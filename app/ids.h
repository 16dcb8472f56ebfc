#pragma once
// Identifiers of the program's windows and units, as the window templates store them.

#include "platform/types.h"

namespace ids {

inline constexpr WindowId MainWindow = 0x52010001;
inline constexpr WindowId AboutWindow = 0x5201003f;
inline constexpr WindowId FontWindow = 0x52010063;

// MainWindow
inline constexpr UnitId MainWindowUnit = 0x06010000;
inline constexpr UnitId MainChineseName = 0x16010002;  // 编辑框1
inline constexpr UnitId MainPanel1 = 0x16010003;       // 画板1
inline constexpr UnitId MainPreview = 0x16010008;      // 按钮1
inline constexpr UnitId MainLabel1 = 0x1601000d;       // 标签1
inline constexpr UnitId MainLabel2 = 0x1601000e;       // 标签2
inline constexpr UnitId MainEnglishName = 0x1601000f;  // 编辑框2
inline constexpr UnitId MainPanel2 = 0x16010011;       // 画板2
inline constexpr UnitId MainPanel3 = 0x16010012;       // 画板3
inline constexpr UnitId MainInverted = 0x16010013;     // 选择框1
inline constexpr UnitId MainPanel4 = 0x1601002b;       // 画板4
inline constexpr UnitId MainPanel5 = 0x1601002c;       // 画板5
inline constexpr UnitId MainPanel6 = 0x1601002d;       // 画板6
inline constexpr UnitId MainSave = 0x16010031;         // 按钮2
inline constexpr UnitId MainCanvas = 0x16010032;       // 保存图片
inline constexpr UnitId MainSaveDialog = 0x16010033;   // 通用对话框1
inline constexpr UnitId MainBrowser = 0x1601003c;      // 超文本浏览框1
inline constexpr UnitId MainPicBox1 = 0x16010040;      // 图片框1
inline constexpr UnitId MainAppeal = 0x1601003b;       // 透明标签1
inline constexpr UnitId MainPicBox2 = 0x1601004f;      // 图片框2
inline constexpr UnitId MainFontHint = 0x1601005f;     // 透明标签2
inline constexpr UnitId MainFontButton = 0x16010060;   // 按钮3
inline constexpr UnitId MainAboutButton = 0x1601004e;  // 按钮5

// AboutWindow
inline constexpr UnitId AboutWindowUnit = 0x0601003e;
inline constexpr UnitId AboutBrowser = 0x16010042;     // 超文本浏览框1
inline constexpr UnitId AboutPicBox2 = 0x16010044;     // 图片框2
inline constexpr UnitId AboutPicBox3 = 0x16010045;     // 图片框3
inline constexpr UnitId AboutPicBox4 = 0x16010046;     // 图片框4
inline constexpr UnitId AboutPicBox5 = 0x16010047;     // 图片框5
inline constexpr UnitId AboutPicBox6 = 0x16010048;     // 图片框6
inline constexpr UnitId AboutPicBox7 = 0x16010049;     // 图片框7
inline constexpr UnitId AboutText = 0x1601004a;        // 标签1
inline constexpr UnitId AboutAppeal = 0x1601004b;      // 透明标签1
inline constexpr UnitId AboutFontHint = 0x16010056;    // 透明标签2
inline constexpr UnitId AboutFontButton = 0x16010061;  // 按钮3

// FontWindow
inline constexpr UnitId FontWindowUnit = 0x06010062;
inline constexpr UnitId FontInstructions = 0x16010064; // 透明标签1
inline constexpr UnitId FontLabel = 0x1601006b;        // 标签1
inline constexpr UnitId FontPrimaryDisk = 0x1601006c;  // 按钮1
inline constexpr UnitId FontBackupSite = 0x1601006d;   // 按钮2
inline constexpr UnitId FontBackupDisk = 0x16010079;   // 按钮3

inline constexpr UnitRef unit(WindowId w, UnitId u) { return UnitRef{w, u}; }
inline constexpr UnitRef mainUnit(UnitId u) { return UnitRef{MainWindow, u}; }

} // namespace ids
