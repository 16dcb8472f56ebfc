#include "app/handlers.h"
#include "app/ids.h"
#include "platform/system.h"
#include "platform/units.h"

namespace {

// Neutral addresses under a domain reserved for examples.
const Text PrimaryDiskAddress = "https://pan.example.com/s/signature-fonts";
const Text BackupDiskAddress = "https://pan.example.com/s/signature-fonts-backup";
const Text BackupSiteAddress = "https://fonts.example.org/downloads/signature-fonts.zip";

} // namespace

void ShowAboutWindow() { LoadWindow(ids::unit(ids::AboutWindow, ids::AboutWindowUnit), Omitted, true); }
void ShowFontWindowFromMain() { LoadWindow(ids::unit(ids::FontWindow, ids::FontWindowUnit), Omitted, true); }
void ShowFontWindowFromAbout() { LoadWindow(ids::unit(ids::FontWindow, ids::FontWindowUnit), Omitted, true); }

void OpenPrimaryDiskLink() { OpenWebAddress(PrimaryDiskAddress); }
void OpenBackupDiskLink() { OpenWebAddress(BackupDiskAddress); }
void OpenBackupSiteLink() { OpenWebAddress(BackupSiteAddress); }
