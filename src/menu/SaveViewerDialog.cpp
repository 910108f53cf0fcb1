#include "menu/SaveViewerDialog.h"

// Neutral body until the save-viewer dialog is built.

bool SaveViewerDialog::OnKeyUp(const platform::KeyEvent&) { return false; }
