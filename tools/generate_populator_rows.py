#!/usr/bin/env python3
"""Generates src/Domain/EPSG/Population/EPSG_DB_PopulatorRows.cpp, the reference rows that every user
database receives (coordinate axes, axis names, operation methods, operation parameters,
coordinate systems, units of measure and the parameter usages of the computed methods).

Usage:
    python3 tools/generate_populator_rows.py PATH/TO/epsg.db [OUTPUT.cpp]

PATH/TO/epsg.db is a copy of the EPSG Geodetic Parameter Dataset in PROJ's SQLite layout
(tables axis, coordinate_system, unit_of_measure, coordinate_operation_method, ...). The
output defaults to src/Domain/EPSG/Population/EPSG_DB_PopulatorRows.cpp beside this script's project.

Where the values come from:
- The values that the system fixes for its reference level "EPSG 12.007" are held below as
  data (names, codes, types, factors, revision dates, change identifiers, information
  sources, the parameter lists of the methods). They win over the dataset copy, which may be a
  newer release; every difference is listed on stderr.
- The coordinate axes (axis name, orientation, abbreviation, unit, order) are read from the
  dataset copy for the axis codes listed below, within the value sets that the system allows
  (the unit "degree (supplier to define representation)" is written as "degree", 9102).
- Coordinate-system names that the data below does not fix are composed from the axes in the
  dataset's own naming pattern ('Cartesian 2D CS. Axes: easting, northing (E,N). Orientations:
  east, north. UoM: m.'), by the same rule as the reference-database builder
  (ComposeCSName in src/Domain/EPSG/Population/ReferenceDatabaseBuilder.cpp), since PROJ's layout keeps
  no coordinate-system names; a code then carries the same name in both databases.
- Descriptive texts that neither the data below nor the dataset copy hold (method formulas and
  examples, remarks, descriptions, some method and parameter names, revision dates) are written
  as empty texts ''.
  Their counts are printed on stderr.

The script uses the Python 3 standard library only. Every text value becomes a proper SQL
literal (quotes doubled); the statements are then written as C++ string literals in UTF-8.
"""

import collections
import os
import sqlite3
import sys

DATA_SOURCE = "EPSG 12.007"

# ----------------------------------------------------------------------------------------------
# Helpers


def code_range(text):
    """'4400-4409, 4489' -> [4400, ..., 4409, 4489]"""
    out = []
    for part in text.split(","):
        part = part.strip()
        if not part:
            continue
        if "-" in part:
            first, last = part.split("-")
            out.extend(range(int(first), int(last) + 1))
        else:
            out.append(int(part))
    return out


def sql_text(value):
    """A text as an SQL literal: single quotes around it, quotes inside doubled."""
    return "'" + value.replace("'", "''") + "'"


def cpp_literal(text):
    """A UTF-8 C++ string literal; backslash, double quote and control characters escaped."""
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ch == "\r":
            out.append("\\r")
        elif ord(ch) < 0x20:
            out.append("\\%03o" % ord(ch))
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


DIFFERENCES = []
EMPTY_COUNTS = collections.Counter()


def note_difference(what):
    DIFFERENCES.append(what)


def count_empty(table_column, value):
    if value == "":
        EMPTY_COUNTS[table_column] += 1
    return value


# ----------------------------------------------------------------------------------------------
# Coordinate axes: which axis codes belong to which coordinate system, in stored order.
# Each line: coordinate systems, axes each, axis codes (given to the systems in turn).

AXIS_LAYOUT = """
4400-4409 | 2 | 1-20
4489-4501 | 2 | 21-46
4530-4532 | 2 | 47-52
6401 | 3 | 53-55
6402-6403 | 2 | 56-59
6405-6412 | 2 | 63-78
6413-6421 | 3 | 79-105
6422 | 2 | 106-107
6423 | 3 | 108-110
6496-6499 | 1 | 111-114
6500 | 3 | 115-117
6501-6503 | 2 | 118-123
6506-6509 | 2 | 128-135
4471 | 2 | 137-138
4472-4488 | 1 | 139-155
4472-4488 | 1 | 156-172
6511 | 2 | 177-178
4533 | 2 | 179-180
4410 | 2 | 181-182
4534 | 2 | 183-184
4470 | 2 | 185-186
4469 | 2 | 187-188
4502 | 2 | 189-190
4468 | 2 | 191-192
4462-4467 | 2 | 193-204
4461 | 3 | 205-207
6512 | 2 | 211-212
6495 | 1 | 214
6425 | 2 | 215-216
6427 | 3 | 217-219
6424 | 2 | 220-221
6426 | 3 | 222-224
6428-6429 | 2 | 225-228
6430-6431 | 3 | 230-235
1047 | 2 | 1042-1043
1048 | 2 | 1049-1050
1049 | 1 | 1051
1050 | 1 | 1053
1027 | 2 | 1056, 1058
1025 | 2 | 1062-1063
1026 | 2 | 1065-1066
1028 | 2 | 1073-1074
1029 | 2 | 1078-1079
1030 | 1 | 1082
1031 | 2 | 1101-1102
1032 | 3 | 1110-1112
1033 | 2 | 1428-1429
1034 | 2 | 1431-1432
1035 | 2 | 1466-1467
1036 | 2 | 1471-1472
1037 | 2 | 1476-1477
1038 | 2 | 1481-1482
1039 | 2 | 1486-1487
1043 | 1 | 1516
1044 | 2 | 1525-1526
1024 | 2 | 32773-32774
1040-1042 | 3 | 32855-32863
1045 | 3 | 32864-32866
6510 | 2 | 32871-32872
6505 | 2 | 32873-32874
4460 | 2 | 32875-32876
6504 | 2 | 32877-32878
6404 | 3 | 32879-32881
32760 | 2 | 32890-32891
1051 | 2 | 32892-32893
32761 | 2 | 32894-32895
1052 | 2 | 32896-32897
1046 | 3 | 32928-32930
1053-1054 | 2 | 32933-32936
"""

# Axes whose values the system fixes: axis code -> (cs, axis name, orientation, abbreviation,
# unit, order).
AXIS_FIXED = {
    1: (4400, 9906, "east", "E", 9001, 1),
    2: (4400, 9907, "north", "N", 9001, 2),
    106: (6422, 9901, "north", "Lat", 9102, 1),
    107: (6422, 9902, "east", "Lon", 9102, 2),
    108: (6423, 9901, "north", "Lat", 9102, 1),
    109: (6423, 9902, "east", "Lon", 9102, 2),
    110: (6423, 9903, "up", "h", 9001, 3),
    32890: (32760, 9920, "columnPositive", "I", 0, 1),
    32891: (32760, 9921, "rowPositive", "J", 0, 2),
    32894: (32761, 9920, "columnNegative", "I", 0, 1),
    32895: (32761, 9921, "rowPositive", "J", 0, 2),
}

# The axes of the two affine bin grids 1051 and 1052 (datatype real): PROJ's layout has no
# affine coordinate systems, so the dataset copy lacks them. Their values follow the integer bin
# grids 32760 and 32761 (I=J+90: I column-positive; I=J-90: I column-negative; J row-positive in
# both), with the bin unit 1024 of the real-valued bin grids 1033 and 1034.
AXIS_NOT_IN_COPY = {
    32892: (1051, 9920, "columnPositive", "I", 1024, 1),
    32893: (1051, 9921, "rowPositive", "J", 1024, 2),
    32896: (1052, 9920, "columnNegative", "I", 1024, 1),
    32897: (1052, 9921, "rowPositive", "J", 1024, 2),
}

