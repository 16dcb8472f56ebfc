#pragma once
// The download addresses of the font pack, handed unchanged to the desktop's opener.

#include "platform/types.h"

// Neutral addresses under domains reserved for examples.
inline const Text PrimaryDiskAddress = "https://pan.example.com/s/signature-fonts";
inline const Text BackupDiskAddress = "https://pan.example.com/s/signature-fonts-backup";
inline const Text BackupSiteAddress = "https://fonts.example.org/downloads/signature-fonts.zip";
