#!/usr/bin/env python3
"""Generates src/Domain/EPSG/Identification/CRSTables.cpp, the built-in tables of CRS
identification: 606 known geographic CRSs with their datums and ellipsoids, the name aliases and
the strip characters.

Usage:
    python3 tools/generate_crs_tables.py PATH/TO/epsg.db [OUTPUT.cpp]

PATH/TO/epsg.db is a copy of the EPSG Geodetic Parameter Dataset in PROJ's SQLite layout
(tables geodetic_crs, geodetic_datum, metadata). The output defaults to
src/Domain/EPSG/Identification/CRSTables.cpp beside this script's project.

Where the values come from:
- The rows, their order, codes and CRS names, the 44 ellipsoids with their figures and the
  alias lists are held below as data: they are what the system fixes. Where the dataset copy
  names a CRS differently, the name below wins and the difference is listed on stderr.
- Datum code and name, ellipsoid code, publication date and frame reference epoch come from the
  dataset copy (geodetic_crs, geodetic_datum), except in the telling rows below, whose values
  are kept as they stand (the dataset copy writes dates in full, "1968-01-01" for "1968", and
  gives a dynamic datum the date of its epoch); every difference is listed on stderr.
- The rows 2 to 10 have codes of their own that the dataset does not hold; they are written from
  their telling rows.
- Ellipsoid names and figures come from the ellipsoid table below, written as it shows them.
- The prime meridian of each row's datum, the coordinate system of each CRS and the unit of each
  ellipsoid's axes come from the dataset copy (a row it lacks: Greenwich, latitude and longitude
  in degrees); the prime meridians used are written as a table of their own (name, longitude and
  its unit).

Checks (the script stops on a failure): 606 rows; rows 11 and after in ascending order of the
name; every ellipsoid used by the number of rows given; the rows in feet; no two rows with the
same name once the strip characters are removed; every alias names a row or one of the names
known to be missing.

The alias "OSGB 36" of "OSGB 1936" is not written: it would strip to the name of the row 4277
("OSGB36") and lead to "OSGB1936", which no row carries, so "OSGB36" would never be recognised.

The script uses the Python 3 standard library only.
"""

import os
import sqlite3
import sys

from generate_populator_rows import cpp_literal

STRIP_CHARACTERS = " /\\-_'"

