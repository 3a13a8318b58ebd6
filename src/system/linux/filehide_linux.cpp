#include "system/filehide.h"

void setFileHidden(const std::string&)
{
    // No hidden attribute on this system; renaming the file with a dot would
    // change the name other programs and the user expect.
}
