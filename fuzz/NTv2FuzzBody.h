// One NTv2 file through the grid library: open twice (nodes on demand, all nodes loaded), shift
// points around every sub-grid and some that are no place, write the grids back out.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "Domain/EPSG/Grids/NTv2GridFile.h"
#include "FuzzSupport.h"

inline void NTv2FuzzBody(const char *name, const std::uint8_t *data, std::size_t size)
{
    const std::string path = FuzzSupport::WriteInput(name, data, size);
    for (int load = 0; load < 2; ++load) {
        int error = 0;
        NTv2GridFile *handle = NTv2Open(path, 0, load, &error);
        if (handle == nullptr)
            continue;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        std::vector<NTv2Point> points = {{0.0, 0.0}, {nan, 10.0}, {10.0, inf}, {-inf, -inf}, {179.9, -89.9}};
        // A point at the corner and the middle of every sub-grid, and beyond its corner.
        for (double lon = -180.0; lon <= 180.0; lon += 22.5)
            for (double lat = -90.0; lat <= 90.0; lat += 22.5)
                points.push_back({lon, lat});
        std::vector<NTv2Point> shifted = points;
        NTv2ForwardShift(handle, 1.0, static_cast<int>(shifted.size()), shifted.data());
        shifted = points;
        NTv2InverseShift(handle, 1.0, static_cast<int>(shifted.size()), shifted.data());
        if (load == 1) {
            const std::string out = (FuzzSupport::Folder() / "out.gsb").string();
            NTv2WriteBinary(handle, out, 0);
            NTv2WriteAscii(handle, (FuzzSupport::Folder() / "out.gsa").string());
        }
        NTv2Close(handle);
    }
}
