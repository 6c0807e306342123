// In-memory coordinate operations for the transformation tests: the entities a transformation
// walks (operation -> method and parameter values with their units; source and target CRS ->
// datum -> ellipsoid and prime meridian; coordinate system -> first axis -> unit), all owned by
// one object so that a test can build or break any link it wants.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Projections/ProjectionTestSupport.h" // the angle units

namespace TransformationTest {

inline constexpr double Pi = 3.14159265358979323846;
using ProjectionTest::ArcSec;
using ProjectionTest::Deg;
using ProjectionTest::DMS;
inline constexpr double Year = 31556925.445; // seconds

// Entities of one test, owned here; every pointer handed out stays valid for the object's life.
class Bank {
public:
    // Units come first because the prime meridians and ellipsoids below read degree, grad and
    // metre. The members set here must be in place before any Make call that uses them, such as
    // MakeDatum's default of greenwich.
    Bank()
    {
        // Each unit's size in its base unit is b / c, as in the dataset's factors: degree is Pi /
        // 180 rad, and US survey foot is 12 / 39.37 ≈ 0.3048006 m. The type argument groups them
        // as used here: 0 lengths, 1 angles, 2 scales, 3 time.
        metre = MakeUOM(9001, "metre", 0, 1.0, 1.0);
        usFoot = MakeUOM(9003, "US survey foot", 0, 12.0, 39.37);
        radian = MakeUOM(9101, "radian", 1, 1.0, 1.0);
        degree = MakeUOM(9102, "degree", 1, Pi, 180.0);
        arcSecond = MakeUOM(9104, "arc-second", 1, Pi, 648000.0);
        grad = MakeUOM(9105, "grad", 1, Pi, 200.0);
        unity = MakeUOM(9201, "unity", 2, 1.0, 1.0);
        ppm = MakeUOM(9202, "parts per million", 2, 1.0, 1000000.0);
        coefficient = MakeUOM(9203, "coefficient", 2, 1.0, 1.0);
        year = MakeUOM(1029, "year", 3, Year, 1.0);
        // Dividing by Year turns each rate into one per second, so 1 mm/yr = 0.001 / 31556925.445
        // ≈ 3.17e-11 m/s.
        mmPerYear = MakeUOM(1027, "millimetres per year", 0, 0.001, Year);
        masPerYear = MakeUOM(1032, "milliarc-seconds per year", 1, Pi, 648000000.0 * Year);
        ppbPerYear = MakeUOM(1030, "parts per billion per year", 2, 1.0, 1.0e9 * Year);
        millimetre = MakeUOM(1025, "millimetre", 0, 0.001, 1.0);
        milliarcSecond = MakeUOM(1031, "milliarc-second", 1, Pi, 648000000.0);
        ppb = MakeUOM(1028, "parts per billion", 2, 1.0, 1.0e9);
        // The rates' base units, as in the dataset: metres, radians and unity per second.
        mmPerYear->SetTargetUOMCode(1026);
        masPerYear->SetTargetUOMCode(1035);
        ppbPerYear->SetTargetUOMCode(1036);

        // Paris is held in grads: 2.5969213 grad × 0.9 = 2.33722917 degrees, the value the
        // meridian test writes into PROJ's pipeline.
        greenwich = MakePrimeMeridian(8901, "Greenwich", 0.0, degree);
        paris = MakePrimeMeridian(8903, "Paris", 2.5969213, grad);
        wgs84Ellipsoid = MakeEllipsoid(7030, "WGS 84", 6378137.0, 298.257223563);
        wgs72Ellipsoid = MakeEllipsoid(7043, "WGS 72", 6378135.0, 298.26);
        grs80 = MakeEllipsoid(7019, "GRS 1980", 6378137.0, 298.257222101);
    }
    // With copying deleted, no move is declared either, so every pointer handed out keeps
    // referring to this one bank.
    Bank(const Bank &) = delete;
    Bank &operator=(const Bank &) = delete;

