-- A small reference database for the data-access tests: a handful of real EPSG records in the
-- current layout (run after the schema). WGS 84 (4326) with its ensemble datum and first member,
-- ED50 (4230), ED87 (4231), OSGB36 (4277), WGS 84 / UTM zone 31N (32631), ED50 / UTM zone 31N
-- (23031), OSGB36 / British National Grid (27700), their conversions, ED50 to WGS 84 (1) (1133),
-- OSGB36 to WGS 84 (6) (1314) and the concatenated ED50 to WGS 84 (15) (8047) with its two steps.
-- Values from the EPSG dataset v13.101; revision dates are the fixture's own.
-- Units of measure.
INSERT INTO epsg_unitofmeasure VALUES (9001, 'metre', 'length', 9001, 1.0, 1.0, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_unitofmeasure VALUES (9101, 'radian', 'angle', 9101, 1.0, 1.0, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_unitofmeasure VALUES (9102, 'degree', 'angle', 9101, 3.14159265358979, 180.0, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_unitofmeasure VALUES (9104, 'arc-second', 'angle', 9101, 3.14159265358979, 648000.0, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_unitofmeasure VALUES (9122, 'degree (supplier to define representation)', 'angle', 9101, 3.14159265358979, 180.0, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_unitofmeasure VALUES (9201, 'unity', 'scale', 9201, 1.0, 1.0, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_unitofmeasure VALUES (9202, 'parts per million', 'scale', 9201, 1.0, 1000000.0, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_unitofmeasure VALUES (9109, 'microradian', 'angle', 9101, 1.0, 1000000.0, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
-- Axis names, coordinate systems and axes.
INSERT INTO epsg_coordinateaxisname VALUES (9901, 'Geodetic latitude', NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordinateaxisname VALUES (9902, 'Geodetic longitude', NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordinateaxisname VALUES (9906, 'Easting', NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordinateaxisname VALUES (9907, 'Northing', NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordinatesystem VALUES (6422, 'Ellipsoidal 2D CS. Axes: latitude, longitude. Orientations: north, east. UoM: degree', 'ellipsoidal', 2, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordinatesystem VALUES (4400, 'Cartesian 2D CS. Axes: easting, northing (E,N). Orientations: east, north. UoM: m.', 'Cartesian', 2, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordinateaxis VALUES (106, 6422, 9901, 'north', 'Lat', 9122, 1);
INSERT INTO epsg_coordinateaxis VALUES (107, 6422, 9902, 'east', 'Lon', 9122, 2);
INSERT INTO epsg_coordinateaxis VALUES (1, 4400, 9906, 'east', 'E', 9001, 1);
INSERT INTO epsg_coordinateaxis VALUES (2, 4400, 9907, 'north', 'N', 9001, 2);
-- Ellipsoids and prime meridian.
INSERT INTO epsg_ellipsoid VALUES (7030, 'WGS 84', 6378137.0, 9001, 298.257223563, NULL, 1, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_ellipsoid VALUES (7022, 'International 1924', 6378388.0, 9001, 297.0, NULL, 1, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_ellipsoid VALUES (7001, 'Airy 1830', 6377563.396, 9001, 299.3249646, NULL, 1, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_primemeridian VALUES (8901, 'Greenwich', 0.0, 9102, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
-- Datums; the WGS 84 ensemble takes its definition from its first member, 1166.
INSERT INTO epsg_datum VALUES (6326, 'World Geodetic System 1984 ensemble', 'ensemble', NULL, NULL, NULL, NULL, 0, '', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0, 1024, NULL, NULL, NULL, NULL);
INSERT INTO epsg_datum VALUES (1166, 'World Geodetic System 1984 (Transit)', 'dynamic geodetic', NULL, NULL, 7030, 8901, 0, '', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0, 1024, '1984-01-01', 1984.0, NULL, NULL);
INSERT INTO epsg_datum VALUES (1152, 'World Geodetic System 1984 (G730)', 'dynamic geodetic', NULL, NULL, 7030, 8901, 0, '', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0, 1024, '1994-01-01', 1994.0, NULL, NULL);
INSERT INTO epsg_datum VALUES (6230, 'European Datum 1950', 'geodetic', NULL, NULL, 7022, 8901, 0, '', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0, NULL, '1950-06-30', NULL, NULL, NULL);
INSERT INTO epsg_datum VALUES (6231, 'European Datum 1987', 'geodetic', NULL, NULL, 7022, 8901, 0, '', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0, NULL, '1987-01-01', NULL, NULL, NULL);
INSERT INTO epsg_datum VALUES (6277, 'Ordnance Survey of Great Britain 1936', 'geodetic', NULL, NULL, 7001, 8901, 0, '', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0, NULL, '1936-01-01', NULL, NULL, NULL);
INSERT INTO epsg_datumensemblemember VALUES (6326, 1166, 1);
INSERT INTO epsg_datumensemblemember VALUES (6326, 1152, 2);
-- Coordinate reference systems.
INSERT INTO epsg_coordinatereferencesystem VALUES (4326, 'WGS 84', NULL, 'geographic 2D', 6422, 6326, NULL, NULL, NULL, NULL, '', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0, 1);
INSERT INTO epsg_coordinatereferencesystem VALUES (4230, 'ED50', NULL, 'geographic 2D', 6422, 6230, NULL, NULL, NULL, NULL, '', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0, 1);
INSERT INTO epsg_coordinatereferencesystem VALUES (4231, 'ED87', NULL, 'geographic 2D', 6422, 6231, NULL, NULL, NULL, NULL, '', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0, 1);
INSERT INTO epsg_coordinatereferencesystem VALUES (4277, 'OSGB36', NULL, 'geographic 2D', 6422, 6277, NULL, NULL, NULL, NULL, '', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0, 1);
INSERT INTO epsg_coordinatereferencesystem VALUES (32631, 'WGS 84 / UTM zone 31N', NULL, 'projected', 4400, NULL, 4326, 16031, NULL, NULL, '', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0, 1);
INSERT INTO epsg_coordinatereferencesystem VALUES (23031, 'ED50 / UTM zone 31N', NULL, 'projected', 4400, NULL, 4230, 16031, NULL, NULL, '', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0, 1);
INSERT INTO epsg_coordinatereferencesystem VALUES (27700, 'OSGB36 / British National Grid', NULL, 'projected', 4400, NULL, 4277, 19916, NULL, NULL, '', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0, 1);
-- Methods, parameters and their usages.
INSERT INTO epsg_coordoperationmethod VALUES (9807, 'Transverse Mercator', 1, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordoperationmethod VALUES (9603, 'Geocentric translations (geog2D domain)', 1, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordoperationmethod VALUES (9606, 'Position Vector transformation (geog2D domain)', 1, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordoperationparam VALUES (8605, 'X-axis translation', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordoperationparam VALUES (8606, 'Y-axis translation', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordoperationparam VALUES (8607, 'Z-axis translation', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordoperationparam VALUES (8608, 'X-axis rotation', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordoperationparam VALUES (8609, 'Y-axis rotation', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordoperationparam VALUES (8610, 'Z-axis rotation', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordoperationparam VALUES (8611, 'Scale difference', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordoperationparam VALUES (8801, 'Latitude of natural origin', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordoperationparam VALUES (8802, 'Longitude of natural origin', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordoperationparam VALUES (8805, 'Scale factor at natural origin', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordoperationparam VALUES (8806, 'False easting', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordoperationparam VALUES (8807, 'False northing', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_coordoperationparamusage VALUES (9807, 8801, 1, 'No');
INSERT INTO epsg_coordoperationparamusage VALUES (9807, 8802, 2, 'No');
INSERT INTO epsg_coordoperationparamusage VALUES (9807, 8805, 3, 'No');
INSERT INTO epsg_coordoperationparamusage VALUES (9807, 8806, 4, 'No');
INSERT INTO epsg_coordoperationparamusage VALUES (9807, 8807, 5, 'No');
INSERT INTO epsg_coordoperationparamusage VALUES (9603, 8605, 1, 'Yes');
INSERT INTO epsg_coordoperationparamusage VALUES (9603, 8606, 2, 'Yes');
INSERT INTO epsg_coordoperationparamusage VALUES (9603, 8607, 3, 'Yes');
INSERT INTO epsg_coordoperationparamusage VALUES (9606, 8605, 1, 'Yes');
INSERT INTO epsg_coordoperationparamusage VALUES (9606, 8606, 2, 'Yes');
INSERT INTO epsg_coordoperationparamusage VALUES (9606, 8607, 3, 'Yes');
INSERT INTO epsg_coordoperationparamusage VALUES (9606, 8608, 4, 'Yes');
INSERT INTO epsg_coordoperationparamusage VALUES (9606, 8609, 5, 'Yes');
INSERT INTO epsg_coordoperationparamusage VALUES (9606, 8610, 6, 'Yes');
INSERT INTO epsg_coordoperationparamusage VALUES (9606, 8611, 7, 'Yes');
-- Operations: two conversions, three Position Vector transformations, one geocentric
-- translation and a concatenated operation of two of them.
INSERT INTO epsg_coordoperation VALUES (16031, 'UTM zone 31N', 'conversion', NULL, NULL, NULL, NULL, NULL, '', NULL, 9807, NULL, NULL, '', 'EPSG', 'EPSG', '2024-06-01', '', 1, 0);
INSERT INTO epsg_coordoperationparamvalue VALUES (16031, 9807, 8801, 0.0, NULL, 9102);
INSERT INTO epsg_coordoperationparamvalue VALUES (16031, 9807, 8802, 3.0, NULL, 9102);
INSERT INTO epsg_coordoperationparamvalue VALUES (16031, 9807, 8805, 0.9996, NULL, 9201);
INSERT INTO epsg_coordoperationparamvalue VALUES (16031, 9807, 8806, 500000.0, NULL, 9001);
INSERT INTO epsg_coordoperationparamvalue VALUES (16031, 9807, 8807, 0.0, NULL, 9001);
INSERT INTO epsg_coordoperation VALUES (19916, 'British National Grid', 'conversion', NULL, NULL, NULL, NULL, NULL, '', NULL, 9807, NULL, NULL, 'With the introduction of OSTN15, the area for the British National Grid has effectively been extended from Britain to cover the adjacent UK Continental Shelf.', 'EPSG', 'EPSG', '2024-06-01', '', 1, 0);
INSERT INTO epsg_coordoperationparamvalue VALUES (19916, 9807, 8801, 49.0, NULL, 9102);
INSERT INTO epsg_coordoperationparamvalue VALUES (19916, 9807, 8802, -2.0, NULL, 9102);
INSERT INTO epsg_coordoperationparamvalue VALUES (19916, 9807, 8805, 0.9996012717, NULL, 9201);
INSERT INTO epsg_coordoperationparamvalue VALUES (19916, 9807, 8806, 400000.0, NULL, 9001);
INSERT INTO epsg_coordoperationparamvalue VALUES (19916, 9807, 8807, -100000.0, NULL, 9001);
INSERT INTO epsg_coordoperation VALUES (1133, 'ED50 to WGS 84 (1)', 'transformation', 4230, 4326, 'DMA-mean', 1, NULL, '', 10.0, 9603, NULL, NULL, 'Derived at 85 stations. Accuracy 3m, 8m and 5m in X, Y and Z axes. In Germany will be accepted by LBA for minerals management purposes as alternative to tfm 1052 or 1998.', 'EPSG', 'EPSG', '2024-06-01', '', 1, 0);
INSERT INTO epsg_coordoperationparamvalue VALUES (1133, 9603, 8605, -87.0, NULL, 9001);
INSERT INTO epsg_coordoperationparamvalue VALUES (1133, 9603, 8606, -98.0, NULL, 9001);
INSERT INTO epsg_coordoperationparamvalue VALUES (1133, 9603, 8607, -121.0, NULL, 9001);
INSERT INTO epsg_coordoperation VALUES (1314, 'OSGB36 to WGS 84 (6)', 'transformation', 4277, 4326, 'UKOOA-Pet', 1, NULL, '', 2.0, 9606, NULL, NULL, 'Commonly referred to as the "OSGB Petroleum transformation". For a more accurate transformation see ETRS89 to OSGB36 / British National Grid (3) (code 7953).', 'EPSG', 'EPSG', '2024-06-01', '', 1, 0);
INSERT INTO epsg_coordoperationparamvalue VALUES (1314, 9606, 8605, 446.448, NULL, 9001);
INSERT INTO epsg_coordoperationparamvalue VALUES (1314, 9606, 8606, -125.157, NULL, 9001);
INSERT INTO epsg_coordoperationparamvalue VALUES (1314, 9606, 8607, 542.06, NULL, 9001);
INSERT INTO epsg_coordoperationparamvalue VALUES (1314, 9606, 8608, 0.15, NULL, 9104);
INSERT INTO epsg_coordoperationparamvalue VALUES (1314, 9606, 8609, 0.247, NULL, 9104);
INSERT INTO epsg_coordoperationparamvalue VALUES (1314, 9606, 8610, 0.842, NULL, 9104);
INSERT INTO epsg_coordoperationparamvalue VALUES (1314, 9606, 8611, -20.489, NULL, 9202);
INSERT INTO epsg_coordoperation VALUES (1146, 'ED87 to WGS 84 (1)', 'transformation', 4231, 4326, '5Nat-NSea-90', 1, NULL, '', 0.8, 9606, NULL, NULL, '', 'EPSG', 'EPSG', '2024-06-01', '', 1, 0);
INSERT INTO epsg_coordoperationparamvalue VALUES (1146, 9606, 8605, -82.981, NULL, 9001);
INSERT INTO epsg_coordoperationparamvalue VALUES (1146, 9606, 8606, -99.719, NULL, 9001);
INSERT INTO epsg_coordoperationparamvalue VALUES (1146, 9606, 8607, -110.709, NULL, 9001);
INSERT INTO epsg_coordoperationparamvalue VALUES (1146, 9606, 8608, -0.5076, NULL, 9109);
INSERT INTO epsg_coordoperationparamvalue VALUES (1146, 9606, 8609, 0.1503, NULL, 9109);
INSERT INTO epsg_coordoperationparamvalue VALUES (1146, 9606, 8610, 0.3898, NULL, 9109);
INSERT INTO epsg_coordoperationparamvalue VALUES (1146, 9606, 8611, -0.3143, NULL, 9202);
INSERT INTO epsg_coordoperation VALUES (1147, 'ED50 to ED87 (2)', 'transformation', 4230, 4231, 'NMA-Nor N65', 1, NULL, '', 1.0, 9606, NULL, NULL, '', 'EPSG', 'EPSG', '2024-06-01', '', 1, 0);
INSERT INTO epsg_coordoperationparamvalue VALUES (1147, 9606, 8605, -1.51, NULL, 9001);
INSERT INTO epsg_coordoperationparamvalue VALUES (1147, 9606, 8606, -0.84, NULL, 9001);
INSERT INTO epsg_coordoperationparamvalue VALUES (1147, 9606, 8607, -3.5, NULL, 9001);
INSERT INTO epsg_coordoperationparamvalue VALUES (1147, 9606, 8608, -1.893, NULL, 9109);
INSERT INTO epsg_coordoperationparamvalue VALUES (1147, 9606, 8609, -0.687, NULL, 9109);
INSERT INTO epsg_coordoperationparamvalue VALUES (1147, 9606, 8610, -2.764, NULL, 9109);
INSERT INTO epsg_coordoperationparamvalue VALUES (1147, 9606, 8611, 0.609, NULL, 9202);
INSERT INTO epsg_coordoperation VALUES (8047, 'ED50 to WGS 84 (15)', 'concatenated operation', 4230, 4326, 'NMA-Nor N65 1991', NULL, NULL, '', 1.5, NULL, NULL, NULL, 'Replaced by codes 8569 and 1612 in 1997 and 2001.
The concatenation of transformations 1147 and 1146 gives the following position vector tfm: dX=-84.491 dY=-100.559 dZ=-114.209 metres rX= -2.4006 rY=-0.5367 rZ=-2.3742 microradians dS=+0.2947 ppm.', 'EPSG', 'EPSG', '2024-06-01', '', 1, 0);
INSERT INTO epsg_coordoperationpath VALUES (8047, 1147, 1);
INSERT INTO epsg_coordoperationpath VALUES (8047, 1146, 2);
-- Extents, scopes and usages. The usage codes are this fixture's own, in object order.
INSERT INTO epsg_extent VALUES (1262, 'World', 'World.', -90.0, -180.0, 90.0, 180.0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_extent VALUES (1264, 'UK - Great Britain onshore and nearshore; Isle of Man', 'United Kingdom (UK) - Great Britain - England and Wales onshore, Scotland onshore and Western Isles nearshore including Sea of the Hebrides and The Minch; Isle of Man onshore.', 49.79, -8.82, 60.94, 1.92, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_extent VALUES (1296, 'Europe - ED50 by country', 'Europe - west: Andorra; Cyprus; Denmark - onshore and offshore; Faroe Islands - onshore; France - offshore; Germany - offshore North Sea; Gibraltar; Greece - offshore; Israel - offshore; Italy including San Marino and Vatican City State; Ireland offshore; Malta; Netherlands - offshore; North Sea; Norway including Svalbard - onshore and offshore; Portugal - mainland - offshore; Spain - onshore; Türkiye (Turkey) - onshore and offshore; United Kingdom - UKCS offshore east of 6°W including Channel Islands (Guernsey and Jersey). Egypt - Western Desert; Iraq - onshore; Jordan.', 25.71, -16.1, 84.73, 48.61, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_extent VALUES (1297, 'Europe - west', 'Europe - west.', 34.75, -10.56, 84.73, 38.0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_extent VALUES (1634, 'Europe - 0°E to 6°E and ED50 by country', 'Europe - between 0°E and 6°E - Andorra; Denmark (North Sea); France - offshore; Germany - offshore; Netherlands - offshore; Norway including Svalbard - onshore and offshore; Spain - onshore (mainland and Balearic Islands); United Kingdom - offshore UKCS.', 38.56, 0.0, 82.45, 6.0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_extent VALUES (1933, 'World - N hemisphere - 0°E to 6°E', 'Between 0°E and 6°E, northern hemisphere between equator and 84°N, onshore and offshore.', 0.0, 0.0, 84.0, 6.0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_extent VALUES (2060, 'World - N hemisphere - 0°E to 6°E - by country', 'Between 0°E and 6°E, northern hemisphere between equator and 84°N, onshore and offshore. Algeria. Andorra. Belgium. Benin. Burkina Faso. Denmark - North Sea. France. Germany - North Sea. Ghana. Luxembourg. Mali. Netherlands. Niger. Nigeria. Norway. Spain. Togo. United Kingdom (UK) - North Sea.', 0.0, 0.0, 84.0, 6.0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_extent VALUES (2330, 'Europe - North Sea', 'Denmark - North Sea; Germany - North Sea; Netherlands - offshore; Norway - North Sea south of 62°N; United Kingdom (UKCS) - North Sea south of 62°N.', 51.03, -5.05, 62.0, 10.86, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_extent VALUES (2332, 'Norway - offshore north of 65°N; Svalbard', 'Norway - offshore north of 65°N. Also Svalbard.', 65.0, -3.35, 84.73, 38.01, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_extent VALUES (2420, 'Europe - west (DMA ED50 mean)', 'Austria; Belgium; Denmark; Finland; Faroe islands; France; Germany (west); Gibraltar; Greece; Italy; Luxembourg; Netherlands; Norway; Portugal; Spain; Sweden; Switzerland.', 34.88, -9.56, 71.24, 31.59, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_extent VALUES (2830, 'World (by country)', 'World: Afghanistan; Albania; Algeria; American Samoa; Andorra; Angola; Anguilla; Antarctica; Antigua and Barbuda; Argentina; Armenia; Aruba; Australia; Austria; Azerbaijan; Bahamas; Bahrain; Bangladesh; Barbados; Belgium; Belarus; Belize; Benin; Bermuda; Bhutan; Bolivia; BES Islands - Bonaire, St Eustatius and Saba; Bosnia and Herzegovina; Botswana; Bouvet Island; Brazil; British Indian Ocean Territory; British Virgin Islands; Brunei; Bulgaria; Burkina Faso; Burundi; Cambodia; Cameroon; Canada; Cape Verde; Cayman Islands; Central African Republic; Chad; Chile; China; Christmas Island; Cocos (Keeling) Islands; Colombia; Comoros; Congo; Congo DR (Zaire); Cook Islands; Costa Rica; Côte d''Ivoire (Ivory Coast); Croatia; Cuba; Curacao; Cyprus; Czechia; Denmark; Djibouti; Dominica; Dominican Republic; East Timor; Ecuador; Egypt; El Salvador; Equatorial Guinea; Eritrea; Estonia; Eswatini (Swaziland); Ethiopia; Falkland Islands (Malvinas); Faroe Islands; Fiji; Finland; France; French Guiana; French Polynesia; French Southern Territories; Gabon; Gambia; Georgia; Germany; Ghana; Gibraltar; Greece; Greenland; Grenada; Guadeloupe; Guam; Guatemala; Guinea; Guinea-Bissau; Guyana; Haiti; Heard Island and McDonald Islands; Honduras; Hong Kong; Hungary; Iceland; India; Indonesia; Iran; Iraq; Ireland; Israel; Italy; Jamaica; Japan; Jordan; Kazakhstan; Kenya; Kiribati; Democratic People''s Republic of Korea (North Korea), Republic of Korea (South Korea), Kosovo; Kuwait; Kyrgyzstan; Laos; Latvia; Lebanon; Lesotho; Liberia; Libya; Liechtenstein; Lithuania; Luxembourg; Macao; Madagascar; Malawi; Malaysia; Maldives; Mali; Malta; Marshall Islands; Martinique; Mauritania; Mauritius; Mayotte; Mexico; Micronesia; Moldova; Monaco; Mongolia; Montenegro; Montserrat; Morocco; Mozambique; Myanmar (Burma); Namibia; Nauru; Nepal; Netherlands; New Caledonia; New Zealand; Nicaragua; Niger; Nigeria; Niue; Norfolk Island; North Macedonia; Northern Mariana Islands; Norway; Oman; Pakistan; Palau; Palestine; Panama; Papua New Guinea (PNG); Paraguay; Peru; Philippines; Pitcairn; Poland; Portugal; Puerto Rico; Qatar; Reunion; Romania; Russia; Rwanda; St Barthelemy; St Helena, Ascension and Tristan da Cunha; St Kitts and Nevis; St Lucia; St Maarten; St Martin; St Pierre and Miquelon; St Vincent and the Grenadines; Samoa; San Marino; Sao Tome and Principe; Saudi Arabia; Senegal; Serbia; Seychelles; Sierra Leone; Singapore; Slovakia; Slovenia; Solomon Islands; Somalia; South Africa; South Georgia and the South Sandwich Islands; South Sudan; Spain; Sri Lanka; Sudan; Suriname; Svalbard and Jan Mayen; Sweden; Switzerland; Syria; Taiwan; Tajikistan; Tanzania; Thailand; Togo; Tokelau; Tonga; Trinidad and Tobago; Tunisia; Türkiye (Turkey); Turkmenistan; Turks and Caicos Islands; Tuvalu; Uganda; Ukraine; United Arab Emirates (UAE); United Kingdom (UK); United States (USA); US Minor Outlying Islands; US Virgin Islands; Uruguay; Uzbekistan; Vanuatu; Vatican; Venezuela; Vietnam; Wallis and Futuna; Western Sahara; Yemen; Zambia; Zimbabwe.', -90.0, -180.0, 90.0, 180.0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_extent VALUES (4390, 'UK - Britain and UKCS 49°45''N to 61°N, 9°W to 2°E', 'United Kingdom (UK) - offshore to boundary of UKCS within 49°45''N to 61°N and 9°W to 2°E; onshore Great Britain (England, Wales and Scotland). Isle of Man onshore.', 49.75, -9.01, 61.01, 2.01, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_scope VALUES (1024, 'Not known.', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_scope VALUES (1027, 'Geodesy.', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_scope VALUES (1136, 'Oil and gas exploration and production.', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_scope VALUES (1142, 'Engineering survey, topographic mapping.', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_scope VALUES (1153, 'Topographic mapping.', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_scope VALUES (1160, 'Military survey.', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_scope VALUES (1176, 'Geodesy. Navigation and positioning using GPS satellite system.', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_scope VALUES (1180, 'Geodesy, topographic mapping.', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_scope VALUES (1183, 'Horizontal component of 3D system.', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_scope VALUES (1245, 'Satellite navigation.', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_scope VALUES (1279, 'Navigation and medium accuracy spatial referencing.', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);
INSERT INTO epsg_usage VALUES (10001, 'epsg_coordinatereferencesystem', 4326, 2830, 1183);
INSERT INTO epsg_usage VALUES (10002, 'epsg_coordinatereferencesystem', 4230, 1296, 1027);
INSERT INTO epsg_usage VALUES (10003, 'epsg_coordinatereferencesystem', 4231, 1297, 1027);
INSERT INTO epsg_usage VALUES (10004, 'epsg_coordinatereferencesystem', 4277, 4390, 1027);
INSERT INTO epsg_usage VALUES (10005, 'epsg_coordinatereferencesystem', 32631, 2060, 1279);
INSERT INTO epsg_usage VALUES (10006, 'epsg_coordinatereferencesystem', 23031, 1634, 1142);
INSERT INTO epsg_usage VALUES (10007, 'epsg_coordinatereferencesystem', 27700, 4390, 1142);
INSERT INTO epsg_usage VALUES (10008, 'epsg_datum', 6326, 1262, 1245);
INSERT INTO epsg_usage VALUES (10009, 'epsg_datum', 1166, 1262, 1176);
INSERT INTO epsg_usage VALUES (10010, 'epsg_datum', 1152, 1262, 1176);
INSERT INTO epsg_usage VALUES (10011, 'epsg_datum', 6230, 1296, 1180);
INSERT INTO epsg_usage VALUES (10012, 'epsg_datum', 6231, 1297, 1027);
INSERT INTO epsg_usage VALUES (10013, 'epsg_datum', 6277, 4390, 1153);
INSERT INTO epsg_usage VALUES (10014, 'epsg_coordoperation', 16031, 1933, 1142);
INSERT INTO epsg_usage VALUES (10015, 'epsg_coordoperation', 19916, 4390, 1142);
INSERT INTO epsg_usage VALUES (10016, 'epsg_coordoperation', 1133, 2420, 1160);
INSERT INTO epsg_usage VALUES (10017, 'epsg_coordoperation', 1314, 1264, 1136);
INSERT INTO epsg_usage VALUES (10018, 'epsg_coordoperation', 1146, 2330, 1024);
INSERT INTO epsg_usage VALUES (10019, 'epsg_coordoperation', 1147, 2332, 1027);
INSERT INTO epsg_usage VALUES (10020, 'epsg_coordoperation', 8047, 2332, 1136);
