// An NTv2 ASCII grid file (.gsa): the same checks as the binary target, through the text reader.
#include "NTv2FuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    NTv2FuzzBody("input.gsa", data, size);
    return 0;
}