# The built-in CRS table's rows, in row order: (coord_ref_sys_code, coord_ref_sys_name).
CRS_ROWS = [
    (4258, 'ETRS89'),
    (4326, 'WGS 84'),
    (62586405, 'ETRS89 (deg)'),
    (63266405, 'WGS 84 (deg)'),
    (63266406, 'WGS 84 (degH)'),
    (63266407, 'WGS 84 (Hdeg)'),
    (63266408, 'WGS 84 (DM)'),
    (63266409, 'WGS 84 (DMH)'),
    (63266410, 'WGS 84 (HDM)'),
    (63266411, 'WGS 84 (DMS)'),
    (63266412, 'WGS 84 (HDMS)'),
    (4202, 'AGD66'),
    (4203, 'AGD84'),
    (4901, 'ATF (Paris)'),
    (9309, 'ATRF2014'),
    (4122, 'ATS77'),
    (9384, 'AbInvA96_2020-IRF'),
    (4143, 'Abidjan 1987'),
    (4168, 'Accra'),
    (6881, 'Aden 1925'),
    (4201, 'Adindan'),
    (4205, 'Afgooye'),
    (4206, 'Agadez'),
    (4204, 'Ain el Abd'),
    (4191, 'Albanian 1987'),
    (4169, 'American Samoa 1962'),
    (4289, 'Amersfoort'),
    (4196, 'Ammassalik 1958'),
    (4600, 'Anguilla 1957'),
    (4601, 'Antigua 1943'),
    (4208, 'Aratu'),
    (4209, 'Arc 1950'),
    (4210, 'Arc 1960'),
    (4712, 'Ascension Island 1958'),
    (4710, 'Astro DOS 71'),
    (4176, 'Australian Antarctic'),
    (4713, 'Ayabelle Lighthouse'),
    (4183, 'Azores Central 1948'),
    (4665, 'Azores Central 1995'),
    (4182, 'Azores Occidental 1939'),
    (4184, 'Azores Oriental 1940'),
    (4664, 'Azores Oriental 1995'),
    (10475, 'BBT2000'),
    (4215, 'BD50'),
    (4809, 'BD50 (Brussels)'),
    (4313, 'BD72'),
    (4762, 'BDA2000'),
    (10639, 'BES2020 Saba'),
    (10739, 'BES2020 Sint Eustatius'),
    (7798, 'BGS2005'),
    (10328, 'BH_ETRS89'),
    (4212, 'Barbados 1938'),
    (4211, 'Batavia'),
    (4813, 'Batavia (Jakarta)'),
    (4213, 'Beduaram'),
    (4214, 'Beijing 1954'),
    (6882, 'Bekaa Valley 1920'),
    (4714, 'Bellevue'),
    (4216, 'Bermuda 1957'),
    (4306, 'Bern 1938'),
    (6883, 'Bioko'),
    (4165, 'Bissau'),
    (4218, 'Bogota 1975'),
    (4802, 'Bogota 1975 (Bogota)'),
    (10758, 'Bonaire'),
    (10762, 'Bonaire 2004'),
    (4219, 'Bukit Rimpah'),
    (6311, 'CGRS93'),
    (4149, 'CH1903'),
    (4801, 'CH1903 (Bern)'),
    (4150, 'CH1903+'),
    (4151, 'CHTRS95'),
    (6135, 'CIGD11'),
    (10191, 'CNH22-IRF'),
    (10468, 'COV23-IRF'),
    (8907, 'CR-SIRGAS'),
    (5365, 'CR05'),
    (4623, 'CSG67'),
    (10196, 'CWS13-IRF'),
    (4475, 'Cadastre 1997'),
    (4220, 'Camacupa 1948'),
    (8694, 'Camacupa 2015'),
    (4715, 'Camp Area Astro'),
    (4221, 'Campo Inchauspe'),
    (4222, 'Cape'),
    (4717, 'Cape Canaveral'),
    (4223, 'Carthage'),
    (4816, 'Carthage (Paris)'),
    (4672, 'Chatham Islands 1971'),
    (4673, 'Chatham Islands 1979'),
    (4490, 'China Geodetic Coordinate System 2000'),
    (4160, 'Chos Malal 1914'),
    (4224, 'Chua'),
    (4708, 'Cocos Islands 1965'),
    (4632, 'Combani 1950'),
    (4315, 'Conakry 1905'),
    (5524, 'Corrego Alegre 1961'),
    (4225, 'Corrego Alegre 1970-72'),
    (5681, 'DB_REF'),
    (4755, 'DGN95'),
    (4314, 'DHDN'),
    (10204, 'DIBA15-IRF'),
    (5264, 'DRUKREF 03'),
    (4155, 'Dabola 1981'),
    (4274, 'Datum 73'),
    (4316, 'Dealul Piscului 1930'),
    (4736, 'Deception Island'),
    (4227, 'Deir ez Zor'),
    (4724, 'Diego Garcia 1969'),
    (10175, 'DoPw22-IRF'),
    (4602, 'Dominica 1945'),
    (4192, 'Douala 1948'),
    (9939, 'EBBWV14-IRF'),
    (10623, 'ECML14-IRF'),
    (9758, 'ECML14_NB-IRF'),
    (4230, 'ED50'),
    (4154, 'ED50(ED77)'),
    (4668, 'ED79'),
    (4231, 'ED87'),
    (4159, 'ELD79'),
    (9739, 'EOS21-IRF'),
    (4133, 'EST92'),
    (4180, 'EST97'),
    (9067, 'ETRF2000'),
    (9702, 'ETRF2000-PL'),
    (9068, 'ETRF2005'),
    (9069, 'ETRF2014'),
    (10571, 'ETRF2020'),
    (9059, 'ETRF89'),
    (9060, 'ETRF90'),
    (9061, 'ETRF91'),
    (9062, 'ETRF92'),
    (9063, 'ETRF93'),
    (9064, 'ETRF94'),
    (9065, 'ETRF96'),
    (9066, 'ETRF97'),
    (10284, 'ETRS89/DREF91/2016'),
    (10690, 'EUREF-FIN'),
    (9763, 'EWR2-IRF'),
    (4719, 'Easter Island 1967'),
    (4229, 'Egypt 1907'),
    (4199, 'Egypt 1930'),
    (4706, 'Egypt Gulf of Suez S-650 TL'),
    (4741, 'FD54'),
    (4132, 'FD58'),
    (5593, 'FEH2010'),
    (9974, 'FNL22-IRF'),
    (4232, 'Fahud'),
    (4688, 'Fatu Iva 72'),
    (4721, 'Fiji 1956'),
    (4720, 'Fiji 1986'),
    (4621, 'Fort Marigot'),
    (9453, 'GBK19-IRF'),
    (4723, 'GCGD59'),
    (7844, 'GDA2020'),
    (4283, 'GDA94'),
    (5246, 'GDBD2009'),
    (4742, 'GDM2000'),
    (4121, 'GGRS87'),
    (4747, 'GR96'),
    (10256, 'GS-IRF'),
    (10260, 'GSB-IRF'),
    (7683, 'GSK-2011'),
    (10209, 'GWPBS22-IRF'),
    (10214, 'GWWAB22-IRF'),
    (10219, 'GWWWA22-IRF'),
    (6894, 'Gambia'),
    (4684, 'Gan 1970'),
    (4197, 'Garoua'),
    (4646, 'Grand Comoros'),
    (4120, 'Greek'),
    (4815, 'Greek (Athens)'),
    (4603, 'Grenada 1953'),
    (4622, 'Guadeloupe 1948'),
    (4675, 'Guam 1963'),
    (4682, 'Gulshan 303'),
    (8042, 'Gusterberg (Ferro)'),
    (3819, 'HD1909'),
    (4237, 'HD72'),
    (9299, 'HS2-IRF'),
    (4761, 'HTRS96'),
    (9964, 'HULLEE13-IRF'),
    (4147, 'Hanoi 1972'),
    (4148, 'Hartebeesthoek94'),
    (4660, 'Helle 1954'),
    (4255, 'Herat North'),
    (4254, 'Hito XVIII 1963'),
    (4658, 'Hjorsey 1955'),
    (4738, 'Hong Kong 1963'),
    (4739, 'Hong Kong 1963(67)'),
    (4611, 'Hong Kong 1980'),
    (8427, 'Hong Kong Geodetic CS'),
    (4236, 'Hu Tzu Shan 1950'),
    (10345, 'Hughes 1980'),
    (4238, 'ID74'),
    (6983, 'IG05 Intermediate CRS'),
    (6990, 'IG05/12 Intermediate CRS'),
    (4697, 'IGC 1962 6th Parallel South'),
    (4701, 'IGCB 1955'),
    (7136, 'IGD05'),
    (7139, 'IGD05/12'),
    (4670, 'IGM95'),
    (4698, 'IGN 1962 Kerguelen'),
    (4700, 'IGN Astro 1960'),
    (4641, 'IGN53 Mare'),
    (4633, 'IGN56 Lifou'),
    (4689, 'IGN63 Hiva Oa'),
    (4662, 'IGN72 Grande Terre'),
    (4630, 'IGN72 Nuku Hiva'),
    (3889, 'IGRS'),
    (9006, 'IGS00'),
    (9012, 'IGS05'),
    (9014, 'IGS08'),
    (9019, 'IGS14'),
    (10178, 'IGS20'),
    (9003, 'IGS97'),
    (9009, 'IGb00'),
    (9017, 'IGb08'),
    (9380, 'IGb14'),
    (10785, 'IGb20'),
    (4667, 'IKBD-92'),
    (4173, 'IRENET95'),
    (5324, 'ISN2004'),
    (8086, 'ISN2016'),
    (4659, 'ISN93'),
    (8997, 'ITRF2000'),
    (8998, 'ITRF2005'),
    (8999, 'ITRF2008'),
    (9000, 'ITRF2014'),
    (9990, 'ITRF2020'),
    (10781, 'ITRF2020-u2023'),
    (8988, 'ITRF88'),
    (8989, 'ITRF89'),
    (8990, 'ITRF90'),
    (8991, 'ITRF91'),
    (8992, 'ITRF92'),
    (8993, 'ITRF93'),
    (8994, 'ITRF94'),
    (8995, 'ITRF96'),
    (8996, 'ITRF97'),
    (4239, 'Indian 1954'),
    (4131, 'Indian 1960'),
    (4240, 'Indian 1975'),
    (4141, 'Israel 1993'),
    (4709, 'Iwo Jima 1945'),
    (4758, 'JAD2001'),
    (4242, 'JAD69'),
    (4612, 'JGD2000'),
    (6668, 'JGD2011'),
    (4241, 'Jamaica 1875'),
    (4725, 'Johnston Island 1961'),
    (4679, 'Jouik 1961'),
    (4737, 'KGD2002'),
    (10265, 'KK-IRF'),
    (4123, 'KKJ'),
    (4246, 'KOC'),
    (9140, 'KOSOVAREF01'),
    (9333, 'KSA-GRF17'),
    (4319, 'KUDAMS'),
    (4243, 'Kalianpur 1880'),
    (4144, 'Kalianpur 1937'),
    (4145, 'Kalianpur 1962'),
    (4146, 'Kalianpur 1975'),
    (4244, 'Kandawala'),
    (4743, 'Karbala 1979'),
    (4696, 'Kasai 1953'),
    (4695, 'Katanga 1955'),
    (4751, 'Kertau (RSO)'),
    (4245, 'Kertau 1968'),
    (4162, 'Korean 1985'),
    (4166, 'Korean 1995'),
    (4198, 'Kousseri'),
    (4735, 'Kusaie 1951'),
    (7686, 'Kyrg-06'),
    (4754, 'LGD2006'),
    (10305, 'LKS-2020'),
    (4661, 'LKS-92'),
    (4669, 'LKS94'),
    (9547, 'LTF2004(G)'),
    (4181, 'LUREF'),
    (4247, 'La Canoa'),
    (4249, 'Lake'),
    (4677, 'Lao 1993'),
    (4678, 'Lao 1997'),
    (4699, 'Le Pouce 1934'),
    (4250, 'Leigon'),
    (10800, 'LibRef21'),
    (4251, 'Liberia 1964'),
    (4207, 'Lisbon'),
    (4803, 'Lisbon (Lisbon)'),
    (4666, 'Lisbon 1890'),
    (4904, 'Lisbon 1890 (Lisbon)'),
    (4142, 'Locodjo 1965'),
    (4288, 'Loma Quintana'),
    (4252, 'Lome'),
    (4253, 'Luzon 1911'),
    (4266, "M'poraloko"),
    (5371, 'MACARIO SOLIS'),
    (4686, 'MAGNA-SIRGAS'),
    (20046, 'MAGNA-SIRGAS 2018'),
    (10224, 'MALS09-IRF'),
    (5354, 'MARGEN'),
    (4312, 'MGI'),
    (4805, 'MGI (Ferro)'),
    (3906, 'MGI 1901'),
    (9372, 'MML07-IRF'),
    (9251, 'MMN'),
    (9253, 'MMS'),
    (9871, 'MOLDOR11-IRF'),
    (4023, 'MOLDREF99'),
    (4639, 'MOP78'),
    (9866, 'MRH21-IRF'),
    (8818, 'MTRF-2000'),
    (20033, 'MWC18-IRF'),
    (8428, 'Macao 1920'),
    (8431, 'Macao 2008'),
    (4903, 'Madrid 1870 (Madrid)'),
    (4128, 'Madzansua'),
    (4256, 'Mahe 1971'),
    (4257, 'Makassar'),
    (4804, 'Makassar (Jakarta)'),
    (4259, 'Malongo 1987'),
    (4193, 'Manoca 1962'),
    (4711, 'Marcus Island 1952'),
    (4732, 'Marshall Islands 1960'),
    (4625, 'Martinique 1938'),
    (4262, 'Massawa'),
    (4692, 'Maupiti 83'),
    (4702, 'Mauritania 1999'),
    (4261, 'Merchich'),
    (6365, 'Mexico ITRF2008'),
    (4483, 'Mexico ITRF92'),
    (4705, 'Mhast (offshore)'),
    (4704, 'Mhast (onshore)'),
    (4703, 'Mhast 1951'),
    (4727, 'Midway 1961'),
    (4263, 'Minna'),
    (4265, 'Monte Mario'),
    (4806, 'Monte Mario (Rome)'),
    (4604, 'Montserrat 1958'),
    (4691, 'Moorea 87'),
    (4157, 'Mount Dillon'),
    (4130, 'Moznet'),
    (4267, 'NAD27'),
    (4608, 'NAD27(76)'),
    (4609, 'NAD27(CGQ77)'),
    (4269, 'NAD83'),
    (6318, 'NAD83(2011)'),
    (6783, 'NAD83(CORS96)'),
    (4617, 'NAD83(CSRS)'),
    (8237, 'NAD83(CSRS)v2'),
    (8240, 'NAD83(CSRS)v3'),
    (8246, 'NAD83(CSRS)v4'),
    (8249, 'NAD83(CSRS)v5'),
    (8252, 'NAD83(CSRS)v6'),
    (8255, 'NAD83(CSRS)v7'),
    (10414, 'NAD83(CSRS)v8'),
    (8232, 'NAD83(CSRS96)'),
    (8860, 'NAD83(FBN)'),
    (8545, 'NAD83(HARN Corrected)'),
    (4152, 'NAD83(HARN)'),
    (6325, 'NAD83(MA11)'),
    (9072, 'NAD83(MARP00)'),
    (4759, 'NAD83(NSRS2007)'),
    (6322, 'NAD83(PA11)'),
    (9075, 'NAD83(PACP00)'),
    (4644, 'NEA74 Noumea'),
    (4318, 'NGN'),
    (4273, 'NGO 1948'),
    (4817, 'NGO 1948 (Oslo)'),
    (10346, 'NSIDC Authalic Sphere'),
    (4276, 'NSWC 9Z-2'),
    (4275, 'NTF'),
    (4807, 'NTF (Paris)'),
    (4167, 'NZGD2000'),
    (4272, 'NZGD49'),
    (4744, 'Nahrwan 1934'),
    (4270, 'Nahrwan 1967'),
    (4693, 'Nakhl-e Ghanem'),
    (4158, 'Naparima 1955'),
    (4271, 'Naparima 1972'),
    (6207, 'Nepal 1981'),
    (4555, 'New Beijing'),
    (4307, 'Nord Sahara 1959'),
    (4680, 'Nouakchott 1965'),
    (7373, 'ONGD14'),
    (9294, 'ONGD17'),
    (4279, 'OS(SN)80'),
    (4277, 'OSGB36'),
    (4278, 'OSGB70'),
    (4188, 'OSNI 1952'),
    (4129, 'Observatario'),
    (5451, 'Ocotepeque 1935'),
    (4135, 'Old Hawaiian'),
    (10268, 'Ostenfeld-IRF'),
    (10229, 'OxWo08-IRF'),
    (4746, 'PD/83'),
    (9403, 'PN68'),
    (4728, 'PN84'),
    (5546, 'PNG94'),
    (5340, 'POSGAR 2007'),
    (4694, 'POSGAR 94'),
    (4190, 'POSGAR 98'),
    (4683, 'PRS92'),
    (4248, 'PSAD56'),
    (4134, 'PSD93'),
    (5013, 'PTRA08'),
    (4740, 'PZ-90'),
    (9474, 'PZ-90.02'),
    (9475, 'PZ-90.11'),
    (4281, 'Palestine 1923'),
    (4161, 'Pampa del Castillo'),
    (5467, 'Panama-Colon 1911'),
    (4637, 'Perroud 1950'),
    (5373, 'Peru96'),
    (4636, 'Petrels 1972'),
    (4716, 'Phoenix Islands 1966'),
    (4729, 'Pitcairn 1967'),
    (4763, 'Pitcairn 2006'),
    (4620, 'Point 58'),
    (4282, 'Pointe Noire'),
    (4615, 'Porto Santo'),
    (4663, 'Porto Santo 1995'),
    (4824, 'Principe'),
    (4139, 'Puerto Rico'),
    (4284, 'Pulkovo 1942'),
    (4179, 'Pulkovo 1942(58)'),
    (4178, 'Pulkovo 1942(83)'),
    (4200, 'Pulkovo 1995'),
    (4614, 'QND95'),
    (4286, 'Qatar 1948'),
    (4285, 'Qatar 1974'),
    (4194, 'Qornoq 1927'),
    (10277, 'RBEPP12-IRF'),
    (4745, 'RD/83'),
    (6706, 'RDN2008'),
    (9696, 'REDGEOMIN'),
    (4081, 'REGCAN95'),
    (4189, 'REGVEN'),
    (5489, 'RGAF09'),
    (7086, 'RGAF09 (lon-lat)'),
    (4171, 'RGF93 v1'),
    (7084, 'RGF93 v1 (lon-lat)'),
    (9777, 'RGF93 v2'),
    (9779, 'RGF93 v2 (lon-lat)'),
    (9782, 'RGF93 v2b'),
    (9784, 'RGF93 v2b (lon-lat)'),
    (4624, 'RGFG95'),
    (7041, 'RGFG95 (lon-lat)'),
    (4470, 'RGM04'),
    (7039, 'RGM04 (lon-lat)'),
    (10671, 'RGM23'),
    (10673, 'RGM23 (lon-lat)'),
    (10310, 'RGNC15'),
    (10312, 'RGNC15 (lon-lat)'),
    (4749, 'RGNC91-93'),
    (10307, 'RGNC91-93 (lon-lat)'),
    (4687, 'RGPF'),
    (4627, 'RGR92'),
    (7037, 'RGR92 (lon-lat)'),
    (4046, 'RGRDC 2005'),
    (10299, 'RGSH2020'),
    (4463, 'RGSPM06'),
    (7035, 'RGSPM06 (lon-lat)'),
    (7073, 'RGTAAF07'),
    (7133, 'RGTAAF07 (lon-lat)'),
    (8900, 'RGWF96'),
    (8902, 'RGWF96 (lon-lat)'),
    (4558, 'RRAF 1991'),
    (8699, 'RSAO13'),
    (4764, 'RSRGD2000'),
    (4308, 'RT38'),
    (4814, 'RT38 (Stockholm)'),
    (4124, 'RT90'),
    (4153, 'Rassadiran'),
    (4626, 'Reunion 1947'),
    (4657, 'Reykjavik 1900'),
    (4156, 'S-JTSK'),
    (4818, 'S-JTSK (Ferro)'),
    (8351, 'S-JTSK [JTSK03]'),
    (5228, 'S-JTSK/05'),
    (5229, 'S-JTSK/05 (Ferro)'),
    (10158, 'S34J-IRF'),
    (10249, 'S34S-IRF'),
    (10252, 'S45B-IRF'),
    (4618, 'SAD69'),
    (5527, 'SAD69(96)'),
    (9969, 'SCM22-IRF'),
    (7886, 'SHGD2015'),
    (4726, 'SIGD61'),
    (4170, 'SIRGAS 1995'),
    (4674, 'SIRGAS 2000'),
    (8972, 'SIRGAS-CON DGF00P01'),
    (8973, 'SIRGAS-CON DGF01P01'),
    (8974, 'SIRGAS-CON DGF01P02'),
    (8975, 'SIRGAS-CON DGF02P01'),
    (8976, 'SIRGAS-CON DGF04P01'),
    (8977, 'SIRGAS-CON DGF05P01'),
    (8978, 'SIRGAS-CON DGF06P01'),
    (8979, 'SIRGAS-CON DGF07P01'),
    (8980, 'SIRGAS-CON DGF08P01'),
    (8981, 'SIRGAS-CON SIR09P01'),
    (8982, 'SIRGAS-CON SIR10P01'),
    (8983, 'SIRGAS-CON SIR11P01'),
    (8984, 'SIRGAS-CON SIR13P01'),
    (8985, 'SIRGAS-CON SIR14P01'),
    (8986, 'SIRGAS-CON SIR15P01'),
    (8987, 'SIRGAS-CON SIR17P01'),
    (5360, 'SIRGAS-Chile 2002'),
    (8949, 'SIRGAS-Chile 2010'),
    (9148, 'SIRGAS-Chile 2013'),
    (9153, 'SIRGAS-Chile 2016'),
    (20041, 'SIRGAS-Chile 2021'),
    (5381, 'SIRGAS-ROU98'),
    (5393, 'SIRGAS_ES2007.8'),
    (5233, 'SLD99'),
    (10272, 'SMITB20-IRF'),
    (8685, 'SRB_ETRS89'),
    (4075, 'SREF98'),
    (9470, 'SRGI2013'),
    (4643, 'ST71 Belep'),
    (4642, 'ST84 Ile des Pins'),
    (4750, 'ST87 Ouvea'),
    (4757, 'SVY21'),
    (4619, 'SWEREF99'),
    (10237, 'SYC20-IRF'),
    (10636, 'Saba'),
    (4638, 'Saint Pierre et Miquelon 1950'),
    (4730, 'Santo 1965'),
    (4823, 'Sao Tome'),
    (4292, 'Sapper Hill 1943'),
    (4293, 'Schwarzeck'),
    (4195, 'Scoresbysund 1952'),
    (4613, 'Segara'),
    (4820, 'Segara (Jakarta)'),
    (4616, 'Selvagem Grande'),
    (4295, 'Serindung'),
    (10185, 'ShAb07-IRF'),
    (5464, 'Sibun Gorge 1922'),
    (4174, 'Sierra Leone 1924'),
    (4175, 'Sierra Leone 1968'),
    (10736, 'Sint Eustatius'),
    (4765, 'Slovenia 1996'),
    (4718, 'Solomon 1968'),
    (6892, 'South East Island 1943'),
    (4722, 'South Georgia 1968'),
    (4164, 'South Yemen'),
    (4138, 'St. George Island'),
    (7881, 'St. Helena Tritan'),
    (4605, 'St. Kitts 1955'),
    (4136, 'St. Lawrence Island'),
    (4606, 'St. Lucia 1955'),
    (4137, 'St. Paul Island'),
    (8043, 'St. Stephen (Ferro)'),
    (4607, 'St. Vincent 1945'),
    (4303, 'TC(1948)'),
    (5886, 'TGD2005'),
    (4299, 'TM65'),
    (4300, 'TM75'),
    (9364, 'TPEN11-IRF'),
    (5252, 'TUREF'),
    (3821, 'TWD67'),
    (3824, 'TWD97'),
    (4629, 'Tahaa 54'),
    (4628, 'Tahiti 52'),
    (4690, 'Tahiti 79'),
    (4297, 'Tananarive'),
    (4810, 'Tananarive (Paris)'),
    (9248, 'Tapi Aike'),
    (4707, 'Tern Island 1961'),
    (4127, 'Tete'),
    (4298, 'Timbalai 1948'),
    (4301, 'Tokyo'),
    (5132, 'Tokyo 1892'),
    (4302, 'Trinidad 1903'),
    (4734, 'Tristan 1968'),
    (5561, 'UCS-2000'),
    (10791, 'UGRF'),
    (10725, 'UZGD2024'),
    (4756, 'VN-2000'),
    (4748, 'Vanua Levu 1915'),
    (4676, 'Vientiane 1982'),
    (4752, 'Viti Levu 1912'),
    (4304, 'Voirol 1875'),
    (4811, 'Voirol 1875 (Paris)'),
    (4671, 'Voirol 1879'),
    (4821, 'Voirol 1879 (Paris)'),
    (10628, 'WC05-IRF'),
    (4760, 'WGS 66'),
    (4322, 'WGS 72'),
    (4324, 'WGS 72BE'),
    (9055, 'WGS 84 (G1150)'),
    (9056, 'WGS 84 (G1674)'),
    (9057, 'WGS 84 (G1762)'),
    (9755, 'WGS 84 (G2139)'),
    (10606, 'WGS 84 (G2296)'),
    (9053, 'WGS 84 (G730)'),
    (9054, 'WGS 84 (G873)'),
    (8888, 'WGS 84 (Transit)'),
    (4733, 'Wake Island 1952'),
    (4610, 'Xian 1980'),
    (4309, 'Yacare'),
    (4163, 'Yemen NGN96'),
    (4310, 'Yoff'),
    (4311, 'Zanderij'),
    (4753, 'fk89'),
]

