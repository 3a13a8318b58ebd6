#include "../shell.h"
#include "../../config/settings.h"
#include "../../ui/controls.h"
