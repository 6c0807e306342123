// Units of measure: conversions through the base unit, value texts and their reading.
//
// The packed sexagesimal units store an angle as one decimal number:
//   9110  DDD.MMSSsss   52.3 is 52 degrees 30 minutes
//   9111  DDD.MMmmm     10.3 is 10 degrees 30 minutes
//   9121  DDDMMSS.sss   1234512.5 is 123 degrees 45 minutes 12.5 seconds
// Unpacking rounds each step (to 9, then 7 decimals) so that the binary representation of the
// decimal fraction (52.3 is 52.29999999999999715...) does not leak into the minutes.
// Negative angles are unpacked and packed on their magnitude and given the sign at the end, so
// a negative value carries whole minutes and degrees exactly as a positive one does.
#include "Domain/EPSG/Entities/UOM.h"

#include <cmath>
#include <limits>

#include "App/ApplicationConstants.h"
#include "Domain/EPSG/Entities/AngleTexts.h"
#include "Utils/Mathutils.h"
#include "Utils/Stringutils.h"

namespace Domain::EPSG {

namespace {

constexpr const char *DescriptionLabel = ",UOM,";

double Frac(double x) { return x - std::floor(x); }

// Degree, minute and second fields of a non-negative number of degrees, rounded as the packed
// units are written and carried: seconds of 60 go into the minutes, minutes of 60 into the
// degrees.
void PackFields(double absDegrees, double &d, double &m, double &s) {
    const double g = RoundToDecimals(absDegrees, 9);
    d = std::floor(g);
    const double y = RoundToDecimals(Frac(g), 9) * 60.0;
    m = std::floor(y);
    s = RoundToDecimals(y - m, 7) * 60.0;
    if (s >= 60.0) {
        s = 0.0;
        m += 1.0;
    }
    if (m >= 60.0) {
        m = 0.0;
        d += 1.0;
    }
}

double Signed(bool negative, double magnitude) { return negative ? -magnitude : magnitude; }

// DDD.MMSSsss -> degrees.
double UnpackSexagesimalDMS(double v) {
    const double a = std::fabs(v);
    const double d = std::floor(a);
    const double x = RoundToDecimals((a - d) * 100.0, 9);
    const double m = std::floor(x);
    const double s = RoundToDecimals(x - m, 7) * 100.0;
    return Signed(v < 0.0, d + m / 60.0 + s / 3600.0);
}

// DDD.MMmmm -> degrees.
double UnpackSexagesimalDM(double v) {
    const double a = std::fabs(v);
    const double d = std::floor(a);
    const double m = RoundToDecimals(a - d, 9) * 100.0;
    return Signed(v < 0.0, d + m / 60.0);
}

// DDDMMSS.sss -> degrees.
double UnpackSexagesimalDMSs(double v) {
    const double a = std::fabs(v);
    const double w = std::floor(a);
    const double d = std::floor(w / 10000.0);
    const double m = std::floor(w / 100.0) - d * 100.0;
    const double s = w - std::floor(w / 100.0) * 100.0 + RoundToDecimals(a - w, 9);
    return Signed(v < 0.0, d + m / 60.0 + s / 3600.0);
}

double PackSexagesimalDMS(double degrees) {
    double d, m, s;
    PackFields(std::fabs(degrees), d, m, s);
    return Signed(degrees < 0.0, RoundToDecimals(d + m / 100.0 + s / 10000.0, 9));
}

double PackSexagesimalDMSs(double degrees) {
    double d, m, s;
    PackFields(std::fabs(degrees), d, m, s);
    return Signed(degrees < 0.0, RoundToDecimals(d * 10000.0 + m * 100.0 + s, 9));
}

double PackSexagesimalDM(double degrees) {
    const double g = RoundToDecimals(std::fabs(degrees), 9);
    double d = std::floor(g);
    double m = RoundToDecimals(Frac(g), 9) * 60.0;
    if (m >= 60.0) {
        m = 0.0;
        d += 1.0;
    }
    return Signed(degrees < 0.0, RoundToDecimals(d + m / 100.0, 9));
}

// The digits of a packed number as written: the integer digits and the fraction digits of its
// magnitude. A plain decimal text is taken as it stands (its digits are exact); any other form
// (an exponent, say) is written out with 12 decimals first.
void PackedDigits(const std::string &text, double value, std::string &integerDigits,
                  std::string &fractionDigits) {
    std::string t = TrimText(text);
    if (!t.empty() && (t[0] == '-' || t[0] == '+'))
        t.erase(0, 1);
    bool plain = !t.empty();
    int points = 0;
    for (const char c : t) {
        if (c == '.')
            ++points;
        else if (c < '0' || c > '9')
            plain = false;
    }
    if (!plain || points > 1)
        t = FloatToFixedText(std::fabs(value), 12);
    const std::size_t point = t.find('.');
    integerDigits = t.substr(0, point);
    fractionDigits = point == std::string::npos ? std::string() : t.substr(point + 1);
}

// The two-digit field of `digits` starting at `pos`, a missing digit read as 0 (so "10.3" has
// 30 minutes).
int TwoDigits(const std::string &digits, std::size_t pos) {
    int value = 0;
    for (std::size_t i = pos; i < pos + 2; ++i)
        value = value * 10 + (i < digits.size() ? digits[i] - '0' : 0);
    return value;
}

// Minutes and seconds of a packed sexagesimal number must be below 60: 10.5999999 in 9110 would
// be 10 degrees 59 minutes 99.999 seconds, which is no angle.
bool CheckPackedFields(int uomCode, const std::string &text, double value, std::string &error) {
    std::string integerDigits, fractionDigits;
    PackedDigits(text, value, integerDigits, fractionDigits);
    int minutes = 0;
    int seconds = 0;
    switch (uomCode) {
    case uomSexagesimalDMS:
        minutes = TwoDigits(fractionDigits, 0);
        seconds = TwoDigits(fractionDigits, 2);
        break;
    case uomSexagesimalDM:
        minutes = TwoDigits(fractionDigits, 0);
        break;
    case uomSexagesimalDMSs: {
        // The last two integer digits are the seconds, the two before them the minutes.
        const std::string padded =
            std::string(integerDigits.size() < 4 ? 4 - integerDigits.size() : 0, '0') +
            integerDigits;
        seconds = TwoDigits(padded, padded.size() - 2);
        minutes = TwoDigits(padded, padded.size() - 4);
        break;
    }
    default:
        return true;
    }
    if (minutes >= 60 || seconds >= 60) {
        error = "\"" + TrimText(text) + "\" has " + (minutes >= 60 ? "minutes" : "seconds") +
                " of 60 or more";
        return false;
    }
    return true;
}

std::string FixedText(double value, int decimals) {
    std::string text = FloatToFixedText(value, decimals);
    // A negative value that rounds to zero is written as zero.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

// Decimals of a fixed-point mask "0.000...".
int MaskDecimals(const std::string &mask) {
    const std::size_t point = mask.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(mask.size() - point - 1);
}

} // namespace

UOM::UOM() : Entity(etUOM) {}

UOM::UOM(int code, const std::string &name, int type, int targetUOMCode, double factorB,
         double factorC)
    : Entity(etUOM), m_code(code), m_name(name), m_type(type), m_targetUOMCode(targetUOMCode),
      m_factorB(factorB), m_factorC(factorC) {}

UOM::~UOM() = default;

void UOM::AppendDescription(std::vector<std::string> &rows, int depth) const {
    rows.push_back(DescriptionRow(depth, DescriptionLabel, "code,", GetCodeText()));
    rows.push_back(DescriptionRow(depth, DescriptionLabel, "name,", m_name));
}

void UOM::CollectReferencedErrors(std::vector<IntegrityError> &errors, int depth) const {
    // A base unit's target is the unit itself: following it would list the unit again.
    if (IsBaseUnit())
        return;
    CollectChildErrors(m_targetUOM, errors, depth);
}

void UOM::CheckCompleteness() {
    if (!IsBaseUnit() && m_targetUOM == nullptr)
        AddIntegrityMessage("target UOM is missing");
}

bool UOM::IsBaseUnit() const { return m_code == m_targetUOMCode; }

bool UOM::IsDegreeMinuteSecondHemisphere() const {
    return m_code == uomDegreeMinuteSecondHemisphere;
}

bool UOM::IsLengthUnit() const { return m_type == utLength; }

bool UOM::IsAngleTextUnit() const { return IsAngleTextUOM(m_code); }

std::string UOM::ValueKindText() const
{
    const char *kind = m_type == utLength ? "a length in " : m_type == utAngle ? "an angle in " : "a value in ";
    return kind + GetName();
}

bool UOM::IsPackedSexagesimalUnit() const {
    return m_code == uomSexagesimalDMS || m_code == uomSexagesimalDM ||
           m_code == uomSexagesimalDMSs;
}

double UOM::ConvertToBase(double value) const {
    if (IsAngleTextUnit())
        return value * RadiansPerDegree;
    switch (m_code) {
    case uomSexagesimalDMS:
        return UnpackSexagesimalDMS(value) * RadiansPerDegree;
    case uomSexagesimalDM:
        return UnpackSexagesimalDM(value) * RadiansPerDegree;
    case uomSexagesimalDMSs:
        return UnpackSexagesimalDMSs(value) * RadiansPerDegree;
    case uomCoefficient:
        return value;
    default:
        if (m_factorC == 0.0)
            return 0.0;
        return value * m_factorB / m_factorC;
    }
}

double UOM::ConvertFromBase(double value) const {
    if (IsAngleTextUnit())
        return value * DegreesPerRadian;
    switch (m_code) {
    case uomSexagesimalDMS:
        return PackSexagesimalDMS(value * DegreesPerRadian);
    case uomSexagesimalDM:
        return PackSexagesimalDM(value * DegreesPerRadian);
    case uomSexagesimalDMSs:
        return PackSexagesimalDMSs(value * DegreesPerRadian);
    case uomCoefficient:
        return value;
    default:
        if (m_factorB == 0.0)
            return 0.0;
        return value * m_factorC / m_factorB;
    }
}

double UOM::ParseValueText(const std::string &text) const {
    if (IsAngleTextUnit())
        return ParseAngleText(m_code, text);
    // The number reader also takes the words NAN and INF; they are no value of a unit, and a
    // not-a-number would pass unnoticed through every later conversion and comparison.
    const double value = TextToFloat(text, 0.0);
    return std::isfinite(value) ? value : 0.0;
}

bool UOM::TryParseValueText(const std::string &text, double &value, std::string *error) const {
    std::string reason;
    double result = 0.0;
    bool ok;
    if (IsAngleTextUnit()) {
        ok = TryParseAngleText(m_code, text, result, &reason);
    } else {
        result = TextToFloat(text, std::numeric_limits<double>::quiet_NaN());
        ok = std::isfinite(result);
        if (!ok)
            reason = "\"" + TrimText(text) + "\" is not a number";
        else if (IsPackedSexagesimalUnit())
            ok = CheckPackedFields(m_code, text, result, reason);
    }
    if (!ok) {
        if (error)
            *error = reason + (m_name.empty() ? std::string() : " in " + m_name);
        return false;
    }
    value = result;
    return true;
}

std::string UOM::FormatValue(double value, int axis) const {
    if (IsAngleTextUnit())
        return FormatAngleText(m_code, value, axis);
    switch (m_code) {
    case uomBin:
        return FixedText(value, 3);
    case uomDegree:
    case uomDegreeSupplierDefined:
        return FixedText(value, 8);
    case uomUnity:
        return FixedText(value, 6);
    default:
        break;
    }
    if (IsLengthUnit())
        return FixedText(value, MaskDecimals(GetLengthFormat(value)));
    return FloatToText(RoundToDecimals(value, 9));
}

std::string UOM::FormatWholeValue(double value, int axis) const {
    std::string text = FormatValue(value, axis);
    if (IsAngleTextUnit() || !std::isfinite(value))
        return text;
    double back = 0.0;
    if (TryParseValueText(text, back) && back == value)
        return text;
    // The unit's format lost digits: its fixed forms stay fixed, the general form stays general.
    if (text.find('E') == std::string::npos)
        return FloatToShortestFixedText(value);
    return FloatToShortestText(value);
}

std::string UOM::GetLengthFormat(double value) const {
    if (m_factorC == 0.0)
        return "0.000000";
    // One more decimal for each power of ten by which the unit exceeds the metre, up to 6 more.
    const double ratio = m_factorB / m_factorC;
    int k = 0;
    if (ratio > 0.0 && std::isfinite(ratio)) {
        const double power = std::ceil(std::log10(ratio));
        k = power > 6.0 ? 6 : (power < -6.0 ? -6 : static_cast<int>(power));
    }
    // And as many as the value itself carries.
    const int d = CountDecimalPlaces(value);
    if (d > k + 3)
        k = d - 3;
    return "0.000" + std::string(k > 0 ? static_cast<std::size_t>(k) : 0, '0');
}

double UOM::ConvertValue(const UOM *target, double value) const {
    if (target == nullptr)
        return value;
    return target->ConvertFromBase(ConvertToBase(value));
}

std::string UOM::ConvertValueText(const UOM *target, const std::string &text, int axis) const {
    std::string out;
    if (!TryConvertValueText(target, text, axis, out))
        return text;
    return out;
}

bool UOM::TryConvertValueText(const UOM *target, const std::string &text, int axis,
                              std::string &out, std::string *error) const {
    if (target == nullptr) {
        if (error)
            *error = "no unit to convert to";
        return false;
    }
    double value = 0.0;
    if (!TryParseValueText(text, value, error))
        return false;
    out = target->FormatValue(ConvertValue(target, value), axis);
    return true;
}

double UOM::ParseTextToBase(const std::string &text) const {
    return ConvertToBase(ParseValueText(text));
}

bool UOM::TryParseTextToBase(const std::string &text, double &baseValue,
                             std::string *error) const {
    double value = 0.0;
    if (!TryParseValueText(text, value, error))
        return false;
    baseValue = ConvertToBase(value);
    return true;
}

std::string UOM::FormatBaseValue(double value, int axis) const {
    return FormatValue(ConvertFromBase(value), axis);
}

} // namespace Domain::EPSG