AXIS_UNITS_ALLOWED = set([0, 1024, 9001, 9002, 9003, 9005, 9031, 9036, 9037, 9039, 9040,
                          9041, 9042, 9062, 9084, 9094, 9095, 9098, 9101, 9102, 9105, 9107,
                          9108, 9115, 9116, 9117, 9118, 9119, 9120, 9204, 9205, 9208, 9209,
                          9301])

# ----------------------------------------------------------------------------------------------
# Coordinate axis names: code, name, information source, revision date, change id, and whether
# the dataset has a remark for it (the remark text itself is not in the dataset copy).

ISO_19111_SOURCE = 'ISO 19111 "Geographical information - Spatial referencing by coordinates".'

AXIS_NAMES = [
    (1024, "Forward", "OGP", "2016-02-13", "2016.003", True),
    (1025, "Starboard", "OGP", "2016-02-12", "2016.003", True),
    (1026, "Platform Up", "IOGP", "2016-02-13", "2016.003", True),
    (1027, "Platform Down", "IOGP", "2016-02-13", "2016.003", True),
    (1028, "Local easting", "IOGP", "2019-02-16", "2017.040", False),
    (1029, "Local northing", "IOGP", "2019-02-16", "2017.040", False),
    (1030, "Local depth", "IOGP", "2019-02-16", "2017.040", False),
    (9901, "Geodetic latitude", "OGP", "2019-11-11", "2019.083", True),
    (9902, "Geodetic longitude", "OGP", "2019-11-11", "2019.083", True),
    (9903, "Ellipsoidal height", "OGP based on ISO 19111", "2016-02-15", "2016.006", True),
    (9904, "Gravity-related height", ISO_19111_SOURCE, "2016-02-15", "2016.006", True),
    (9905, "Depth", "OGP", "2012-08-10", "2012.068", True),
    (9906, "Easting", "OGP", "2000-03-07", "", False),
    (9907, "Northing", "OGP", "2000-03-07", "", False),
    (9908, "Westing", "OGP", "2000-03-07", "", False),
    (9909, "Southing", "OGP", "2000-03-07", "", False),
    (9910, "Geocentric X", "OGP", "2016-12-15", "2016.045", False),
    (9911, "Geocentric Y", "OGP", "2016-12-15", "2016.045", False),
    (9912, "Geocentric Z", "OGP", "2016-12-15", "2016.045", False),
    (9913, "First local axis", "OGP", "2000-03-07", "", True),
    (9914, "Second local axis", "OGP", "2000-03-07", "", False),
    (9915, "Third local axis", "OGP", "2000-06-22", "", True),
    (9918, "Plant East", "OGP", "2016-02-15", "2016.006", True),
    (9919, "Plant North", "OGP", "2016-02-15", "2016.006", True),
    (9920, "Bin grid I", "OGP", "2012-07-31", "2011.106", True),
    (9921, "Bin grid J", "OGP", "2012-07-31", "2011.106", True),
    (9922, "Inline", "OGP", "2000-03-07", "", True),
    (9923, "Crossline", "OGP", "2000-03-07", "", True),
    (9924, "Platform East", "OGP", "2016-02-15", "2016.006", True),
    (9925, "Platform North", "OGP", "2016-02-15", "2016.006", True),
    (9926, "Spherical latitude", "Open GIS Consortium", "2002-02-12", "", False),
    (9927, "Spherical longitude", "Open GIS Consortium", "2002-02-12", "", False),
    (9928, "Geocentric radius", "Open GIS Consortium", "2002-02-12", "", True),
    (9929, "Topocentric height", "OGP", "2007-10-29", "", True),
    (9930, "Topocentric East", "OGP", "2007-10-29", "", False),
    (9931, "Topocentric North", "OGP", "2021-01-13", "2020.121", False),
]

# ----------------------------------------------------------------------------------------------
# Operation methods: code, name, revision date, change ids.

METHODS = [
    (1031, "Geocentric translations (geocentric domain)", "2009-11-17", "2009.083"),
    (1034, "Molodensky-Badekas (CF geocentric domain)", "2019-02-21",
     "2009.083 2013.021 2014.039 2014.065 2019.006"),
    (1035, "Geocentric translations (geog3D domain)", "2022-11-29", "2009.083 2020.125 2022.084"),
    (1037, "Position Vector transformation (geog3D domain)", "2019-02-21",
     "2009.083 2013.021 2018.001 2019.006"),
    (1038, "Coordinate Frame rotation (geog3D domain)", "2019-02-21",
     "2009.083 2013.021 2018.001 2019.006"),
    (1039, "Molodensky-Badekas (CF geog3D domain)", "2019-02-21",
     "2009.083 2013.021 2014.039 2014.065 2019.006"),
    (1049, "P6 I=J-90 seismic bin grid coordinate operation", "2021-03-18",
     "2011.106 2014.044 2020.001 2020.133"),
    (1053, "Time-dependent Position Vector tfm (geocentric)", "2025-03-16",
     "2013.021 2013.065 2014.068 2018.001 2019.006 2025.027"),
    (1054, "Time-dependent Position Vector tfm (geog2D)", "2019-02-21",
     "2013.021 2018.001 2019.006"),
    (1055, "Time-dependent Position Vector tfm (geog3D)", "2019-02-21",
     "2013.021 2018.001 2019.006"),
    (1056, "Time-dependent Coordinate Frame rotation (geocen)", "2025-03-16",
     "2013.021 2014.068 2019.006 2025.027"),
    (1057, "Time-dependent Coordinate Frame rotation (geog2D)", "2019-02-21",
     "2013.021 2018.001 2019.006"),
    (1058, "Time-dependent Coordinate Frame rotation (geog3D)", "2019-02-21", "2013.021 2019.006"),
    (1061, "Molodensky-Badekas (PV geocentric domain)", "2019-02-21", "2014.039 2014.065 2019.006"),
    (1062, "Molodensky-Badekas (PV geog3D domain)", "2019-02-21", "2014.039 2014.065 2019.006"),
    (1063, "Molodensky-Badekas (PV geog2D domain)", "2019-02-21",
     "2014.039 2014.065 2018.001 2019.006"),
    (9601, "Longitude rotation", "2017-06-13", "1999.790 2017.018"),
    (9603, "Geocentric translations (geog2D domain)", "2021-09-08", "2009.083 2021.037"),
    (9606, "Position Vector transformation (geog2D domain)", "2019-02-21",
     "1998.160 2009.083 2013.021 2018.001 2019.006"),
    (9607, "Coordinate Frame rotation (geog2D domain)", "2019-02-21",
     "2004.141 2009.083 2013.021 2018.001 2019.006"),
    (9613, "NADCON", "2017-06-13", "2004.190 2008.027 2017.018"),
    (9615, "NTv2", "2017-06-13", "2004.190 2008.027 2017.018"),
    (9618, "Geographic2D with Height Offsets", "2017-06-13", "1999.790 2004.330 2017.018"),
    (9619, "Geographic2D offsets", "2017-06-13", "1999.790 2004.330 2017.018"),
    (9636, "Molodensky-Badekas (CF geog2D domain)", "2019-02-21",
     "2002.510 2004.470 2009.083 2013.021 2014.039 2014.065 2017.018 2018.001 2019.006"),
    (9651, "Reversible polynomial of degree 4", "2025-03-16", "2017.018 2025.027"),
    (9659, "Geographic3D to 2D conversion", "2015-05-22", "2015.018"),
    (9666, "P6 I=J+90 seismic bin grid coordinate operation", "2021-03-18",
     "2011.106 2014.044 2020.001 2020.133"),
    (9801, "Lambert Conic Conformal (1SP)", "2021-01-13",
     "2001.080 2017.018 2017.024 2020.006 2020.108"),
    (9802, "Lambert Conic Conformal (2SP)", "2021-12-30",
     "1999.280 2001.080 2017.018 2017.024 2020.006 2021.118"),
    (9804, "Mercator (variant A)", "2021-11-04", "2001.080 2004.430 2008.000 2010.058 2021.033"),
    (9805, "Mercator (variant B)", "2019-05-03",
     "2004.320 2004.430 2010.058 2010.098 2015.021 2019.018"),
    (9806, "Cassini-Soldner", "2017-06-13", "2017.018"),
    (9807, "Transverse Mercator", "2022-01-06",
     "2004.680 2007.029 2011.098 2021.033 2021.104 2021.119"),
    (9808, "Transverse Mercator (South Orientated)", "2017-06-13", "2002.510 2017.018"),
    (9809, "Oblique Stereographic", "2021-12-03", "1999.811 2006.200 2017.018 2017.024 2021.105"),
    (9810, "Polar Stereographic (variant A)", "2018-08-29", "2003.220 2010.054 2017.024"),
    (9811, "New Zealand Map Grid", "2017-06-13", "2017.018"),
    (9812, "Hotine Oblique Mercator (variant A)", "2018-08-29",
     "1997.620 1999.811 2004.430 2004.600 2007.044 2010.058 2017.024"),
    (9815, "Hotine Oblique Mercator (variant B)", "2018-08-29",
     "1999.811 2004.430 2004.600 2007.044 2010.058 2017.024"),
    (9818, "American Polyconic", "2023-06-29", "1999.550 2017.018 2023.004"),
    (9820, "Lambert Azimuthal Equal Area", "2023-06-29",
     "2003.350 2004.430 2005.075 2005.290 2006.200 2007.005 2017.018 2017.024 2023.004"),
    (9822, "Albers Equal Area", "2023-06-29",
     "2006.200 2007.049 2015.022 2017.024 2020.006 2023.004"),
    (9829, "Polar Stereographic (variant B)", "2018-08-29", "2004.430 2010.054 2017.024"),
    (9830, "Polar Stereographic (variant C)", "2018-08-29", "2010.054 2017.024"),
]

