#pragma once
// The program's event handlers, bound to unit events by name in the window templates.

void OnMainWindowCreated();
void RenderSignatures();
void SaveSignatureImage();
void ShowAboutWindow();
void ShowFontWindowFromMain();
void ShowFontWindowFromAbout();
void OpenPrimaryDiskLink();
void OpenBackupDiskLink();
void OpenBackupSiteLink();
