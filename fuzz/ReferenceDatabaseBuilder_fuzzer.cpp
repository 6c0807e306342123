// A damaged EPSG dataset given to the reference-database builder, and a damaged file where the
// reference database is to be written (its release and layout are read before it is replaced or
// kept). A damaged file must give a clear error or a database, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "Domain/EPSG/Population/DatabaseStartup.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string dataset = FuzzSupport::WriteInput("proj.db", data, size);
    const std::string target = FuzzSupport::WriteInput("epsg_v10.db", data, size);
    std::string number, date;
    Domain::EPSG::ReadReferenceRelease(target, number, date);
    Domain::EPSG::ReadDatasetRelease(dataset, number, date);
    Domain::EPSG::OlderReferenceDatabaseText(target, Domain::EPSG::ReferenceBuilderName, dataset);
    Domain::EPSG::ReferenceDatabaseBuilder builder;
    builder.Build(dataset, target, true);
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    return 0;
}
