/*
 * Each handler makes a single call: three load a window, both font handlers choosing the same one,
 * and the other three pass a fixed address to OpenWebAddress.
 */
#include "addresses.h"
#include "handlers.h"
#include "ids.h"
#include "platform/system.h"
#include "platform/units.h"

void ShowAboutWindow()
{
    LoadWindow(ids::about::window, Omitted, true);
}
void ShowFontWindowFromMain()
{
    LoadWindow(ids::font::window, Omitted, true);
}
void ShowFontWindowFromAbout()
{
    LoadWindow(ids::font::window, Omitted, true);
}

void OpenPrimaryDiskLink()
{
    OpenWebAddress(PrimaryDiskAddress);
}
void OpenBackupDiskLink()
{
    OpenWebAddress(BackupDiskAddress);
}
void OpenBackupSiteLink()
{
    OpenWebAddress(BackupSiteAddress);
}