# The methods that the coordinate operations compute (transformations, then projections).
SUPPORTED_TRANSFORMATIONS = code_range(
    "1031, 1034, 1035, 1037, 1038, 1039, 1049, 1053-1058, 1061-1063, 9601, 9603, 9606, 9607, "
    "9613, 9615, 9618, 9619, 9636, 9651, 9659, 9666")
SUPPORTED_PROJECTIONS = code_range("9801, 9802, 9804-9812, 9815, 9818, 9820, 9822, 9829, 9830")

# Information sources of the methods. The guidance note's web address that follows it in the
# dataset is not in the dataset copy and is left out; the sources of 9613, 9615, 9818, 9820 and
# 9822 are not in it either and stay empty.
METHOD_SOURCES = {
    1049: "OGP P6/11 Seismic Bin Grid Data Exchange Format - User Guidelines, version 1.0, "
          "July 2012.",
    9666: "UKOOA Data Exchange Format P6/98, Definition of 3D Seismic Binning Grids, revision 3, "
          "May 2000, and OGP P6/11 seismic bin grid data exchange format user guide, July 2012.",
    9811: "New Zealand Department of Lands technical circular 1973/32",
    9613: "", 9615: "", 9818: "", 9820: "", 9822: "",
}
METHOD_SOURCE_CAPITALISED = {1053, 1056, 9651}
# Methods whose example or remarks the dataset itself leaves empty (counted apart from the
# texts that are missing from the copy).
METHOD_EXAMPLE_EMPTY = {9601, 9613, 9615, 9618, 9659}
METHOD_REMARKS_EMPTY = {1049, 9666, 9801, 9802, 9806, 9807, 9808, 9811, 9812, 9815, 9822, 9829,
                        9830}

# ----------------------------------------------------------------------------------------------
# Operation parameters: code -> name.

PARAMETER_NAMES = [
    (8605, "X-axis translation"), (8606, "Y-axis translation"), (8607, "Z-axis translation"),
    (8608, "X-axis rotation"), (8609, "Y-axis rotation"), (8610, "Z-axis rotation"),
    (8611, "Scale difference"), (8617, "Ordinate 1 of evaluation point"),
    (8618, "Ordinate 2 of evaluation point"), (8667, "Ordinate 3 of evaluation point"),
    (8733, "Bin grid origin I"), (8734, "Bin grid origin J"),
    (8735, "Bin grid origin Easting"), (8736, "Bin grid origin Northing"),
    (8737, "Scale factor of bin grid"), (8738, "Bin width on I-axis"),
    (8739, "Bin width on J-axis"), (8740, "Map grid bearing of bin grid J-axis"),
    (8741, "Bin node increment on I-axis"), (8742, "Bin node increment on J-axis"),
    (1040, "Rate of change of X-axis translation"), (1041, "Rate of change of Y-axis translation"),
    (1042, "Rate of change of Z-axis translation"), (1043, "Rate of change of X-axis rotation"),
    (1044, "Rate of change of Y-axis rotation"), (1045, "Rate of change of Z-axis rotation"),
    (1046, "Rate of change of scale difference"), (1047, "Parameter reference epoch"),
    (8602, "Longitude offset"), (8657, "Latitude difference file"),
    (8658, "Longitude difference file"), (8656, "Latitude and longitude difference file"),
    (8601, "Latitude offset"), (8604, "Geoid height"),
    (8696, "Scaling factor for coord differences"), (8623, "A0"), (8716, "Au1v0"),
    (8717, "Au0v1"), (8718, "Au2v0"), (8719, "Au1v1"), (8720, "Au0v2"), (8721, "Au3v0"),
    (8722, "Au2v1"), (8723, "Au1v2"), (8632, "Au0v3"), (8633, "Au4v0"), (8634, "Au3v1"),
    (8635, "Au2v2"), (8636, "Au1v3"), (8637, "Au0v4"), (8639, "B0"), (8724, "Bu1v0"),
    (8725, "Bu0v1"), (8726, "Bu2v0"), (8643, "Bu1v1"), (8644, "Bu0v2"), (8645, "Bu3v0"),
    (8646, "Bu2v1"), (8647, "Bu1v2"), (8648, "Bu0v3"), (8649, "Bu4v0"), (8650, "Bu3v1"),
    (8651, "Bu2v2"), (8652, "Bu1v3"), (8653, "Bu0v4"),
    (8801, "Latitude of natural origin"), (8802, "Longitude of natural origin"),
    (8805, "Scale factor at natural origin"), (8806, "False easting"), (8807, "False northing"),
    (8821, "Latitude of false origin"), (8822, "Longitude of false origin"),
    (8823, "Latitude of 1st standard parallel"), (8824, "Latitude of 2nd standard parallel"),
    (8826, "Easting at false origin"), (8827, "Northing at false origin"),
    (8811, "Latitude of projection centre"), (8812, "Longitude of projection centre"),
    (8813, "Azimuth at projection centre"), (8814, "Angle from Rectified to Skew Grid"),
    (8815, "Scale factor at projection centre"), (8816, "Easting at projection centre"),
    (8817, "Northing at projection centre"), (8832, "Latitude of standard parallel"),
    (8833, "Longitude of origin"),
]

