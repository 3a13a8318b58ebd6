// Stands in for a new build in the replacement-script test: notes its start
// in its working folder and ends.

#include <fstream>

int main()
{
    std::ofstream("started.txt", std::ios::binary) << "started";
    return 0;
}
