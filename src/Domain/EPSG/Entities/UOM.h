// A unit of measure (table epsg_unitofmeasure) and every change of unit in the system.
//
// A value in a unit times b / c is the value in the unit's target (base) unit: the metre (9001)
// for lengths, the radian (9101) for angles, unity (9201) for scales. The sexagesimal angle
// units of the EPSG dataset have no factors and are converted by rule here:
//   9110 sexagesimal DMS     packed number  DDD.MMSSsss
//   9111 sexagesimal DM      packed number  DDD.MMmmm
//   9121 sexagesimal DMS.s   packed number  DDDMMSS.sss
//   9107, 9108, 9115..9120   angle texts (see AngleTexts.h); the value is held in decimal degrees
// The coefficient (9203) is never converted.
//
// None of the conversions reads the target-unit pointer or the database: they work on the code,
// the type and the two factors alone, so a unit whose references were never resolved converts.
#pragma once

#include <string>
#include <vector>

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

// Unit codes with a behaviour of their own.
inline constexpr int uomMetre = 9001;
inline constexpr int uomBin = 1024;
inline constexpr int uomRadian = 9101;
inline constexpr int uomDegree = 9102;
inline constexpr int uomDegreeMinuteSecond = 9107;
inline constexpr int uomDegreeMinuteSecondHemisphere = 9108;
inline constexpr int uomSexagesimalDMS = 9110;
inline constexpr int uomSexagesimalDM = 9111;
inline constexpr int uomDegreeMinute = 9115;
inline constexpr int uomDegreeHemisphere = 9116;
inline constexpr int uomHemisphereDegree = 9117;
inline constexpr int uomDegreeMinuteHemisphere = 9118;
inline constexpr int uomHemisphereDegreeMinute = 9119;
inline constexpr int uomHemisphereDegreeMinuteSecond = 9120;
inline constexpr int uomSexagesimalDMSs = 9121;
inline constexpr int uomDegreeSupplierDefined = 9122;
inline constexpr int uomUnity = 9201;
inline constexpr int uomCoefficient = 9203;

class UOM : public Entity {
public:
    // Code 0, empty name, type "other" (4), target unit 0, factors 0 and 0.
    UOM();
    UOM(int code, const std::string &name, int type, int targetUOMCode, double factorB,
        double factorC);

    // Entity interface.
    ~UOM() override;
    int GetCode() const override { return m_code; }
    void SetCode(int code) override { m_code = code; }
    std::string GetName() const override { return m_name; }
    void SetName(const std::string &name) override { m_name = name; }
    // Rows "code," and "name,"; type, factors and target are not described.
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;
    // Nothing for a base unit; otherwise the target unit.
    void CollectReferencedErrors(std::vector<IntegrityError> &errors, int depth) const override;
    // Nothing for a base unit; otherwise "target UOM is missing" when the target is not resolved.
    void CheckCompleteness() override;

    // Fields (column unit_of_meas_type is held as its number in the UOM type table, -1 unknown).
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    int GetTargetUOMCode() const { return m_targetUOMCode; }
    void SetTargetUOMCode(int code) { m_targetUOMCode = code; }
    double GetFactorB() const { return m_factorB; }
    void SetFactorB(double b) { m_factorB = b; }
    double GetFactorC() const { return m_factorC; }
    void SetFactorC(double c) { m_factorC = c; }
    // The resolved target unit (not owned); a base unit points to itself.
    UOM *GetTargetUOM() const { return m_targetUOM; }
    void SetTargetUOM(UOM *target) { m_targetUOM = target; }

    // The code equals the target unit code.
    bool IsBaseUnit() const;
    // Unit 9108, degree minute second hemisphere.
    bool IsDegreeMinuteSecondHemisphere() const;
    // Type 0 (length).
    bool IsLengthUnit() const;
    // One of the angle-text units 9107, 9108, 9115 to 9120.
    bool IsAngleTextUnit() const;
    // One of the packed sexagesimal units 9110, 9111, 9121.
    bool IsPackedSexagesimalUnit() const;
    // What a text in this unit holds, as a refusal says it: "a length in US survey foot", "an
    // angle in grad", "a value in unity".
    std::string ValueKindText() const;

    // A value in this unit to the base unit (radians for every angle unit). A unit outside the
    // special codes with factor c = 0 gives 0.
    double ConvertToBase(double value) const;
    // A value in the base unit to this unit. A unit outside the special codes with b = 0 gives 0.
    double ConvertFromBase(double value) const;

    // A text to a value in this unit (angle texts to decimal degrees, every other unit as a
    // plain number with "."). Never fails: a text that cannot be read gives what the reader
    // makes of it, 0 for a text that is no number. Code that stores what a user typed should use
    // TryParseValueText, which tells bad input apart from a real 0.
    double ParseValueText(const std::string &text) const;
    // As ParseValueText, but false (with a lower-case reason in `error` when given) for a text
    // that is not a complete value of this unit: not a number, trailing characters, an empty
    // text, minutes or seconds of 60 or more, a packed sexagesimal number with 60 or more
    // minutes or seconds, conflicting hemisphere signs. `value` is left alone on failure.
    bool TryParseValueText(const std::string &text, double &value,
                           std::string *error = nullptr) const;

    // A value in this unit to text; axis 1 latitude, 2 longitude, 0 anything else (only the
    // hemisphere-aware angle texts use it).
    std::string FormatValue(double value, int axis) const;
    // A stored value shown whole, for a field the user may edit and save: FormatValue's text when
    // it reads back (TryParseValueText) to the very same double, else the shortest text that
    // does, so more decimals than the unit's format and no trailing zeros (unity 0.9999079 is
    // "0.9999079", not "0.999908"). The angle-text units keep FormatValue's text (seconds to 6
    // decimals); a field shows them with the stored value kept beside the text.
    std::string FormatWholeValue(double value, int axis) const;
    // The fixed-point mask ("0.000" and more zeros) for a value of a length unit.
    std::string GetLengthFormat(double value) const;

    // ConvertToBase of this unit, then ConvertFromBase of `target`.
    double ConvertValue(const UOM *target, double value) const;
    // ParseValueText in this unit, ConvertValue to `target`, FormatValue of `target`. A text
    // that is not a value of this unit (an empty one included) comes back unchanged instead of
    // turning into the text of 0, so a unit change never overwrites what the user typed.
    std::string ConvertValueText(const UOM *target, const std::string &text, int axis) const;
    // As ConvertValueText, but false (with the reason) when the text cannot be read; `out` is
    // then left alone.
    bool TryConvertValueText(const UOM *target, const std::string &text, int axis,
                             std::string &out, std::string *error = nullptr) const;
    // ParseValueText, then ConvertToBase.
    double ParseTextToBase(const std::string &text) const;
    // TryParseValueText, then ConvertToBase; false (value untouched) for unreadable text.
    bool TryParseTextToBase(const std::string &text, double &baseValue,
                            std::string *error = nullptr) const;
    // ConvertFromBase, then FormatValue.
    std::string FormatBaseValue(double value, int axis) const;

private:
    int m_code = 0;
    std::string m_name;
    int m_type = utOther;
    int m_targetUOMCode = 0;
    double m_factorB = 0.0;
    double m_factorC = 0.0;
    UOM *m_targetUOM = nullptr;
};

} // namespace Domain::EPSG
