#include "menu/QrScanner.h"

QrScanner::State QrScanner::state;

// Neutral body until QR scanning is built.

void QrScanner::ScanViewerCode() {}