# The ellipsoids of the table: code -> (name, semi_major_axis, inv_flattening, rows using it).
ELLIPSOIDS = {
    1024: ("CGCS2000", '6378137.0', '298.257222101', 1),
    1025: ("GSK-2011", '6378136.5', '298.2564151', 1),
    1026: ("Zach 1812", '6376045.0', '310.0', 2),
    7001: ("Airy 1830", '6377563.396', '299.3249646', 4),
    7002: ("Airy Modified 1849", '6377340.189', '299.3249646', 2),
    7003: ("Australian National Spheroid", '6378160.0', '298.25', 3),
    7004: ("Bessel 1841", '6377397.155', '299.1528128', 38),
    7005: ("Bessel Modified", '6377492.018', '299.1528128', 2),
    7007: ("Clarke 1858", '20926348.0', '294.260676369261', 4),
    7008: ("Clarke 1866", '6378206.4', '294.978698213898', 24),
    7010: ("Clarke 1880 (Benoit)", '6378300.789', '293.466315538981', 1),
    7011: ("Clarke 1880 (IGN)", '6378249.2', '293.466021293627', 19),
    7012: ("Clarke 1880 (RGS)", '6378249.145', '293.465', 45),
    7013: ("Clarke 1880 (Arc)", '6378249.145', '293.4663077', 2),
    7015: ("Everest 1830 (1937 Adjustment)", '6377276.345', '300.8017', 8),
    7016: ("Everest 1830 (1967 Definition)", '6377298.556', '300.8017', 1),
    7018: ("Everest 1830 Modified", '6377304.063', '300.8017', 1),
    7019: ("GRS 1980", '6378137.0', '298.257222101', 223),
    7020: ("Helmert 1906", '6378200.0', '298.3', 4),
    7021: ("Indonesian National Spheroid", '6378160.0', '298.247', 1),
    7022: ("International 1924", '6378388.0', '297.0', 132),
    7024: ("Krassowsky 1940", '6378245.0', '298.3', 14),
    7025: ("NWL 9D", '6378145.0', '298.25', 2),
    7027: ("Plessis 1817", '6376523.0', '308.64', 1),
    7028: ("Struve 1860", '6378298.3', '294.73', 1),
    7029: ("War Office", '6378300.0', '296.0', 2),
    7030: ("WGS 84", '6378137.0', '298.257223563', 41),
    7034: ("Clarke 1880", '20926202.0', '293.46630765563', 1),
    7036: ("GRS 1967", '6378160.0', '298.247167427', 1),
    7041: ("Average Terrestrial System 1977", '6378135.0', '298.257', 1),
    7042: ("Everest (1830 Definition)", '20922931.8', '300.801725543362', 1),
    7043: ("WGS 72", '6378135.0', '298.26', 3),
    7044: ("Everest 1830 (1962 Definition)", '6377301.243', '300.8017255', 1),
    7045: ("Everest 1830 (1975 Definition)", '6377299.151', '300.8017255', 1),
    7046: ("Bessel Namibia (GLM)", '6377397.155', '299.1528128', 1),
    7049: ("IAG 1975", '6378140.0', '298.257', 1),
    7050: ("GRS 1967 Modified", '6378160.0', '298.25', 3),
    7051: ("Danish 1876", '6377019.27', '300.0', 4),
    7053: ("Hough 1960", '6378270.0', '297.0', 1),
    7054: ("PZ-90", '6378136.0', '298.257839303', 3),
    7055: ("Clarke 1880 (international foot)", '20926202.0', '293.46630765563', 2),
    7056: ("Everest 1830 (RSO 1969)", '6377295.664', '300.8017', 1),
    7057: ("International 1924 Authalic Sphere", '6371228.0', '0.0', 1),
    7058: ("Hughes 1980", '6378273.0', '298.279411123064', 1),
}