# Information sources of the parameters; 8609's web address is not in the dataset copy.
PARAMETER_SOURCES = [
    ("8605-8608, 8610, 8611, 1040-1046", "EPSG guidance note number 7-2."),
    ("8813, 8815", "EPSG Guidance Note 7-2."),
    ("8604", "EPSG guidance note number 7, part 2."),
    ("8733-8742", "UKOOA Data Exchange Format P6/98, Definition of 3D Seismic Binning Grids, "
                  "revision 3, May 2000."),
    ("1047", "IOGP"),
    ("8609", "EPSG Guidance Note #7-2"),
]
PARAMETER_SOURCE_DEFAULT = "EPSG guidance note number 7."

PARAMETER_DATES = [
    ("1999-09-09", "", "8801, 8805, 8811, 8812, 8814, 8816, 8817, 8821, 8822, 8826, 8827"),
    ("2000-06-23", "", "8601, 8602, 8617, 8618, 8623, 8639, 8656-8658"),
    ("2000-06-23", "2003.200", "8632-8637, 8643-8653"),
    ("2001-11-06", "", "8667"),
    ("2002-06-22", "2002.390", "8802"),
    ("2002-07-31", "2002.510", "8806, 8807"),
    ("2002-10-11", "", "8696"),
    ("2003-09-22", "", "8716-8726, 8832, 8833"),
    ("2005-08-26", "", "8740-8742"),
    ("2009-06-02", "2009.004", "8823, 8824"),
    ("2013-07-21", "2013.021", "8605-8608, 8610"),
    ("2013-07-26", "2013.021 2013.037", "1040-1046"),
    ("2017-10-16", "2013.021 2016.061", "1047"),
    ("2019-02-21", "2013.021 2019.006", "8611"),
    ("2021-03-18", "2020.133", "8733-8739"),
    ("2024-08-06", "2022.082", "8813, 8815"),
    ("2024-12-05", "2008.010 2024.011", "8604"),
    ("2025-03-16", "2013.021 2025.027", "8609"),
]

# ----------------------------------------------------------------------------------------------
# Parameter usages: methods, then their parameters in sort order; '+' = sign reverses ('Yes').

USAGES = [
    ("1031, 1035, 9603", "8605+ 8606+ 8607+"),
    ("1034, 1039, 1061, 1062, 1063, 9636",
     "8605+ 8606+ 8607+ 8608+ 8609+ 8610+ 8611+ 8617- 8618- 8667-"),
    ("1037, 1038, 9606, 9607", "8605+ 8606+ 8607+ 8608+ 8609+ 8610+ 8611+"),
    ("1049, 9666", "8733- 8734- 8735- 8736- 8737- 8738- 8739- 8740- 8741- 8742-"),
    ("1053, 1054, 1055, 1056, 1057, 1058",
     "8605+ 8606+ 8607+ 8608+ 8609+ 8610+ 8611+ 1040+ 1041+ 1042+ 1043+ 1044+ 1045+ 1046+ "
     "1047-"),
    ("9601", "8602+"),
    ("9613", "8657+ 8658+"),
    ("9615", "8656+"),
    ("9618", "8601+ 8602+ 8604+"),
    ("9619", "8601+ 8602+"),
    ("9651", "8617- 8618- 8696- 8623+ 8716+ 8717+ 8718+ 8719+ 8720+ 8721+ 8722+ 8723+ 8632+ "
             "8633+ 8634+ 8635+ 8636+ 8637+ 8639+ 8724+ 8725+ 8726+ 8643+ 8644+ 8645+ 8646+ "
             "8647+ 8648+ 8649+ 8650+ 8651+ 8652+ 8653+"),
    ("9659", ""),
    ("9801, 9804, 9807, 9808, 9809, 9810", "8801- 8802- 8805- 8806- 8807-"),
    ("9802, 9822", "8821- 8822- 8823- 8824- 8826- 8827-"),
    ("9805", "8823- 8802- 8806- 8807-"),
    ("9806, 9811, 9818, 9820", "8801- 8802- 8806- 8807-"),
    ("9812", "8811- 8812- 8813- 8814- 8815- 8806- 8807-"),
    ("9815", "8811- 8812- 8813- 8814- 8815- 8816- 8817-"),
    ("9829", "8832- 8833- 8806- 8807-"),
    ("9830", "8832- 8833- 8826- 8827-"),
]

# ----------------------------------------------------------------------------------------------
# Coordinate systems: codes, type and dimension, and the names that the system fixes.

CS_TYPES = [
    ("cartesian", 2, "1024-1029, 1031, 1035-1039, 1044, 1047-1048, 1053-1054, 4400-4410, 4460, "
                     "4463-4491, 4493-4502, 4530-4534, 6501-6505, 6507, 6509-6510"),
    ("cartesian", 3, "1032, 1040-1042, 1045-1046, 4461, 6500"),
    ("ellipsoidal", 2, "6403, 6422, 6424-6425, 6428-6429"),
    ("ellipsoidal", 3, "6421, 6423, 6426-6427, 6430-6431"),
    ("vertical", 1, "1030, 1043, 1049-1050, 6495-6499"),
    ("affine", 2, "1051-1052"),
    ("ordinal", 2, "32760-32761"),
    ("spherical", 3, "6404"),
]
CS_CODES = ("1024-1032, 1035-1054, 4400-4410, 4460-4461, 4463-4491, 4493-4502, 4530-4534, "
            "6403-6404, 6421-6431, 6495-6505, 6507, 6509-6510, 32760-32761")

CS_NAMES = {
    4400: "Cartesian 2D CS. Axes: easting, northing (E,N). Orientations: east, north. UoM: m.",
    4499: "Cartesian 2D CS. Axes: easting, northing (X,Y). Orientations: east, north. UoM: m.",
    4500: "Cartesian 2D CS. Axes: northing, easting (N,E). Orientations: north, east. UoM: m.",
    4530: "Cartesian 2D CS. Axes: northing, easting (X,Y). Orientations: north, east. UoM: m.",
    6422: "Ellipsoidal 2D CS. Axes: latitude, longitude. Orientations: north, east. UoM: degree",
    6423: "Ellipsoidal 3D CS. Axes: latitude, longitude, ellipsoidal height. Orientations: "
          "north, east, up. UoM: degree, degree, metre.",
    6424: "Ellipsoidal 2D CS. Axes: longitude, latitude. Orientations: east, north. UoM: degree",
    6428: "Ellipsoidal 2D CS. Axes: latitude, longitude. Orientations: north, east. UoM: rad",
    6498: "Vertical CS. Axis: depth (D). Orientation: down. UoM: m.",
    6499: "Vertical CS. Axis: height (H). Orientation: up. UoM: m.",
    6500: "Cartesian 3D CS (geocentric). Axes: geocentric X Y Z. Orientations: X and Y in "
          "equatorial plane, X positive through intersection with prime meridian, Y through "
          "0\u00b0N 90\u00b0E. Z axis parallel to mean earth rotation axis and positive towards "
          "North Pole. UoM: m.",
    6404: "Spherical 3D CS. Axes: latitude, longitude, radius. Orientations: north, east, up. "
          "UoM: degrees, degrees, metres.",
    1046: "Affine 3D CS. Axes: northing, easting, ellipsoidal height (X,Y,h). Orientations: "
          "north, east, up. UoM: m.",
    1051: "Bin grid I=J+90 CS (datatype=real). Axes: I,J.",
    1052: "Bin grid I=J-90 CS (datatype=real). Axes: I,J.",
    32760: "Bin grid I=J+90 CS (datatype=integer). Axes: I,J.",
    32761: "Bin grid I=J-90 CS (datatype=integer). Axes: I,J.",
}

# ----------------------------------------------------------------------------------------------
# Units of measure: code, name, type, target, factor b, factor c (as written), deprecated.

