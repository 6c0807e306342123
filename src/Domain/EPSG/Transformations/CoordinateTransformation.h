// Base class of the coordinate transformations: one EPSG coordinate operation (with its method,
// its source and target CRSs and its parameter values, all loaded and owned by the database's
// entity cache) turned into an object that moves points forwards or in reverse.
//
// Objects are made by CreateCoordinateTransformation (CoordinateTransformationFactory.h), which
// runs the constructor and SetUp. Parameters are held in base units: metre, radian, unity, and
// for time the second (epochs in seconds, rates per second), so that Transform does no unit work
// and no parameter lookup per point.
//
// A point is six doubles read and written in place:
//   1 latitude (radians), or easting / bin I of a seismic bin grid
//   2 longitude (radians, from the CRS's own prime meridian), or northing / bin J
//   3 ellipsoidal height (metres)
//   4, 5, 6 geocentric X, Y, Z (metres)
// Each method reads and writes only the values it works on; the others pass through untouched.
//
// Constructors never throw; they record errors (SetError), which the factory reports. A point that
// cannot be transformed gives false from TryTransform and leaves the object usable.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "Domain/EPSG/Entities/ParameterCodes.h"

namespace Domain::EPSG {

class CoordOp;
class CoordRefSys;
class Datum;

// Seconds in one year: the tropical year the EPSG dataset uses for its unit "year" (1029), by
// which decimal-year epochs and per-year rates become seconds and per-second rates.
inline constexpr double SecondsPerYear = 31556925.445;

class CoordinateTransformation {
public:
    // The parameter values of the operation in base units, keyed by EPSG parameter code.
    using ParameterMap = std::map<PC, double>;

    // Stores the operation (not owned) and the direction; for a transformation also the CRSs and
    // datums chosen by direction, after checking that they are usable (ValidateCRS). Reverse means
    // the operation is applied from its target CRS to its source CRS.
    CoordinateTransformation(CoordOp *operation, bool reverse);
    CoordinateTransformation(const CoordinateTransformation &) = delete;
    CoordinateTransformation &operator=(const CoordinateTransformation &) = delete;

    virtual ~CoordinateTransformation();
    // Takes the parameters the class needs out of the map into its own fields and prepares
    // everything the per-point work needs (grid files, matrices).
    virtual void ReadParameters() = 0;
    // Moves one point in place; false when it cannot be transformed. May raise X_EMathError:
    // callers use TryTransform.
    virtual bool Transform(double &lat, double &lon, double &h, double &X, double &Y, double &Z) = 0;

    // Loads the parameters (count check, base units, sign reversal) and reads them. A value that
    // is a number without a unit the database holds is refused with the parameter's name: it has
    // no base-unit value. Called once by the factory when the constructor recorded no error.
    void SetUp();
    void LoadParameters();

    // Records an error for an unusable CRS: missing, without datum, or with a geodetic datum
    // without a usable ellipsoid. A compound CRS is checked through its two parts, a projected CRS
    // is accepted as it is. `context` begins the error text.
    void ValidateCRS(CoordRefSys *crs, const std::string &context);

    // Takes the CRSs of the operation (source and target as the operation has them; swapped here
    // for reverse) with their datums and checks them. The constructor does it with the
    // operation's own CRSs; the factory does it with the caller's pair for a conversion that
    // names none (the dataset's geographic/geocentric conversions).
    void UseCRSPair(CoordRefSys *operationSource, CoordRefSys *operationTarget);

    // The epoch of the points, in decimal years (2010.5 is the middle of 2010); stored in seconds.
    // Only the time-dependent Helmert transformation reads it; a concatenated operation hands it
    // on to its steps.
    virtual void SetCoordinateEpoch(double decimalYear);
    double GetCoordinateEpoch() const { return m_coordinateEpoch; }
    // True when the result depends on the epoch of the points (a time-dependent transformation,
    // or a chain with one among its steps). Such a transformation refuses a point without an
    // epoch (0, as the station file and the coordinate files hold "none").
    virtual bool UsesCoordinateEpoch() const { return false; }

    // Transform guarded: a failure of a mathematics function (X_EMathError) or any other standard
    // exception inside the method gives false instead of ending the caller's run; so do source
    // coordinates that are not finite and a result the method made not finite (the point is then
    // left as it was). After a false, GetErrorText gives the reason where the method knows one
    // ("outside the extent of grid file ntf_r93.gsb"), else it is empty; each call starts afresh.
    // Into a geographic CRS the longitude given back lies in -pi..pi (the same meridian), and a
    // point whose latitude the method carried beyond a pole is refused with that reason.
    bool TryTransform(double &lat, double &lon, double &h, double &X, double &Y, double &Z);

    // Sets the error flag (never cleared) and replaces the text: the last error recorded wins.
    void SetError(const std::string &text);
    bool HasError() const { return m_error; }
    // The error of the setup, or on a usable object the reason the last point failed.
    std::string GetErrorText() const { return m_errorText; }

    CoordOp *GetOperation() const { return m_operation; }
    bool IsReverse() const { return m_reverse; }
    CoordRefSys *GetSourceCRS() const { return m_sourceCRS; }
    CoordRefSys *GetTargetCRS() const { return m_targetCRS; }
    Datum *GetSourceDatum() const { return m_sourceDatum; }
    Datum *GetTargetDatum() const { return m_targetDatum; }
    int GetRequiredParameterCount() const { return m_requiredParameterCount; }
    const ParameterMap &GetParameters() const { return m_parameters; }

protected:
    // Records why the current point cannot be transformed, leaving the object usable: the text is
    // the point's only, and the next TryTransform clears it.
    void SetPointError(const std::string &text);
    // The value of one parameter in base units; a code the operation does not give reads as 0
    // (and is entered with 0).
    double Parameter(PC code);
    // For a method that reads and writes Greenwich longitudes (a grid file): takes the Greenwich
    // longitudes of the source and target datums' prime meridians into m_sourceMeridian and
    // m_targetMeridian, so that Transform adds the first before and takes the second off after.
    // Records an error for a datum without a usable prime meridian.
    void ReadPrimeMeridians();
    // The EPSG method code of the operation's method entity; 0 without one.
    int MethodCode() const;
    // The file name of the operation's parameter value at `index` (grid files are named by
    // position, whatever their parameter codes); empty when there is no such value.
    std::string ParameterFileName(std::size_t index) const;

    CoordOp *m_operation = nullptr;
    bool m_reverse = false;
    // False only where a class inverts exactly itself and so needs the parameters as stored.
    bool m_negateReversibleParameters = true;
    double m_coordinateEpoch = 0.0; // seconds
    int m_requiredParameterCount = 0;
    ParameterMap m_parameters;
    CoordRefSys *m_sourceCRS = nullptr;
    CoordRefSys *m_targetCRS = nullptr;
    Datum *m_sourceDatum = nullptr;
    Datum *m_targetDatum = nullptr;
    // How many times UseCRSPair has set the datums: what a class keeps of them (their constants)
    // is read again when this changes.
    unsigned m_datumsSet = 0;
    double m_sourceMeridian = 0.0; // radians east of Greenwich (ReadPrimeMeridians)
    double m_targetMeridian = 0.0;

private:
    bool m_error = false;
    std::string m_errorText;
};

} // namespace Domain::EPSG