# Telling rows: row -> (code, name, datum_code, datum_name, publication_date, frame_reference_epoch,
# ellipsoid_code, semi_major_axis, inv_flattening); None for 'empty'.
TELLING_ROWS = {
    0: (4258, "ETRS89", 6258, "European Terrestrial Reference System 1989 ensemble", None, '0.0', 7019, '6378137.0', '298.257222101'),
    1: (4326, "WGS 84", 6326, "World Geodetic System 1984 ensemble", None, '0.0', 7030, '6378137.0', '298.257223563'),
    2: (62586405, "ETRS89 (deg)", 6258, "European Terrestrial Reference System 1989 ensemble", None, '0.0', 7019, '6378137.0', '298.257222101'),
    3: (63266405, "WGS 84 (deg)", 6326, "World Geodetic System 1984 ensemble", None, '0.0', 7030, '6378137.0', '298.257223563'),
    4: (63266406, "WGS 84 (degH)", 6326, "World Geodetic System 1984 ensemble", None, '0.0', 7030, '6378137.0', '298.257223563'),
    5: (63266407, "WGS 84 (Hdeg)", 6326, "World Geodetic System 1984 ensemble", None, '0.0', 7030, '6378137.0', '298.257223563'),
    6: (63266408, "WGS 84 (DM)", 6326, "World Geodetic System 1984 ensemble", None, '0.0', 7030, '6378137.0', '298.257223563'),
    7: (63266409, "WGS 84 (DMH)", 6326, "World Geodetic System 1984 ensemble", None, '0.0', 7030, '6378137.0', '298.257223563'),
    8: (63266410, "WGS 84 (HDM)", 6326, "World Geodetic System 1984 ensemble", None, '0.0', 7030, '6378137.0', '298.257223563'),
    9: (63266411, "WGS 84 (DMS)", 6326, "World Geodetic System 1984 ensemble", None, '0.0', 7030, '6378137.0', '298.257223563'),
    10: (63266412, "WGS 84 (HDMS)", 6326, "World Geodetic System 1984 ensemble", None, '0.0', 7030, '6378137.0', '298.257223563'),
    11: (4202, "AGD66", 6202, "Australian Geodetic Datum 1966", "1968", '0.0', 7003, '6378160.0', '298.25'),
    12: (4203, "AGD84", 6203, "Australian Geodetic Datum 1984", "1985-12", '0.0', 7003, '6378160.0', '298.25'),
    188: (4738, "Hong Kong 1963", 6738, "Hong Kong 1963", "1963", '0.0', 7007, '20926348.0', '294.260676369261'),
    225: (8997, "ITRF2000", 6656, "International Terrestrial Reference Frame 2000", "2001-03-19", '1997.0', 7019, '6378137.0', '298.257222101'),
    228: (9000, "ITRF2014", 1165, "International Terrestrial Reference Frame 2014", "2016-01-22", '2010.0', 7019, '6378137.0', '298.257222101'),
    346: (4269, "NAD83", 6269, "North American Datum 1983", "1986", '0.0', 7019, '6378137.0', '298.257222101'),
    370: (10346, "NSIDC Authalic Sphere", 1360, "NSIDC International 1924 Authalic Sphere", None, '0.0', 7057, '6371228.0', '0.0'),
    374: (4167, "NZGD2000", 6167, "New Zealand Geodetic Datum 2000", "2007-11-16", '0.0', 7019, '6378137.0', '298.257222101'),
    375: (4272, "NZGD49", 6272, "New Zealand Geodetic Datum 1949", "1949", '0.0', 7022, '6378388.0', '297.0'),
    492: (8972, "SIRGAS-CON DGF00P01", 1227, "SIRGAS Continuously Operating Network DGF00P01", "2000-05-26", '2000.4', 7019, '6378137.0', '298.257222101'),
    595: (10606, "WGS 84 (G2296)", 1383, "World Geodetic System 1984 (G2296)", "2024-01-02", '2024.0', 7030, '6378137.0', '298.257223563'),
}

