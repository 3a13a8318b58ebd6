#include "transfer/fetch.h"
#include "kivo_build_config.h"
