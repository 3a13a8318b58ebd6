/*
 * Empties the task's strings and unsets its optionals; user ends up empty, not "anonymous".
 */
#include "transfer.h"

void TransferTask::releaseTexts()
{
    address.clear();
    local_file.clear();
    user.clear();
    password.clear();
    reserved16.clear();
    file_endings.clear();
    reserved19.reset();
    reserved20.reset();
    proxy.reset();
    proxyUser.clear();
    proxyPassword.clear();
}