# Alias rows 0 to 185 by the year rule, in row order (row 128 not among them).
YEAR_ALIAS_NAMES = [
    'Abidjan 1987',
    'Aden 1925',
    'Albanian 1987',
    'American Samoa 1962',
    'Ammassalik 1958',
    'Anguilla 1957',
    'Antigua 1943',
    'Arc 1950',
    'Arc 1960',
    'Ascension Island 1958',
    'Azores Central 1948',
    'Azores Central 1995',
    'Azores Occidental 1939',
    'Azores Oriental 1940',
    'Azores Oriental 1995',
    'Barbados 1938',
    'BDA2000',
    'Beijing 1954',
    'Bekaa Valley 1920',
    'Belge 1950',
    'Belge 1972',
    'Bermuda 1957',
    'Bern 1938',
    'BGS2005',
    'Bogota 1975',
    'Cadastre 1997',
    'CH1903',
    'Chatham Islands 1971',
    'Chatham Islands 1979',
    'China Geodetic Coordinate System 2000',
    'Chos Malal 1914',
    'Cocos Islands 1965',
    'Combani 1950',
    'Conakry 1905',
    'Corrego Alegre 1961',
    'Dabola 1981',
    'Dealul Piscului 1930',
    'Dealul Piscului 1970',
    'Diego Garcia 1969',
    'Dominica 1945',
    'Douala 1948',
    'Easter Island 1967',
    'Egypt 1907',
    'Egypt 1930',
    'FEH2010',
    'Fiji 1956',
    'Fiji 1986',
    'Gan 1970',
    'Gandajika 1970',
    'GDA2020',
    'GDBD2009',
    'GDM2000',
    'Grenada 1953',
    'GSK-2011',
    'Guadeloupe 1948',
    'Guam 1963',
    'Hanoi 1972',
    'HD1909',
    'Helle 1954',
    'Hito XVIII 1963',
    'Hjorsey 1955',
    'Hong Kong 1963',
    'Hong Kong 1980',
    'Hu Tzu Shan 1950',
    'IGCB 1955',
    'IGN Astro 1960',
    'Indian 1954',
    'Indian 1960',
    'Indian 1975',
    'ISN2004',
    'ISN2016',
    'Israel 1993',
    'Iwo Jima 1945',
    'JAD2001',
    'Jamaica 1875',
    'JGD2000',
    'JGD2011',
    'Johnston Island 1961',
    'Jouik 1961',
    'K0 1949',
    'Kalianpur 1880',
    'Kalianpur 1937',
    'Kalianpur 1962',
    'Kalianpur 1975',
    'Karbala 1979',
    'Kasai 1953',
    'Katanga 1955',
    'Kertau 1968',
    'Korea 2000',
    'Korean 1985',
    'Korean 1995',
    'Kusaie 1951',
    'Lao 1993',
    'Lao 1997',
    'Le Pouce 1934',
    'LGD2006',
    'Liberia 1964',
    'Lisbon 1890',
    'Locodjo 1965',
    'Luxembourg 1930',
    'Luzon 1911',
    'Macao 1920',
    'Macao 2008',
    'Madeira 1936',
    'Mahe 1971',
    'Malongo 1987',
    'Manoca 1962',
    'Marcus Island 1952',
    'Marshall Islands 1960',
    'Martinique 1938',
    'Mauritania 1999',
    'Mauritania 1999',
    'Mexico ITRF2008',
    'MGI 1901',
    'Mhast 1951',
    'Midway 1961',
    'Montserrat 1958',
    'MTRF-2000',
    'Nahrwan 1934',
    'Nahrwan 1967',
    'Naparima 1955',
    'Naparima 1972',
    'Nepal 1981',
    'NGO 1948',
    'Nord Sahara 1959',
    'Nouakchott 1965',
    'NZGD2000',
    'Ocotepeque 1935',
    'OSNI 1952',
    'Palestine 1923',
    'Panama-Colon 1911',
    'Perroud 1950',
    'Petrels 1972',
    'Phoenix Islands 1966',
    'Pico de las Nieves 1984',
    'Pitcairn 1967',
    'Pitcairn 2006',
    'Porto Santo 1995',
    'POSGAR 2007',
    'Pulkovo 1942',
    'Pulkovo 1995',
    'Qatar 1948',
    'Qatar 1974',
    'Qornoq 1927',
    'RDN2008',
    'Reunion 1947',
    'Reykjavik 1900',
    'RGNC 1991',
    'RGRDC 2005',
    'RRAF 1991',
    'RRAF 1991',
    'RSRGD2000',
    'Saint Pierre et Miquelon 1950',
    'Santo 1965',
    'Sapper Hill 1943',
    'Scoresbysund 1952',
    'SHGD2015',
    'Sibun Gorge 1922',
    'Sierra Leone 1924',
    'Sierra Leone 1968',
    'SIRGAS 1995',
    'SIRGAS 2000',
    'Slovenia 1996',
    'Solomon 1968',
    'South East Island 1943',
    'South Georgia 1968',
    'St. Kitts 1955',
    'St. Lucia 1955',
    'St. Vincent 1945',
    'Tern Island 1961',
    'TGD2005',
    'Timbalai 1948',
    'Tokyo 1892',
    'Trinidad 1903',
    'Tristan 1968',
    'UCS-2000',
    'Vanua Levu 1915',
    'Vientiane 1982',
    'Viti Levu 1912',
    'Viti Levu 1916',
    'VN-2000',
    'Voirol 1875',
    'Voirol 1879',
    'Wake Island 1952',
    'Xian 1980',
]

