/*
 * Tests UOM, a unit that converts values to and from its base unit. Ordinary units scale by factor
 * B over factor C; the sexagesimal codes use packed-number or degree-minute-second text rules
 * instead. The tests run numbers and texts through the conversions, the per-unit formats, and the
 * lenient and Try parsers, including the rounding carries and refusals of packed forms. They also
 * cover the completeness check and the integrity records a unit yields for its target unit. The
 * helpers build each unit from code, name, type, target code and the two factors.
 */
#include "Domain/EPSG/Entities/UOM.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "App/ApplicationConstants.h"
#include "Domain/EPSG/Entities/AngleTexts.h"

using namespace Domain::EPSG;

namespace {

// Units as the reference data defines them (the sexagesimal ones have no factors).
UOM Metre() { return UOM(9001, "metre", utLength, 9001, 1.0, 1.0); }
// ConvertToBase multiplies by B/C, so 1 kilometre is 1000 base units.
UOM Kilometre() { return UOM(9036, "kilometre", utLength, 9001, 1000.0, 1.0); }
UOM USSurveyFoot() { return UOM(9003, "US survey foot", utLength, 9001, 12.0, 39.37); }
UOM StatuteMile() { return UOM(9093, "Statute mile", utLength, 9001, 1609.344, 1.0); }
UOM Radian() { return UOM(9101, "radian", utAngle, 9101, 1.0, 1.0); }
UOM Degree() { return UOM(9102, "degree", utAngle, 9101, Pi, 180.0); }
UOM Unity() { return UOM(9201, "unity", utScale, 9201, 1.0, 1.0); }
UOM PartsPerMillion() { return UOM(9202, "parts per million", utScale, 9201, 1.0, 1000000.0); }
// Factor C is 0, so the factor rule would give 0; code 9203 is passed through unconverted instead
// (see MissingFactorsGiveZeroAndCoefficientIsNeverConverted).
UOM Coefficient() { return UOM(9203, "coefficient", utScale, 9203, 7.0, 0.0); }
UOM Bin() { return UOM(1024, "bin", utScale, 9201, 1.0, 1.0); }
// Every sexagesimal unit built here has zero factors and target 9102; only the code and the name
// built from it differ.
UOM Sexagesimal(int code) { return UOM(code, "sexagesimal " + std::to_string(code), utAngle, 9102, 0.0, 0.0); }

// For example, Rad(180) is Pi.
double Rad(double degrees) { return degrees * RadiansPerDegree; }

// A default unit has no factors, no target, and type utOther.
TEST(UOM, NewUnitHasTypeOtherAndNoFactors) {
    const UOM unit;
    EXPECT_EQ(unit.GetEntityType(), etUOM);
    EXPECT_EQ(unit.GetCode(), 0);
    EXPECT_EQ(unit.GetType(), utOther);
    EXPECT_EQ(unit.GetFactorB(), 0.0);
    EXPECT_EQ(unit.GetFactorC(), 0.0);
    EXPECT_EQ(unit.GetTargetUOM(), nullptr);
    EXPECT_EQ(unit.GetIntegrityStatus(), 0);
}

TEST(UOM, PackedSexagesimalWorkedExamples) {
    // In 9110, 52.3 means 52°30', which is 52.5°.
    EXPECT_NEAR(Sexagesimal(9110).ConvertToBase(52.3), Rad(52.5), 1e-15);
    EXPECT_DOUBLE_EQ(Sexagesimal(9110).ConvertFromBase(Rad(52.5)), 52.3);
    // In 9111, 10.3 means 10°30', which is 10.5°.
    EXPECT_NEAR(Sexagesimal(9111).ConvertToBase(10.3), Rad(10.5), 1e-15);
    EXPECT_DOUBLE_EQ(Sexagesimal(9111).ConvertFromBase(Rad(10.5)), 10.3);

    const double dmss = 1234512.5; // 123 degrees 45 minutes 12.5 seconds
    const double radians = Rad(123.0 + 45.0 / 60.0 + 12.5 / 3600.0);
    EXPECT_NEAR(Sexagesimal(9121).ConvertToBase(dmss), radians, 1e-15);
    // Converting from radians back to the packed number is checked to 1e-5, since the packed
    // digits collect floating-point rounding.
    EXPECT_NEAR(Sexagesimal(9121).ConvertFromBase(radians), dmss, 0.00001);

    // The packed units show their packed number.
    EXPECT_EQ(Sexagesimal(9110).FormatValue(52.3, axLatitude), "52.3");
}

// ConvertFromBase carries seconds that round to 60 into the minutes, and minutes that round to 60
// into the degrees. For example, 10.016666666° is 10°00'59.9999976", which packs as 10.01 in 9110
// and as 100100 in 9121.
TEST(UOM, PackedSexagesimalCarries) {
    struct Case {
        const char *name;
        int code;
        double degrees;
        double packed;
    } const cases[] = {
        // Seconds that round to 60 go into the minutes; a value within the rounding of a
        // whole degree becomes that degree.
        {"9110 seconds carry", 9110, 10.016666666, 10.01},
        {"9110 degrees carry", 9110, 10.0 + 59.0 / 60.0 + 59.9999999 / 3600.0, 11.0},
        {"9110 no carry below", 9110, 10.0 + 59.0 / 60.0 + 59.99999 / 3600.0, 10.595999999},
        {"9121 seconds carry", 9121, 10.016666666, 100100.0},
        {"9121 degrees carry", 9121, 10.0 + 59.0 / 60.0 + 59.9999999 / 3600.0, 110000.0},
        {"9111 degrees carry", 9111, 10.9999999999, 11.0},
        // The same near a whole minute below zero: no 60-second or 60-minute fields.
        {"9110 negative seconds carry", 9110, -10.016666666, -10.01},
        {"9110 negative degrees carry", 9110, -(10.0 + 59.0 / 60.0 + 59.9999999 / 3600.0),
         -11.0},
        {"9121 negative seconds carry", 9121, -10.016666666, -100100.0},
        {"9111 negative degrees carry", 9111, -10.9999999999, -11.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Sexagesimal(c.code).ConvertFromBase(Rad(c.degrees)), c.packed, 1e-9);
    }
}

TEST(UOM, EverySexagesimalUnitRoundTrips) {
    const int codes[] = {9107, 9108, 9110, 9111, 9115, 9116, 9117, 9118, 9119, 9120, 9121};
    const double angles[] = {0.0,   52.5042,  -52.5042, 123.7534722222, -0.5,
                             179.9, -89.9999, 0.0001,   -10.016666666};
    // Every code is checked with every angle, in both directions, once as numbers and once as
    // text.
    for (const int code : codes) {
        const UOM unit = Sexagesimal(code);
        for (const double degrees : angles) {
            SCOPED_TRACE(std::to_string(code) + " " + std::to_string(degrees));
            const double radians = Rad(degrees);
            // Number round trip: base -> unit -> base.
            const double inUnit = unit.ConvertFromBase(radians);
            // (the packed seconds keep 6 decimals: 1e-5 arc-second is 5e-11 radian)
            EXPECT_NEAR(unit.ConvertToBase(inUnit), radians, 5e-11);
            // Text round trip: base -> text -> base (the texts carry 6 to 9 decimals).
            const std::string text = unit.FormatBaseValue(radians, axLatitude);
            double back = 999.0;
            std::string error;
            // ASSERT ends the whole test at the first unreadable text, since back would then hold
            // nothing meaningful.
            ASSERT_TRUE(unit.TryParseTextToBase(text, back, &error)) << text << ": " << error;
            EXPECT_NEAR(back, radians, 2e-9) << text;
        }
    }
}

// ConvertValue goes through the base unit: value times B/C for this unit, then times C/B for the
// target. So 100 US survey feet become 100 × 12 / 39.37, about 30.48 metres. A null target returns
// the value unchanged.
TEST(UOM, FactorsLeadToTheTargetUnit) {
    const UOM foot = USSurveyFoot();
    const UOM metre = Metre();
    EXPECT_DOUBLE_EQ(foot.ConvertValue(&metre, 100.0), 100.0 * 12.0 / 39.37);
    EXPECT_DOUBLE_EQ(metre.ConvertValue(&foot, 100.0), 100.0 * 39.37 / 12.0);
    EXPECT_DOUBLE_EQ(Degree().ConvertToBase(180.0), Pi);
    EXPECT_DOUBLE_EQ(Degree().ConvertFromBase(Pi), 180.0);
    EXPECT_DOUBLE_EQ(PartsPerMillion().ConvertToBase(2.5), 2.5e-6);
    EXPECT_EQ(Metre().ConvertValue(nullptr, 7.0), 7.0);
}

// A zero divisor gives 0 rather than an infinite result.
TEST(UOM, MissingFactorsGiveZeroAndCoefficientIsNeverConverted) {
    const UOM noC(9999, "no c", utLength, 9001, 5.0, 0.0);
    const UOM noB(9998, "no b", utLength, 9001, 0.0, 5.0);
    EXPECT_EQ(noC.ConvertToBase(3.0), 0.0);
    EXPECT_EQ(noB.ConvertFromBase(3.0), 0.0);
    // 9203 has c = 0 here, which would otherwise give 0.
    EXPECT_EQ(Coefficient().ConvertToBase(2.5), 2.5);
    EXPECT_EQ(Coefficient().ConvertFromBase(2.5), 2.5);
}

TEST(UOM, FormatsValuesInTheirUnit) {
    struct Case {
        const char *name;
        UOM unit;
        double value;
        const char *text;
    } const cases[] = {
        {"metre three decimals", Metre(), 1234.5, "1234.500"},
        {"metre keeps the value's decimals", Metre(), 0.123456, "0.123456"},
        {"metre negative", Metre(), -0.5, "-0.500"},
        {"metre negative rounding to zero", Metre(), -0.000001, "0.000"},
        {"foot like metre", USSurveyFoot(), 12.25, "12.250"},
        {"kilometre six decimals", Kilometre(), 1.5, "1.500000"},
        {"mile seven decimals", StatuteMile(), 2.0, "2.0000000"},
        {"length without c six decimals", UOM(1, "x", utLength, 9001, 1.0, 0.0), 2.0,
         "2.000000"},
        {"unity six decimals", Unity(), 1.0, "1.000000"},
        {"parts per million general", PartsPerMillion(), 2.5, "2.5"},
        {"coefficient general", Coefficient(), 2.5, "2.5"},
        {"general rounded to 9 decimals", Radian(), 0.1234567891234, "0.123456789"},
        {"bin three decimals", Bin(), 7.0, "7.000"},
        {"degree eight decimals", Degree(), 52.5, "52.50000000"},
        {"dms hemisphere", Sexagesimal(9108), 52.5042, "52 30 15.120000 N"},
        {"dms no hemisphere", Sexagesimal(9107), -52.5042, "-52 30 15.120000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.unit.FormatValue(c.value, axLatitude), c.text);
    }
    // GetLengthFormat gives the number pattern for a length in this unit: three decimals for the
    // metre and six for the kilometre.
    EXPECT_EQ(Metre().GetLengthFormat(1.0), "0.000");
    EXPECT_EQ(Kilometre().GetLengthFormat(1.0), "0.000000");
}

// A stored value shown for editing reads back to the very same double: the unit's format where
// that suffices, else every digit the value needs and no trailing zeros.
TEST(UOM, WholeValueTextsReadBackToTheStoredDouble) {
    // A value that needs all 17 significant digits. Only its read-back is checked.
    const double inverseFlattening = 6378137.0 / (6378137.0 - 6356752.314245179);
    struct Case {
        const char *name;
        UOM unit;
        double value;
        const char *text; // nullptr: only the read-back is checked
    } const cases[] = {
        {"unity with more than six decimals", Unity(), 0.9999079, "0.9999079"},
        {"unity with ten decimals", Unity(), 0.9996012717, "0.9996012717"},
        {"unity near one", Unity(), 1.0000002, "1.0000002"},
        {"unity keeps its six decimals", Unity(), 1.0, "1.000000"},
        {"metre with four decimals", Metre(), 155000.0005, "155000.0005"},
        {"metre keeps its three decimals", Metre(), 155000.0, "155000.000"},
        {"metre below the millimetre", Metre(), 0.0000001, "0.0000001"},
        {"degree with more than eight decimals", Degree(), 5.387638888888889, "5.387638888888889"},
        {"packed sexagesimal", Sexagesimal(9110), 52.0922178, "52.0922178"},
        {"packed sexagesimal, seconds to 5 decimals", Sexagesimal(9110), 52.092217812,
         "52.092217812"},
        {"general with 17 digits", Coefficient(), inverseFlattening, nullptr},
        {"general rounded to nothing", PartsPerMillion(), 1.5e-12, "0.0000000000015"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.unit.FormatWholeValue(c.value, axNone);
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
        double back = 0.0;
        ASSERT_TRUE(c.unit.TryParseValueText(text, back)) << text;
        // The check is exact equality, not NEAR: the text must read back to the very same double.
        EXPECT_EQ(back, c.value) << text;
    }
    // The angle texts keep their format: a field keeps their stored value beside the text.
    EXPECT_EQ(Sexagesimal(9108).FormatWholeValue(52.5042, axLatitude), "52 30 15.120000 N");
}

TEST(UOM, ParsesValueTextsAndRefusesUnreadableOnes) {
    // 9108 reads degree, minute and second text with a hemisphere letter, so "52 30 0 N" is 52.5°.
    EXPECT_NEAR(Sexagesimal(9108).ParseTextToBase("52 30 0 N"), Rad(52.5), 1e-15);
    EXPECT_DOUBLE_EQ(Metre().ParseValueText(" 12.5 "), 12.5);
    // The lenient reader gives 0 for a text that is no number; the strict one says so.
    EXPECT_EQ(Metre().ParseValueText("abc"), 0.0);
    // NAN and INF are words the number reader knows, but no value of a unit.
    EXPECT_EQ(Metre().ParseValueText("NAN"), 0.0);
    EXPECT_EQ(Metre().ParseTextToBase("-inf"), 0.0);

    struct Bad {
        const char *name;
        UOM unit;
        const char *text;
    } const bad[] = {
        {"not a number", Metre(), "abc"},
        {"empty", Metre(), ""},
        {"comma decimal", Metre(), "12,5"},
        {"trailing unit", Metre(), "12.5m"},
        {"not finite", Metre(), "INF"},
        {"9110 with 99 seconds", Sexagesimal(9110), "10.5999999"},
        {"9110 with 60 minutes", Sexagesimal(9110), "10.60"},
        {"9111 with 60 minutes", Sexagesimal(9111), "10.6"},
        {"9121 with 60 minutes", Sexagesimal(9121), "1236012.5"},
        {"9121 with 60 seconds", Sexagesimal(9121), "-1234560"},
        {"angle text without number", Sexagesimal(9108), "N"},
        {"angle text minus and north", Sexagesimal(9108), "-52 30 00 N"},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.name);
        double value = 42.0;
        std::string error;
        EXPECT_FALSE(b.unit.TryParseValueText(b.text, value, &error));
        // A failed parse leaves the output untouched and fills in the error text.
        EXPECT_EQ(value, 42.0);
        EXPECT_FALSE(error.empty());
        double base = 42.0;
        EXPECT_FALSE(b.unit.TryParseTextToBase(b.text, base));
        EXPECT_EQ(base, 42.0);
    }

    double value = 0.0;
    EXPECT_TRUE(Sexagesimal(9110).TryParseValueText("-52.3", value));
    EXPECT_DOUBLE_EQ(value, -52.3);
    // Packed values accept a sign and exponent notation: 1.05E1 is 10.5.
    EXPECT_TRUE(Sexagesimal(9110).TryParseValueText("1.05E1", value));
    EXPECT_DOUBLE_EQ(value, 10.5);
    // 4512.5 reads as 0°45'12.5" in 9121.
    EXPECT_TRUE(Sexagesimal(9121).TryParseValueText("4512.5", value));
    EXPECT_TRUE(Metre().TryParseValueText("-1.5E3", value));
    EXPECT_DOUBLE_EQ(value, -1500.0);
}

TEST(UOM, ConvertsTextsBetweenUnits) {
    const UOM dmsh = Sexagesimal(9108);
    const UOM degree = Degree();
    // The text is parsed in this unit and formatted in the target unit for the given axis. "S"
    // becomes a minus sign, and a western longitude gets three-digit degrees and a "W".
    EXPECT_EQ(dmsh.ConvertValueText(&degree, "52 30 00 S", axLatitude), "-52.50000000");
    EXPECT_EQ(degree.ConvertValueText(&dmsh, "-52.5", axLongitude), "052 30 00.000000 W");
    const UOM metre = Metre();
    const UOM km = Kilometre();
    EXPECT_EQ(metre.ConvertValueText(&km, "1500", axNone), "1.500000");

    // A text that is no value stays as typed instead of becoming "0.000000".
    EXPECT_EQ(metre.ConvertValueText(&km, "15OO", axNone), "15OO");
    EXPECT_EQ(metre.ConvertValueText(&km, "", axNone), "");
    // This text is returned as typed because it has 75 minutes.
    EXPECT_EQ(dmsh.ConvertValueText(&degree, "52 75 00 N", axLatitude), "52 75 00 N");
    std::string out = "untouched", error;
    // The Try form reports the failure with an error text and leaves out untouched.
    EXPECT_FALSE(metre.TryConvertValueText(&km, "15OO", axNone, out, &error));
    EXPECT_EQ(out, "untouched");
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(metre.TryConvertValueText(&km, "250", axNone, out));
    EXPECT_EQ(out, "0.250000");
}

// The metre, whose target code is its own, needs no target UOM. The foot's completeness check asks
// for one.
TEST(UOM, BaseUnitsNeedNoTarget) {
    UOM metre = Metre();
    EXPECT_TRUE(metre.IsBaseUnit());
    EXPECT_TRUE(metre.IsLengthUnit());
    metre.CheckCompleteness();
    EXPECT_FALSE(metre.HasIntegrityMessages());

    UOM foot = USSurveyFoot();
    EXPECT_FALSE(foot.IsBaseUnit());
    foot.CheckCompleteness();
    ASSERT_EQ(foot.GetIntegrityMessages().size(), 1u);
    EXPECT_EQ(foot.GetIntegrityMessages()[0], "target UOM is missing");

    // A base unit pointing at itself is listed once; another unit lists its target below it.
    metre.SetTargetUOM(&metre);
    std::vector<IntegrityError> errors;
    metre.CollectIntegrityErrors(errors, 0);
    EXPECT_EQ(errors.size(), 1u);
    foot.SetTargetUOM(&metre);
    errors.clear();
    foot.CollectIntegrityErrors(errors, 0);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].depth, 1);

    // 9108 writes a hemisphere letter, while 9107 writes a sign instead.
    EXPECT_TRUE(Sexagesimal(9108).IsDegreeMinuteSecondHemisphere());
    EXPECT_FALSE(Sexagesimal(9107).IsDegreeMinuteSecondHemisphere());
}

// Rows take the depth passed in, and a unit describes only its code and name.
TEST(UOM, DescribesCodeAndName) {
    std::vector<std::string> rows;
    Metre().AppendDescription(rows, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "2,UOM,code,9001");
    EXPECT_EQ(rows[1], "2,UOM,name,metre");
}

} // namespace
