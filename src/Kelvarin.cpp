// Program entry.
#include <cstdio>

#include "BuildInfo.h"

int main(int /*argc*/, char ** /*argv*/)
{
    std::printf("%s %s: the program has no main window yet.\n", ZELQ_PROGRAM_NAME,
                ZELQ_PROGRAM_VERSION);
    return 0;
}