OTHER_ALIASES = [
    ("Ain El Abd", "Ain Al Abd"),
    ("Camacupa 1948", "Camacupa"),
    ("JAD69", "Jamaica 1969"),
    ("JAD2001", "Jamaica 2001"),
]

# Rows that hold the semi-major axis in feet, by ellipsoid.
FEET_ROWS = {
    7007: [4738, 4157, 5464, 4302],
    7034: [4241],
    7042: [4243],
    7055: [4748, 4752],
}

# Alias rows that name a CRS the table does not hold under that name.
MISSING_ALIAS_TARGETS = {
    "Belge 1950", "Belge 1972", "Dealul Piscului 1970", "Gandajika 1970", "K0 1949",
    "Korea 2000", "Luxembourg 1930", "Madeira 1936", "Pico de las Nieves 1984", "RGNC 1991",
    "Viti Levu 1916", "Ain El Abd",
}

# What a row that the dataset copy lacks is given: the Greenwich meridian and latitude, longitude
# in degrees.
GREENWICH = 8901
METRE = 9001
LATITUDE_LONGITUDE_DEGREES = 6422

# The datums that are ensembles in the dataset (their rows name the ensemble).
ENSEMBLE_DATUMS = {6258, 6326, 1421}


def strip(name):
    for ch in STRIP_CHARACTERS:
        name = name.replace(ch, "")
    return name