UNITS = """
1024|(bin)|scale|9201|1.0|1.0|0
1025|millimetre|length|9001|1.0|1000.0|0
1026|metre per second|length|1026|1.0|1.0|0
1027|millimetres per year|length|1026|1.0|31556925445.0|0
1028|parts per billion|scale|9201|1.0|1000000000.0|0
1029|year|time|1040|31556925.445|1.0|0
1030|parts per billion per year|scale|1036|1.0|3.1556925445E16|0
1031|milliarc-second|angle|9101|3.14159265358979|648000000.0|0
1032|milliarc-seconds per year|angle|1035|3.14159265358979|2.044888768836E16|0
1033|centimetre|length|9001|1.0|100.0|0
1034|centimetres per year|length|1026|1.0|3155692544.5|0
1035|radian per second|angle|1035|1.0|1.0|0
1036|unity per second|scale|1036|1.0|1.0|0
1040|second|time|1040|1.0|1.0|0
1041|parts per million per year|scale|1036|1.0|31556925445000.0|0
1042|metres per year|length|1026|1.0|31556925.445|0
1043|arc-seconds per year|angle|1035|3.14159265358979|20448887688360.0|0
9001|metre|length|9001|1.0|1.0|0
9002|foot|length|9001|0.3048|1.0|0
9003|US survey foot|length|9001|12.0|39.37|0
9005|Clarke's foot|length|9001|0.3047972654|1.0|0
9014|fathom|length|9001|1.8288|1.0|0
9030|nautical mile|length|9001|1852.0|1.0|0
9031|German legal metre|length|9001|1.0000135965|1.0|0
9033|US survey chain|length|9001|792.0|39.37|0
9034|US survey link|length|9001|7.92|39.37|0
9035|US survey mile|length|9001|63360.0|39.37|0
9036|kilometre|length|9001|1000.0|1.0|0
9037|Clarke's yard|length|9001|0.9143917962|1.0|0
9038|Clarke's chain|length|9001|20.1166195164|1.0|0
9039|Clarke's link|length|9001|0.201166195164|1.0|0
9040|British yard (Sears 1922)|length|9001|36.0|39.370147|0
9041|British foot (Sears 1922)|length|9001|12.0|39.370147|0
9042|British chain (Sears 1922)|length|9001|792.0|39.370147|0
9043|British link (Sears 1922)|length|9001|7.92|39.370147|0
9050|British yard (Benoit 1895 A)|length|9001|0.9143992|1.0|0
9051|British foot (Benoit 1895 A)|length|9001|0.9143992|3.0|0
9052|British chain (Benoit 1895 A)|length|9001|20.1167824|1.0|0
9053|British link (Benoit 1895 A)|length|9001|0.201167824|1.0|0
9060|British yard (Benoit 1895 B)|length|9001|36.0|39.370113|0
9061|British foot (Benoit 1895 B)|length|9001|12.0|39.370113|0
9062|British chain (Benoit 1895 B)|length|9001|792.0|39.370113|0
9063|British link (Benoit 1895 B)|length|9001|7.92|39.370113|0
9070|British foot (1865)|length|9001|0.9144025|3.0|0
9080|Indian foot|length|9001|12.0|39.370142|0
9081|Indian foot (1937)|length|9001|0.30479841|1.0|0
9082|Indian foot (1962)|length|9001|0.3047996|1.0|0
9083|Indian foot (1975)|length|9001|0.3047995|1.0|0
9084|Indian yard|length|9001|36.0|39.370142|0
9085|Indian yard (1937)|length|9001|0.91439523|1.0|0
9086|Indian yard (1962)|length|9001|0.9143988|1.0|0
9087|Indian yard (1975)|length|9001|0.9143985|1.0|0
9093|Statute mile|length|9001|1609.344|1.0|0
9094|Gold Coast foot|length|9001|6378300.0|20926201.0|0
9095|British foot (1936)|length|9001|0.3048007491|1.0|0
9096|yard|length|9001|0.9144|1.0|0
9097|chain|length|9001|20.1168|1.0|0
9098|link|length|9001|20.1168|100.0|0
9099|British yard (Sears 1922 truncated)|length|9001|0.914398|1.0|0
9101|radian|angle|9101|1.0|1.0|0
9102|degree|angle|9101|3.14159265358979|180.0|0
9103|arc-minute|angle|9101|3.14159265358979|10800.0|0
9104|arc-second|angle|9101|3.14159265358979|648000.0|0
9105|grad|angle|9101|3.14159265358979|200.0|0
9106|gon|angle|9101|3.14159265358979|200.0|1
9107|degree minute second|angle|9102|0.0|0.0|0
9108|degree minute second hemisphere|angle|9102|0.0|0.0|0
9109|microradian|angle|9101|1.0|1000000.0|0
9110|sexagesimal DMS|angle|9102|0.0|0.0|0
9111|sexagesimal DM|angle|9102|0.0|0.0|0
9112|centesimal minute|angle|9101|3.14159265358979|20000.0|0
9113|centesimal second|angle|9101|3.14159265358979|2000000.0|0
9114|mil_6400|angle|9101|3.14159265358979|3200.0|0
9115|degree minute|angle|9102|0.0|0.0|0
9116|degree hemisphere|angle|9102|0.0|0.0|0
9117|hemisphere degree|angle|9102|0.0|0.0|0
9118|degree minute hemisphere|angle|9102|0.0|0.0|0
9119|hemisphere degree minute|angle|9102|0.0|0.0|0
9120|hemisphere degree minute second|angle|9102|0.0|0.0|0
9121|sexagesimal DMS.s|angle|9104|0.0|0.0|0
9122|degree (supplier to define representation)|angle|9101|3.14159265358979|180.0|0
9201|unity|scale|9201|1.0|1.0|0
9202|parts per million|scale|9201|1.0|1000000.0|0
9203|coefficient|scale|9201|1.0|1.0|0
9204|Bin width 330 US survey feet|length|9001|3960.0|39.37|1
9205|Bin width 165 US survey feet|length|9001|1980.0|39.37|1
9206|Bin width 82.5 US survey feet|length|9001|990.0|39.37|1
9207|Bin width 37.5 metres|length|9001|37.5|1.0|1
9208|Bin width 25 metres|length|9001|25.0|1.0|1
9209|Bin width 12.5 metres|length|9001|12.5|1.0|1
9210|Bin width 6.25 metres|length|9001|6.25|1.0|1
9211|Bin width 3.125 metres|length|9001|3.125|1.0|1
9300|British foot (Sears 1922 truncated)|length|9001|0.914398|3.0|0
9301|British chain (Sears 1922 truncated)|length|9001|20.116756|1.0|0
9302|British link (Sears 1922 truncated)|length|9001|20.116756|100.0|0
"""
UNIT_CODES = ("1024-1036, 1040-1043, 9001-9003, 9005, 9014, 9030-9031, 9033-9043, 9050-9053, "
              "9060-9063, 9070, 9080-9087, 9093-9099, 9101-9122, 9201-9211, 9300-9302")


# ----------------------------------------------------------------------------------------------
# Reading the dataset copy


