#include "app/singleinstance.h"

using namespace Qt::StringLiterals;

QString SingleInstance::socketPath()
{
    // A named pipe of this user's.
    return u"kivo-launcher-"_s + qEnvironmentVariable("USERNAME");
}