def year_alias(name):
    """'Abidjan 1987' -> 'Abidjan 87': the last four characters, a year, cut to two digits."""
    year = name[-4:]
    if not year.isdigit():
        raise SystemExit("alias rule: %r does not end in a year" % name)
    return name[:-4] + year[2:]


def cpp_double(value):
    text = repr(float(value))
    return text if ("." in text or "e" in text) else text + ".0"


def fail(message):
    sys.stderr.write("generate_crs_tables: " + message + "\n")
    raise SystemExit(1)


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = argv[2] if len(argv) > 2 else os.path.join(
        root, "src", "Domain", "EPSG", "Identification", "CRSTables.cpp")
    db = sqlite3.connect("file:" + argv[1] + "?mode=ro", uri=True)
    meta = dict(db.execute("select key, value from metadata"))
    version = meta.get("EPSG.VERSION", "unknown")
    date = meta.get("EPSG.DATE", "unknown")

    def notice(text):
        sys.stderr.write(text + "\n")

    # ---- checks of the data above
    if len(CRS_ROWS) != 606:
        fail("%d rows, 606 expected" % len(CRS_ROWS))
    names = [name for _, name in CRS_ROWS[11:]]
    if names != sorted(names, key=lambda n: n.encode("utf-16-be")):
        fail("rows 11 and after are not in ascending order of the name")
    stripped = [strip(name) for _, name in CRS_ROWS]
    if len(set(stripped)) != len(stripped):
        fail("two rows share a stripped name")
    if len({code for code, _ in CRS_ROWS}) != 606:
        fail("two rows share a code")

    # ---- rows
    rows = []
    for index, (code, name) in enumerate(CRS_ROWS):
        if index in TELLING_ROWS:
            t = TELLING_ROWS[index]
            if t[0] != code or t[1] != name:
                fail("telling row %d does not match the row list" % index)
        found = db.execute(
            "select c.name, c.datum_code, d.name, d.ellipsoid_code, d.publication_date, "
            "d.frame_reference_epoch, d.prime_meridian_code, c.coordinate_system_code "
            "from geodetic_crs c join geodetic_datum d on "
            "d.auth_name = c.datum_auth_name and d.code = c.datum_code "
            "where c.auth_name = 'EPSG' and c.code = ?", (str(code),)).fetchone()
        if found is None:
            if index not in TELLING_ROWS:
                fail("code %d is not in the dataset copy" % code)
            t = TELLING_ROWS[index]
            row = dict(code=code, name=name, datum_code=t[2], datum_name=t[3],
                       publication_date=t[4] or "", epoch=float(t[5]), ellipsoid_code=t[6],
                       prime_meridian_code=GREENWICH, coord_sys_code=LATITUDE_LONGITUDE_DEGREES)
            notice("row %d, code %d: not in the dataset copy; written from its telling row"
                   % (index, code))
        else:
            ds_name, datum_code, datum_name, ellipsoid_code, pub, epoch, meridian, cs = found
            datum_code, ellipsoid_code = int(datum_code), int(ellipsoid_code)
            pub = pub or ""
            epoch = float(epoch) if epoch is not None else 0.0
            if ds_name != name:
                notice("code %d: name %r (dataset copy: %r)" % (code, name, ds_name))
            row = dict(code=code, name=name, datum_code=datum_code, datum_name=datum_name,
                       publication_date=pub, epoch=epoch, ellipsoid_code=ellipsoid_code,
                       prime_meridian_code=int(meridian), coord_sys_code=int(cs))
            if index in TELLING_ROWS:
                t = TELLING_ROWS[index]
                kept = dict(datum_code=t[2], datum_name=t[3], publication_date=t[4] or "",
                            epoch=float(t[5]), ellipsoid_code=t[6])
                for key, value in kept.items():
                    if row[key] != value:
                        notice("code %d: %s %r kept (dataset copy: %r)"
                               % (code, key, value, row[key]))
                row.update(kept)
        if row["ellipsoid_code"] not in ELLIPSOIDS:
            fail("code %d: ellipsoid %d is not in the ellipsoid table"
                 % (code, row["ellipsoid_code"]))
        if index in TELLING_ROWS:
            t = TELLING_ROWS[index]
            e = ELLIPSOIDS[row["ellipsoid_code"]]
            if (e[1], e[2]) != (t[7], t[8]):
                fail("telling row %d: figures differ from the ellipsoid table" % index)
        rows.append(row)

    # ---- the unit of each ellipsoid's axes and the prime meridians the rows use
    ellipsoid_units = {}
    for code in ELLIPSOIDS:
        found = db.execute("select uom_code from ellipsoid where auth_name = 'EPSG' and code = ?",
                           (str(code),)).fetchone()
        ellipsoid_units[code] = int(found[0]) if found else METRE
    meridians = []
    for code in sorted({r["prime_meridian_code"] for r in rows}):
        found = db.execute("select name, longitude, uom_code from prime_meridian "
                           "where auth_name = 'EPSG' and code = ?", (str(code),)).fetchone()
        if found is None:
            fail("prime meridian %d is not in the dataset copy" % code)
        meridians.append((code, found[0], float(found[1]), int(found[2])))
    for ellipsoid, codes in FEET_ROWS.items():
        if ellipsoid_units[ellipsoid] == METRE:
            fail("ellipsoid %d of the feet rows is in metres in the dataset copy" % ellipsoid)

    # ---- ellipsoid counts and feet rows
    counts = {}
    for row in rows:
        counts[row["ellipsoid_code"]] = counts.get(row["ellipsoid_code"], 0) + 1
    for code, (name, a, invf, uses) in ELLIPSOIDS.items():
        if counts.get(code, 0) != uses:
            fail("ellipsoid %d: %d rows, %d expected" % (code, counts.get(code, 0), uses))
    for ellipsoid, codes in FEET_ROWS.items():
        in_table = sorted(r["code"] for r in rows if r["ellipsoid_code"] == ellipsoid)
        if in_table != sorted(codes):
            fail("feet rows of ellipsoid %d: %r" % (ellipsoid, in_table))
    ensembles = sorted({r["datum_code"] for r in rows
                        if r["datum_name"].endswith(" ensemble")})
    if set(ensembles) != ENSEMBLE_DATUMS:
        notice("ensemble datums of the rows: %r" % ensembles)

    # ---- aliases
    aliases = [(name, year_alias(name)) for name in YEAR_ALIAS_NAMES] + OTHER_ALIASES
    row_names = {name for _, name in CRS_ROWS}
    for name, _ in aliases:
        if name not in row_names and name not in MISSING_ALIAS_TARGETS:
            fail("alias of %r names no row" % name)

    # ---- output
    out = []
    out.append("// The built-in tables of CRS identification: %d known geographic CRSs with their"
               % len(rows))
    out.append("// datums, ellipsoids, prime meridians and coordinate systems, %d name aliases, the"
               % len(aliases))
    out.append("// strip characters and the %d prime meridians of the rows." % len(meridians))
    out.append("//")
    out.append("// GENERATED FILE - do not edit. Made by tools/generate_crs_tables.py from the")
    out.append("// EPSG Geodetic Parameter Dataset %s (%s), IOGP, redistributed under its terms"
               % (version, date))
    out.append("// of use. Codes, CRS names, ellipsoid figures and the aliases are the system's own;")
    out.append("// datum codes and names, ellipsoid codes, publication dates and frame reference epochs")
    out.append("// are the dataset's, except in the rows that the system fixes; prime meridians,")
    out.append("// coordinate systems and the units of the ellipsoids are the dataset's.")
    out.append("")
    out.append('#include "Domain/EPSG/Identification/CRSTables.h"')
    out.append("")
    out.append("namespace Domain::EPSG {")
    out.append("")
    out.append("namespace {")
    out.append("")
    out.append("// code, name, datum code, datum name, realization epoch, publication date, frame")
    out.append("// reference epoch, ellipsoid code, ellipsoid name, semi-major axis, inverse flattening,")
    out.append("// prime meridian code, coordinate system code, unit of the ellipsoid's axes")
    out.append("const CRS_Summary kCRSRows[] = {")
    for row in rows:
        e = ELLIPSOIDS[row["ellipsoid_code"]]
        out.append("    {%d, %s, %d, %s, \"\", %s, %s, %d, %s, %s, %s, %d, %d, %d}," % (
            row["code"], cpp_literal(row["name"]), row["datum_code"],
            cpp_literal(row["datum_name"]), cpp_literal(row["publication_date"]),
            cpp_double(row["epoch"]), row["ellipsoid_code"], cpp_literal(e[0]), e[1], e[2],
            row["prime_meridian_code"], row["coord_sys_code"],
            ellipsoid_units[row["ellipsoid_code"]]))
    out.append("};")
    out.append("")
    out.append("// coord_ref_sys_name, alias")
    out.append("const CRS_Alias kAliasRows[] = {")
    for name, alias in aliases:
        out.append("    {%s, %s}," % (cpp_literal(name), cpp_literal(alias)))
    out.append("};")
    out.append("")
    out.append("// code, name, Greenwich longitude, unit of the longitude")
    out.append("const PrimeMeridianSummary kPrimeMeridianRows[] = {")
    for code, name, longitude, unit in meridians:
        out.append("    {%d, %s, %s, %d}," % (code, cpp_literal(name), cpp_double(longitude), unit))
    out.append("};")
    out.append("")
    out.append("} // namespace")
    out.append("")
    out.append("const std::span<const CRS_Summary> CRSSummaryTable(kCRSRows);")
    out.append("const std::span<const PrimeMeridianSummary> PrimeMeridianTable(kPrimeMeridianRows);")
    out.append("const std::span<const CRS_Alias> CRSAliasTable(kAliasRows);")
    out.append("const std::string CRSNameStripCharacters = %s;" % cpp_literal(STRIP_CHARACTERS))
    out.append("")
    out.append("} // namespace Domain::EPSG")
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out) + "\n")
    notice("%d rows, %d aliases written to %s" % (len(rows), len(aliases), output))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
