#pragma once

// Modules a library loads on first use, so that a program which never needs
// what they link (Tracker, the OCR engine, the PDF renderer) never loads it.

#include <QString>

// Opens `fileName` from the folder of the library that holds `anchor` (any
// address inside that library). The module stays loaded until the process
// ends, as what it hands out may outlive any owner. Null when it cannot be
// opened; `error` then says why.
void* openSiblingModule(const void* anchor, const char* fileName, QString& error);
