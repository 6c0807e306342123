// Code lists of coordinate operation methods and the short names of operation parameters.
//
// The supported lists name the methods this program can compute (its map projections and
// coordinate transformations); the dataset lists name every conversion and transformation method
// of the EPSG dataset release it follows, computable or not. Each call returns a new list.
#pragma once

#include <string>
#include <vector>

namespace Domain::EPSG {

// The 28 transformation methods the transformation factory accepts, in the picker's order.
std::vector<int> GetSupportedTransformationMethodCodes();
// The 17 projection methods the projection factory accepts, in the picker's order.
std::vector<int> GetSupportedProjectionMethodCodes();
// The 45 supported methods: the projection methods, then the transformation methods.
std::vector<int> GetSupportedMethodCodes();
// The 114 transformation methods of the dataset, ascending.
std::vector<int> GetTransformationMethodCodes();
// The 57 conversion methods of the dataset, ascending.
std::vector<int> GetConversionMethodCodes();

// True for the two seismic bin grid methods, 1049 and 9666.
bool IsSeismicBinGridMethod(int methodCode);

// The short display name of an operation parameter; empty for a code not in the table.
std::string GetParameterShortName(int parameterCode);

} // namespace Domain::EPSG
