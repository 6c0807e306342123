// An NTv2 binary grid file (.gsb) as the grid library opens it: headers, sub-grid tree, nodes read
// on demand and loaded, forward and inverse shifts at points inside, at the edges and outside,
// the writers and clipping over what was read.
#include "NTv2FuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    NTv2FuzzBody("input.gsb", data, size);
    return 0;
}