class Dataset:
    def __init__(self, path):
        self.db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
        meta = dict(self.db.execute("select key, value from metadata"))
        self.version = meta.get("EPSG.VERSION", "unknown")
        self.date = meta.get("EPSG.DATE", "unknown")

    def axis(self, code):
        return self.db.execute(
            "select coordinate_system_code, name, orientation, abbrev, uom_code, "
            "coordinate_system_order from axis where auth_name = 'EPSG' and code = ?",
            (str(code),)).fetchone()

    def coordinate_system(self, code):
        return self.db.execute(
            "select type, dimension from coordinate_system where auth_name = 'EPSG' and code = ?",
            (str(code),)).fetchone()

    def unit(self, code):
        return self.db.execute(
            "select name, type, conv_factor, deprecated from unit_of_measure "
            "where auth_name = 'EPSG' and code = ?", (str(code),)).fetchone()

    def method_names(self):
        names = {}
        for table in ("coordinate_operation_method", "conversion_method"):
            for code, name in self.db.execute(
                    "select code, name from %s where auth_name = 'EPSG'" % table):
                names[int(code)] = name
        for table in ("conversion_table", "grid_transformation", "other_transformation",
                      "helmert_transformation_table", "concatenated_operation"):
            columns = [row[1] for row in self.db.execute("pragma table_info(%s)" % table)]
            if "method_name" not in columns or "method_code" not in columns:
                continue
            for code, name in self.db.execute(
                    "select distinct method_code, method_name from %s "
                    "where method_auth_name = 'EPSG'" % table):
                names.setdefault(int(code), name)
        return names

    def parameter_names(self):
        names = {}
        for code, name in self.db.execute(
                "select code, name from conversion_param where auth_name = 'EPSG'"):
            names[int(code)] = name
        columns = {}
        for table in ("grid_transformation", "other_transformation"):
            columns[table] = [row[1] for row in self.db.execute("pragma table_info(%s)" % table)]
        for table, cols in columns.items():
            prefixes = [c[:-len("_code")] for c in cols
                        if c.endswith("_code") and c[:-len("_code")] + "_name" in cols
                        and "param" in c]
            for prefix in prefixes:
                for code, name in self.db.execute(
                        "select distinct %s_code, %s_name from %s where %s_auth_name = 'EPSG'"
                        % (prefix, prefix, table, prefix)):
                    names.setdefault(int(code), name)
        return names


# ----------------------------------------------------------------------------------------------
# Building the statements


def build_axes(dataset, axis_name_codes):
    statements = []
    for line in AXIS_LAYOUT.strip().splitlines():
        systems, each, axes = [part.strip() for part in line.split("|")]
        systems = code_range(systems)
        each = int(each)
        axes = code_range(axes)
        if len(axes) != len(systems) * each:
            raise SystemExit("axis layout line does not add up: " + line)
        position = 0
        for cs in systems:
            for _ in range(each):
                code = axes[position]
                position += 1
                row = dataset.axis(code)
                if row is None:
                    if code not in AXIS_NOT_IN_COPY:
                        raise SystemExit("axis %d is not in the dataset copy" % code)
                    values = AXIS_NOT_IN_COPY[code]
                else:
                    copy_cs, name, orientation, abbreviation, uom, order = row
                    if int(copy_cs) != cs:
                        raise SystemExit("axis %d belongs to %s in the dataset copy, not %d"
                                         % (code, copy_cs, cs))
                    if name not in axis_name_codes:
                        raise SystemExit("axis %d: name %r is not among the axis names"
                                         % (code, name))
                    uom = 0 if uom is None else int(uom)
                    if uom == 9122:
                        # The system reads 9122 as plain degrees; its axes name 9102.
                        uom = 9102
                        EMPTY_COUNTS["(note) axes whose unit 9122 is written as 9102"] += 1
                    values = (cs, axis_name_codes[name], orientation, abbreviation, uom,
                              int(order))
                if code in AXIS_FIXED:
                    fixed = AXIS_FIXED[code]
                    if fixed != values:
                        note_difference("axis %d: dataset copy %r, kept %r" % (code, values, fixed))
                    values = fixed
                cs_code, name_code, orientation, abbreviation, uom, order = values
                if uom not in AXIS_UNITS_ALLOWED:
                    raise SystemExit("axis %d: unit %d is not among the axis units" % (code, uom))
                sql = "INSERT INTO epsg_coordinateaxis VALUES (%d, %d, %d, %s, %s, %d, %d);" % (
                    code, cs_code, name_code, sql_text(orientation), sql_text(abbreviation), uom,
                    order)
                statements.append((cs_code, sql, values, code))
    return statements


def build_axis_names():
    statements = []
    for code, name, source, date, change, has_remark in AXIS_NAMES:
        description = count_empty("epsg_coordinateaxisname.description", "")
        remarks = count_empty("epsg_coordinateaxisname.remarks", "") if has_remark else ""
        sql = ("INSERT INTO epsg_coordinateaxisname VALUES (%d, %s, %s,%s, %s, %s, %s, %s, 0);"
               % (code, sql_text(name), sql_text(description), sql_text(remarks),
                  sql_text(source), sql_text(DATA_SOURCE), sql_text(date), sql_text(change)))
        statements.append((code, sql))
    return statements


def method_source(code):
    if code in METHOD_SOURCES:
        return count_empty("epsg_coordoperationmethod.information_source", METHOD_SOURCES[code])
    EMPTY_COUNTS["epsg_coordoperationmethod.information_source (web address left out)"] += 1
    if code in METHOD_SOURCE_CAPITALISED:
        return "EPSG Guidance Note #7-2"
    return "EPSG guidance note #7-2"


def build_methods(dataset):
    copy_names = dataset.method_names()
    statements = []
    for code, name, date, change in METHODS:
        if code in copy_names and copy_names[code] != name:
            note_difference("method %d: dataset copy %r, kept %r" % (code, copy_names[code], name))
        if code not in copy_names:
            note_difference("method %d: not named in the dataset copy" % code)
        formula = count_empty("epsg_coordoperationmethod.formula", "")
        example = "" if code in METHOD_EXAMPLE_EMPTY else count_empty(
            "epsg_coordoperationmethod.example", "")
        remarks = "" if code in METHOD_REMARKS_EMPTY else count_empty(
            "epsg_coordoperationmethod.remarks", "")
        sql = ("INSERT INTO epsg_coordoperationmethod VALUES (%d, %s, 1,%s,%s,%s, %s, %s, %s, "
               "%s, 0);" % (code, sql_text(name), sql_text(formula), sql_text(example),
                            sql_text(remarks), sql_text(method_source(code)),
                            sql_text(DATA_SOURCE), sql_text(date), sql_text(change)))
        statements.append((code, sql))
    return statements


def usage_rows():
    rows = []
    for methods, parameters in USAGES:
        for method in code_range(methods):
            params = []
            for order, item in enumerate(parameters.split(), start=1):
                params.append((int(item[:-1]), order, "Yes" if item[-1] == "+" else "No"))
            rows.append((method, params))
    rows.sort(key=lambda row: row[0])
    return rows


def build_parameters(dataset):
    names = dict(PARAMETER_NAMES)
    sources = {}
    for codes, source in PARAMETER_SOURCES:
        for code in code_range(codes):
            sources[code] = source
    dates = {}
    for date, change, codes in PARAMETER_DATES:
        for code in code_range(codes):
            dates[code] = (date, change)
    copy_names = dataset.parameter_names()
    for code, name in PARAMETER_NAMES:
        if code in copy_names and copy_names[code] != name:
            note_difference("parameter %d: dataset copy %r, kept %r"
                            % (code, copy_names[code], name))
    texts = {}
    for code, name in PARAMETER_NAMES:
        if code not in dates:
            raise SystemExit("parameter %d has no revision date" % code)
        date, change = dates[code]
        source = sources.get(code, PARAMETER_SOURCE_DEFAULT)
        if code == 8609:
            EMPTY_COUNTS["epsg_coordoperationparam.information_source (web address left out)"] += 1
        description = count_empty("epsg_coordoperationparam.description", "")
        texts[code] = ("INSERT INTO epsg_coordoperationparam VALUES (%d, %s, %s, %s, %s, %s, %s, "
                       "0);" % (code, sql_text(name), sql_text(description), sql_text(source),
                                sql_text(DATA_SOURCE), sql_text(date), sql_text(change)))
    # One statement per usage, in the order of the usages: the guard writes each code once.
    statements = []
    for method, params in usage_rows():
        for parameter, _, _ in params:
            statements.append((parameter, texts[parameter]))
    return statements


