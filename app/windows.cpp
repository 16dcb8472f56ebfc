#include "addresses.h"
#include "handlers.h"
#include "ids.h"
#include "platform/system.h"
#include "platform/units.h"

void ShowAboutWindow() { LoadWindow(ids::unit(ids::AboutWindow, ids::AboutWindowUnit), Omitted, true); }
void ShowFontWindowFromMain() { LoadWindow(ids::unit(ids::FontWindow, ids::FontWindowUnit), Omitted, true); }
void ShowFontWindowFromAbout() { LoadWindow(ids::unit(ids::FontWindow, ids::FontWindowUnit), Omitted, true); }

void OpenPrimaryDiskLink() { OpenWebAddress(PrimaryDiskAddress); }
void OpenBackupDiskLink() { OpenWebAddress(BackupDiskAddress); }
void OpenBackupSiteLink() { OpenWebAddress(BackupSiteAddress); }
