/*
 * Holds ImportOperation's defaulted constructor and destructor where its owned projection types
 * are complete.
 */
#include "Domain/Stations/StationDefinitions.h"

#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Transformations/CoordinateTransformation.h"

ImportOperation::ImportOperation() = default;
ImportOperation::~ImportOperation() = default;