def build_coordinate_systems(dataset, axes):
    types = {}
    for cs_type, dimension, codes in CS_TYPES:
        for code in code_range(codes):
            types[code] = (cs_type, dimension)
    codes = code_range(CS_CODES)
    if sorted(types) != codes:
        raise SystemExit("coordinate system types do not cover the coordinate system codes")
    composed = composed_cs_names(axes, types)
    statements = []
    for code in codes:
        cs_type, dimension = types[code]
        row = dataset.coordinate_system(code)
        if row is None:
            note_difference("coordinate system %d: not in the dataset copy" % code)
        elif (row[0].lower(), int(row[1])) != (cs_type, dimension):
            note_difference("coordinate system %d: dataset copy %r, kept %r"
                            % (code, tuple(row), (cs_type, dimension)))
        if code in CS_NAMES:
            name = CS_NAMES[code]
            if composed[code] != name:
                EMPTY_COUNTS["(note) fixed coordinate-system names off the composed pattern"] += 1
        else:
            name = composed[code]
            EMPTY_COUNTS["(note) coordinate-system names composed from the axes"] += 1
        remarks = count_empty("epsg_coordinatesystem.remarks", "")
        source = count_empty("epsg_coordinatesystem.information_source", "")
        date = count_empty("epsg_coordinatesystem.revision_date", "")
        change = count_empty("epsg_coordinatesystem.change_id", "")
        sql = ("INSERT INTO epsg_coordinatesystem VALUES (%d, %s, %s, %d, %s, %s, %s, %s, %s, 0);"
               % (code, sql_text(name), sql_text(cs_type), dimension, sql_text(remarks),
                  sql_text(source), sql_text(DATA_SOURCE), sql_text(date), sql_text(change)))
        statements.append((code, sql))
    return statements


def unit_label(code, name):
    """The unit as the dataset's coordinate-system names write it: the metre by its symbol,
    the degree of unspecified representation (9122) as plain 'degree', others by name.
    Same rule as CSUnitLabel in src/Domain/EPSG/Population/ReferenceDatabaseBuilder.cpp."""
    if code == 9001:
        return "m"
    if code == 9122:
        return "degree"
    return name


def lower_first(text):
    """'Geodetic latitude' -> 'geodetic latitude'; 'X' and 'ISO...' stay as they are."""
    if len(text) > 1 and "A" <= text[0] <= "Z" and not ("A" <= text[1] <= "Z"):
        return text[0].lower() + text[1:]
    return text


def compose_cs_name(cs_type, dimension, axes):
    """A coordinate-system name in the dataset's own pattern, composed from the axes (name,
    abbreviation, orientation, unit label) in axis order, e.g. 'Cartesian 2D CS. Axes:
    easting, northing (E,N). Orientations: east, north. UoM: m.'. PROJ's layout keeps no
    coordinate-system names; the reference-database builder composes its names by the same
    rule (ComposeCSName in src/Domain/EPSG/Population/ReferenceDatabaseBuilder.cpp): change both."""
    units = []
    for _, _, _, unit in axes:
        if unit and unit not in units:
            units.append(unit)
    single = len(axes) == 1
    text = cs_type[:1].upper() + cs_type[1:]
    if dimension > 1 or (cs_type != "vertical" and dimension != 1):
        text += " %dD" % dimension
    text += " CS."
    if axes:
        text += " Axis: " if single else " Axes: "
        text += ", ".join(lower_first(a[0]) for a in axes)
        text += " (" + ",".join(a[1] for a in axes) + ")."
        text += " Orientation: " if single else " Orientations: "
        text += ", ".join(a[2] for a in axes) + "."
    if units:
        text += " UoM: " + ", ".join(units) + "."
    return text


def composed_cs_names(axes, cs_types):
    """Names composed from the axis rows for the coordinate systems whose name the system does
    not fix; the dataset copy in PROJ's layout carries none."""
    axis_names = {code: name for code, name, _, _, _, _ in AXIS_NAMES}
    unit_names = {}
    for line in UNITS.strip().splitlines():
        fields = line.split("|")
        unit_names[int(fields[0])] = fields[1]
    by_system = collections.defaultdict(list)
    for cs_code, _, values, _ in axes:
        _, name_code, orientation, abbreviation, uom, order = values
        unit = unit_label(uom, unit_names.get(uom, "")) if uom else ""
        by_system[cs_code].append((order, (axis_names[name_code], abbreviation, orientation,
                                           unit)))
    names = {}
    for code, (cs_type, dimension) in cs_types.items():
        ordered = [axis for _, axis in sorted(by_system.get(code, []))]
        names[code] = compose_cs_name(cs_type, dimension, ordered)
    return names


def build_units(dataset):
    statements = []
    for line in UNITS.strip().splitlines():
        code, name, unit_type, target, factor_b, factor_c, deprecated = line.split("|")
        code = int(code)
        row = dataset.unit(code)
        if row is None:
            note_difference("unit %d: not in the dataset copy" % code)
        else:
            copy_name, copy_type, conv_factor, copy_deprecated = row
            if copy_name != name:
                note_difference("unit %d: dataset copy name %r, kept %r" % (code, copy_name, name))
            if copy_type != unit_type:
                note_difference("unit %d: dataset copy type %r, kept %r"
                                % (code, copy_type, unit_type))
            if int(copy_deprecated) != int(deprecated):
                note_difference("unit %d: dataset copy deprecated %s, kept %s"
                                % (code, copy_deprecated, deprecated))
            b, c = float(factor_b), float(factor_c)
            if conv_factor is not None and c != 0.0 and int(target) in (9001, 9101, 9201, 1040):
                if abs(b / c - conv_factor) > 1e-12 * max(1.0, abs(conv_factor)):
                    note_difference("unit %d: dataset copy factor %r, kept %s/%s"
                                    % (code, conv_factor, factor_b, factor_c))
        remarks = count_empty("epsg_unitofmeasure.remarks", "")
        source = count_empty("epsg_unitofmeasure.information_source", "")
        date = count_empty("epsg_unitofmeasure.revision_date", "")
        change = count_empty("epsg_unitofmeasure.change_id", "")
        sql = ("INSERT INTO epsg_unitofmeasure VALUES (%d, %s, %s, %s, %s, %s, %s, %s, %s, %s, "
               "%s, %s);" % (code, sql_text(name), sql_text(unit_type), target, factor_b,
                             factor_c, sql_text(remarks), sql_text(source),
                             sql_text(DATA_SOURCE), sql_text(date), sql_text(change), deprecated))
        statements.append((code, sql))
    if [code for code, _ in statements] != code_range(UNIT_CODES):
        raise SystemExit("unit rows do not match the unit codes")
    return statements


def build_usages():
    statements = []
    for method, params in usage_rows():
        statements.append((method, "DELETE FROM epsg_coordoperationparamusage WHERE "
                                   "coord_op_method_code = %d;" % method))
        for parameter, order, reversal in params:
            statements.append((method, "INSERT INTO epsg_coordoperationparamusage values "
                                       "(%d, %d, %d, %s);" % (method, parameter, order,
                                                              sql_text(reversal))))
    return statements


# ----------------------------------------------------------------------------------------------
# Consistency checks of the whole set


