#include "web/downloaddialog.h"

// The system's own dialogue is used here; Qt builds nothing for it ahead.
void SystemSaveFileDialog::prepare() {}