    // The bank keeps ownership and returns a raw pointer. T must derive from Entity and be
    // default-constructible.
    template <class T> T *Make()
    {
        auto owned = std::make_unique<T>();
        T *raw = owned.get();
        m_entities.push_back(std::move(owned));
        return raw;
    }

    // This cannot go through Make, because UOM needs its constructor arguments.
    Domain::EPSG::UOM *MakeUOM(int code, const std::string &name, int type, double b, double c)
    {
        auto owned = std::make_unique<Domain::EPSG::UOM>(code, name, type, 0, b, c);
        Domain::EPSG::UOM *raw = owned.get();
        m_entities.push_back(std::move(owned));
        return raw;
    }

    // The unit is dereferenced, so it must not be null. The unit's code and pointer are set
    // together so both stay in step.
    Domain::EPSG::PrimeMeridian *MakePrimeMeridian(int code, const std::string &name,
                                                    double longitude, Domain::EPSG::UOM *unit)
    {
        auto *pm = Make<Domain::EPSG::PrimeMeridian>();
        pm->code = code;
        pm->name = name;
        pm->greenwichLongitude = longitude;
        pm->uomCode = unit->GetCode();
        pm->uom = unit;
        return pm;
    }

    // Every ellipsoid is in metres and reads the metre member, so it must run after that member is
    // set.
    Domain::EPSG::Ellipsoid *MakeEllipsoid(int code, const std::string &name, double a,
                                           double invF)
    {
        auto *e = Make<Domain::EPSG::Ellipsoid>();
        e->code = code;
        e->name = name;
        e->semiMajorAxis = a;
        e->inverseFlattening = invF;
        e->shape = true;
        e->uomCode = 9001;
        e->uom = metre;
        return e;
    }

    Domain::EPSG::Datum *MakeDatum(const std::string &name, Domain::EPSG::Ellipsoid *ellipsoid,
                                   Domain::EPSG::PrimeMeridian *pm = nullptr, int type = 0)
    {
        auto *d = Make<Domain::EPSG::Datum>();
        // Codes come from the entity count after the push, so each new entity gets a different
        // number. For example, the first datum after the constructor's 21 entities is 6000 + 22 =
        // 6022.
        d->code = 6000 + static_cast<int>(m_entities.size());
        d->name = name;
        d->type = type;
        d->ellipsoid = ellipsoid;
        // A null meridian falls back to Greenwich.
        d->primeMeridian = pm ? pm : greenwich;
        return d;
    }

    // kind: 2 geocentric, 3 geographic 2D, 4 geographic 3D, 6 projected, 1 engineering ...
    Domain::EPSG::CoordRefSys *MakeCRS(const std::string &name, int kind,
                                       Domain::EPSG::Datum *datum,
                                       Domain::EPSG::UOM *axisUnit = nullptr)
    {
        auto *crs = Make<Domain::EPSG::CoordRefSys>();
        crs->code = 4000 + static_cast<int>(m_entities.size());
        crs->name = name;
        crs->kind = kind;
        crs->datum = datum;
        crs->datumCode = datum ? datum->code : 0;
        // Only with an axis unit does the CRS get a 2-dimensional coordinate system, and only its
        // first axis is filled. Without one, no coordinate system is attached.
        if (axisUnit != nullptr) {
            auto *axis = Make<Domain::EPSG::CoordAxis>();
            axis->order = 1;
            axis->uomCode = axisUnit->GetCode();
            axis->uom = axisUnit;
            auto *cs = Make<Domain::EPSG::CoordSys>();
            cs->dimension = 2;
            cs->axis1 = axis;
            crs->coordSys = cs;
        }
        return crs;
    }