def check(axes, axis_names, methods, parameters, systems, units, usages):
    def expect(what, actual, wanted):
        if actual != wanted:
            raise SystemExit("%s: %r, expected %r" % (what, actual, wanted))

    expect("axis statements", len(axes), 297)
    expect("axis codes", len(set(a[3] for a in axes)), 297)
    expect("axis coordinate systems", len(set(a[0] for a in axes)), 141)
    expect("axis name statements", len(axis_names), 36)
    expect("method statements", len(methods), 45)
    expect("parameter statements", len(parameters), 333)
    expect("parameter codes", len(set(p[0] for p in parameters)), 85)
    expect("coordinate system statements", len(systems), 115)
    expect("unit statements", len(units), 95)
    expect("usage deletes", sum(1 for u in usages if u[1].startswith("DELETE")), 45)
    expect("usage inserts", sum(1 for u in usages if u[1].startswith("INSERT")), 333)
    expect("usages with 'Yes'", sum(1 for u in usages if u[1].endswith("'Yes');")), 202)

    method_codes = [m[0] for m in methods]
    expect("methods", sorted(method_codes),
           sorted(SUPPORTED_TRANSFORMATIONS + SUPPORTED_PROJECTIONS))
    expect("usage methods", sorted(set(u[0] for u in usages)), sorted(method_codes))
    expect("parameter codes of the usages", set(p[0] for p in parameters),
           set(code for code, _ in PARAMETER_NAMES))
    first_order = []
    for code, _ in parameters:
        if code not in first_order:
            first_order.append(code)
    expect("parameter order", first_order, [code for code, _ in PARAMETER_NAMES])

    name_codes = set(n[0] for n in axis_names)
    used_names = set(a[2][1] for a in axes)
    expect("axis names used", len(used_names), 33)
    expect("axis names unused", sorted(name_codes - used_names), [9915, 9924, 9925])
    unit_codes = set(u[0] for u in units)
    used_units = set(a[2][4] for a in axes)
    expect("axis units", used_units, AXIS_UNITS_ALLOWED)
    expect("axis units without a row", sorted(used_units - unit_codes), [0])
    expect("metre axes", sum(1 for a in axes if a[2][4] == 9001), 171)
    orientations = collections.Counter(a[2][2] for a in axes)
    expect("orientations", len(orientations), 74)
    expect("orientations with a degree sign", sum(v for k, v in orientations.items()
                                                  if "\u00b0" in k), 82)
    expect("abbreviations", len(set(a[2][3] for a in axes)), 30)
    for cs in set(a[0] for a in axes):
        orders = sorted(a[2][5] for a in axes if a[0] == cs)
        expect("axis orders of %d" % cs, orders, list(range(1, len(orders) + 1)))
    system_codes = set(s[0] for s in systems)
    extra = sorted(set(a[0] for a in axes) - system_codes)
    expect("coordinate systems with axes only", extra, code_range(
        "1033, 1034, 4462, 4492, 6401, 6402, 6405-6420, 6506, 6508, 6511, 6512"))
    expect("coordinate systems without axes", sorted(system_codes - set(a[0] for a in axes)), [])


# ----------------------------------------------------------------------------------------------
# Output


HEADER = """\
// Reference rows that every user database receives: coordinate axes, axis names, operation
// methods, operation parameters, coordinate systems, units of measure and the parameter usages
// of the methods that the coordinate operations compute.
//
// GENERATED FILE - do not edit. Made by tools/generate_populator_rows.py from the
// EPSG Geodetic Parameter Dataset %(version)s (%(date)s), IOGP, redistributed under its terms
// of use; the rows carry the system's reference level "%(source)s" as their data source.
// Coordinate-system names that the system does not fix are composed from the axes in the
// dataset's naming pattern, by the same rule as the reference-database builder. Texts that the
// dataset copy does not hold (method formulas and examples, remarks, descriptions, some method
// and parameter names, revision dates) are empty texts.
//
// Each statement is complete SQL with every text written as a literal (quotes doubled); the
// key beside it is the code that the populator's guard looks up.

#include "Domain/EPSG/Population/EPSG_DB_PopulatorRows.h"

namespace Domain::EPSG::PopulatorRows {

namespace {
"""

FOOTER = """\
} // namespace

std::span<const Statement> CoordAxisStatements() { return kCoordAxes; }
std::span<const Statement> CoordAxisNameStatements() { return kCoordAxisNames; }
std::span<const Statement> CoordOpMethodStatements() { return kCoordOpMethods; }
std::span<const Statement> CoordOpParamStatements() { return kCoordOpParams; }
std::span<const Statement> CoordSystemStatements() { return kCoordSystems; }
std::span<const Statement> UnitOfMeasureStatements() { return kUnitsOfMeasure; }
std::span<const Statement> ParamUsageStatements() { return kParamUsages; }

} // namespace Domain::EPSG::PopulatorRows
"""


def write_table(out, name, comment, statements):
    out.write("\n// %s\n" % comment)
    out.write("constexpr Statement %s[] = {\n" % name)
    for key, sql in statements:
        out.write("    {%d, %s},\n" % (key, cpp_literal(sql)))
    out.write("};\n")


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        sys.stderr.write(__doc__)
        return 2
    dataset_path = argv[1]
    if not os.path.isfile(dataset_path):
        sys.stderr.write("no such dataset file: %s\n" % dataset_path)
        return 1
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = argv[2] if len(argv) > 2 else os.path.join(
        root, "src", "Domain", "EPSG", "Population",
        "EPSG_DB_PopulatorRows.cpp")

    dataset = Dataset(dataset_path)
    axis_name_codes = {name: code for code, name, _, _, _, _ in AXIS_NAMES}
    axes = build_axes(dataset, axis_name_codes)
    axis_names = build_axis_names()
    methods = build_methods(dataset)
    parameters = build_parameters(dataset)
    systems = build_coordinate_systems(dataset, axes)
    units = build_units(dataset)
    usages = build_usages()
    check(axes, axis_names, methods, parameters, systems, units, usages)

    temporary = output + ".tmp"
    with open(temporary, "w", encoding="utf-8", newline="\n") as out:
        out.write(HEADER % {"version": dataset.version, "date": dataset.date,
                            "source": DATA_SOURCE})
        write_table(out, "kCoordAxes", "epsg_coordinateaxis: key = coord_sys_code",
                    [(a[0], a[1]) for a in axes])
        write_table(out, "kCoordAxisNames", "epsg_coordinateaxisname: key = coord_axis_name_code",
                    axis_names)
        write_table(out, "kCoordOpMethods", "epsg_coordoperationmethod: key = "
                    "coord_op_method_code", methods)
        write_table(out, "kCoordOpParams", "epsg_coordoperationparam: key = parameter_code, one "
                    "statement per usage", parameters)
        write_table(out, "kCoordSystems", "epsg_coordinatesystem: key = coord_sys_code", systems)
        write_table(out, "kUnitsOfMeasure", "epsg_unitofmeasure: key = uom_code", units)
        write_table(out, "kParamUsages", "epsg_coordoperationparamusage: key = "
                    "coord_op_method_code, each method's delete before its inserts", usages)
        out.write("\n")
        out.write(FOOTER)
    os.replace(temporary, output)

    sys.stderr.write("dataset copy: EPSG %s (%s)\n" % (dataset.version, dataset.date))
    sys.stderr.write("wrote %s\n" % output)
    sys.stderr.write("values kept where the dataset copy differs (%d):\n" % len(DIFFERENCES))
    for line in DIFFERENCES:
        sys.stderr.write("  " + line + "\n")
    sys.stderr.write("texts left empty (not in the dataset copy), and notes:\n")
    for key in sorted(EMPTY_COUNTS):
        sys.stderr.write("  %-75s %d\n" % (key, EMPTY_COUNTS[key]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
