// The coordinate transformation factory.
#include "Domain/EPSG/Transformations/CoordinateTransformationFactory.h"

#include <memory>

#include "Domain/EPSG/Transformations/Concatenated_CoordinateTransformation.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/DataPaths.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Transformations/GeogGeocen_CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/Geocentric_CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/Geographic2DOffsets_CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/Geographic3Dto2D_CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/LR_CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/Molodensky_Badekas_CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/NTv2_CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/Nadcon_CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/Parm7_CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/Poly4_CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/SeismicBinGridJMinus90_CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/SeismicBinGridJPlus90_CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/TD_Geocen_CoordinateTransformation.h"

namespace Domain::EPSG {

namespace {

// The class for one method code; null for a method this program does not compute.
CoordinateTransformation *MakeForMethod(int methodCode, CoordOp *operation, bool reverse,
                                        const std::string &nadconFolder,
                                        const std::string &ntv2Folder)
{
    switch (methodCode) {
    case 1031: // Geocentric translations (geocentric domain)
    case 1035: // Geocentric translations (geog3D domain)
    case 9603: // Geocentric translations (geog2D domain)
        return new Geocentric_CoordinateTransformation(operation, reverse);
    case 1037: // Position Vector transformation (geog3D domain)
    case 9606: // Position Vector transformation (geog2D domain)
        return new Parm7_CoordinateTransformation(operation, reverse, PositionVector);
    case 1038: // Coordinate Frame rotation (geog3D domain)
    case 9607: // Coordinate Frame rotation (geog2D domain)
        return new Parm7_CoordinateTransformation(operation, reverse, CoordinateFrame);
    case 1034: // Molodensky-Badekas (CF geocentric domain)
    case 1039: // Molodensky-Badekas (CF geog3D domain)
    case 1061: // Molodensky-Badekas (PV geocentric domain)
    case 1062: // Molodensky-Badekas (PV geog3D domain)
    case 1063: // Molodensky-Badekas (PV geog2D domain)
    case 9636: // Molodensky-Badekas (CF geog2D domain)
        return new Molodensky_Badekas_CoordinateTransformation(operation, reverse);
    case 1053: // Time-dependent Position Vector tfm (geocentric)
    case 1054: // Time-dependent Position Vector tfm (geog2D)
    case 1055: // Time-dependent Position Vector tfm (geog3D)
        return new TD_Geocen_CoordinateTransformation(operation, reverse, PositionVector);
    case 1056: // Time-dependent Coordinate Frame rotation (geocen)
    case 1057: // Time-dependent Coordinate Frame rotation (geog2D)
    case 1058: // Time-dependent Coordinate Frame rotation (geog3D)
        return new TD_Geocen_CoordinateTransformation(operation, reverse, CoordinateFrame);
    case 9601: // Longitude rotation
        return new LR_CoordinateTransformation(operation, reverse);
    case 9602: // Geographic/geocentric conversions
        return new GeogGeocen_CoordinateTransformation(operation, reverse);
    case 9618: // Geographic2D with Height Offsets
    case 9619: // Geographic2D offsets
        return new Geographic2DOffsets_CoordinateTransformation(operation, reverse);
    case 9659: // Geographic3D to 2D conversion
        return new Geographic3Dto2D_CoordinateTransformation(operation, reverse);
    case 9651: // Reversible polynomial of degree 4
        return new Poly4_CoordinateTransformation(operation, reverse);
    case 9613: // NADCON
        return new Nadcon_CoordinateTransformation(operation, reverse, nadconFolder);
    case 9615: // NTv2
        return new NTv2_CoordinateTransformation(operation, reverse, ntv2Folder);
    case 9666: // P6 I=J+90 seismic bin grid coordinate operation
        return new SeismicBinGridJPlus90_CoordinateTransformation(operation, reverse);
    case 1049: // P6 I=J-90 seismic bin grid coordinate operation
        return new SeismicBinGridJMinus90_CoordinateTransformation(operation, reverse);
    default:
        return nullptr;
    }
}

} // namespace

CoordinateTransformation *CreateCoordinateTransformation(CoordOp *operation, bool reverse,
                                                         std::string &error,
                                                         const std::string &dataFolder)
{
    return CreateCoordinateTransformation(operation, nullptr, nullptr, reverse, error, dataFolder);
}

CoordinateTransformation *CreateCoordinateTransformation(CoordOp *operation, CoordRefSys *source, CoordRefSys *target,
                                                         bool reverse, std::string &error,
                                                         const std::string &dataFolder)
{
    // The grid folders lie below the data folder. Without a data folder there are no grid
    // folders either (the grid classes then say so), rather than folders relative to whatever
    // the current folder happens to be.
    const bool hasDataFolder = !dataFolder.empty();
    const std::string nadconFolder = hasDataFolder ? GetNadconFolder(dataFolder) : std::string();
    const std::string ntv2Folder = hasDataFolder ? GetNTv2Folder(dataFolder) : std::string();
    if (operation == nullptr) {
        error = "invalid coordinate operation";
        return nullptr;
    }
    CoordinateTransformation *transformation = nullptr;
    if (operation->type == otConcatenated) {
        transformation = new Concatenated_CoordinateTransformation(operation, reverse, dataFolder);
    } else {
        if (operation->method == nullptr) {
            error = operation->name + "invalid transformation method";
            return nullptr;
        }
        const int methodCode = operation->method->code;
        if (methodCode == 0) {
            error = operation->name + "\n\nNo method for operation";
            return nullptr;
        }
        transformation = MakeForMethod(methodCode, operation, reverse, nadconFolder, ntv2Folder);
        if (transformation == nullptr) {
            error = operation->method->name + "\n\nMethod not supported - contact ZELQ";
            return nullptr;
        }
    }
    if (!transformation->HasError() && operation->type == otConversion && transformation->GetSourceCRS() == nullptr &&
        source != nullptr && target != nullptr)
        transformation->UseCRSPair(source, target);
    if (!transformation->HasError())
        transformation->SetUp();
    if (transformation->HasError()) {
        error = transformation->GetErrorText();
        delete transformation;
        return nullptr;
    }
    return transformation;
}

std::string SetUpRefusal(CoordOp *operation, const std::string &dataFolder)
{
    std::string error;
    std::unique_ptr<CoordinateTransformation> transformation(
        CreateCoordinateTransformation(operation, false, error, dataFolder));
    return transformation ? std::string() : error;
}

} // namespace Domain::EPSG