    // A geographic 2D CRS on a new datum of the ellipsoid.
    Domain::EPSG::CoordRefSys *Geographic(const std::string &name,
                                          Domain::EPSG::Ellipsoid *ellipsoid,
                                          Domain::EPSG::PrimeMeridian *pm = nullptr, int kind = 3)
    {
        // The datum and the CRS share the name. The first such call after construction gives datum
        // 6022 and CRS 4023.
        return MakeCRS(name, kind, MakeDatum(name, ellipsoid, pm));
    }

    Domain::EPSG::CoordOpMethod *MakeMethod(int code, const std::string &name)
    {
        auto *m = Make<Domain::EPSG::CoordOpMethod>();
        m->code = code;
        m->name = name;
        // Every method made here is marked reversible, so the factory can be asked for either
        // direction.
        m->reversible = true;
        return m;
    }

    // A transformation (type 1) between two CRSs by the method.
    Domain::EPSG::CoordOp *MakeOperation(const std::string &name, int methodCode,
                                         const std::string &methodName,
                                         Domain::EPSG::CoordRefSys *source,
                                         Domain::EPSG::CoordRefSys *target, int type = 1)
    {
        auto *op = Make<Domain::EPSG::CoordOp>();
        // The code is taken after the operation is pushed but before its method is, so the
        // method's entity also counts towards the next code.
        op->code = 1000 + static_cast<int>(m_entities.size());
        op->name = name;
        op->type = type;
        op->methodCode = methodCode;
        // A method code of 0 leaves the operation without a method, as the chain in the meridian
        // test uses it together with type 2 and its steps.
        op->method = methodCode ? MakeMethod(methodCode, methodName) : nullptr;
        op->sourceCRS = source;
        op->targetCRS = target;
        // A null CRS gives code 0, which lets a test build an operation with a broken link.
        op->sourceCRSCode = source ? source->code : 0;
        op->targetCRSCode = target ? target->code : 0;
        return op;
    }

    // Appends a parameter value (unit null: a value without unit).
    Domain::EPSG::CoordOpParmVal *AddValue(Domain::EPSG::CoordOp *op, int code, double value,
                                           Domain::EPSG::UOM *unit, bool signReversal = true)
    {
        auto *v = Make<Domain::EPSG::CoordOpParmVal>();
        v->parameterCode = code;
        // The operation's code and method code are copied at this moment. The op must not be null.
        v->operationCode = op->code;
        v->methodCode = op->methodCode;
        v->value = value;
        v->uom = unit;
        v->uomCode = unit ? unit->GetCode() : 0;
        v->signReversal = signReversal;
        op->parameterValues.push_back(v);
        return v;
    }

    Domain::EPSG::CoordOpParmVal *AddFile(Domain::EPSG::CoordOp *op, int code,
                                          const std::string &fileName)
    {
        // A grid file carries no numeric value, unit or sign reversal. The tests pass a bare file
        // name, placed in the NTv2 folder of the data folder given to the factory.
        auto *v = AddValue(op, code, 0.0, nullptr, false);
        v->fileName = fileName;
        return v;
    }

    // These are set once in the constructor and owned by m_entities.
    Domain::EPSG::UOM *metre, *usFoot, *radian, *degree, *arcSecond, *grad, *unity, *ppm,
        *coefficient, *year, *mmPerYear, *masPerYear, *ppbPerYear, *millimetre, *milliarcSecond,
        *ppb;
    Domain::EPSG::PrimeMeridian *greenwich, *paris;
    Domain::EPSG::Ellipsoid *wgs84Ellipsoid, *wgs72Ellipsoid, *grs80;

private:
    // Every entity of the test is held here. Its size is also what generates the datum, CRS and
    // operation codes.
    std::vector<std::unique_ptr<Domain::EPSG::Entity>> m_entities;
};

// A point as the transformations see it.
struct Point {
    // Geographic and geocentric coordinates sit side by side, all zero until set.
    double lat = 0.0, lon = 0.0, h = 0.0, X = 0.0, Y = 0.0, Z = 0.0;
};

} // namespace TransformationTest
