-- A user database of the version 9 layout written without primary keys, as files of early
-- releases were: one code may stand in two rows. Areas of use (one deprecated, one with remarks
-- and a polygon file), a prime meridian, datums and CRSs of several kinds, and operations (a
-- conversion, a Helmert transformation, a concatenated operation) whose areas of use and scopes
-- the upgrade turns into usages. Area 46003, prime meridian 44001 and CRS 40002 stand in two
-- rows each; CRS 40007 names an area that the file does not hold.
PRAGMA user_version = 9;

CREATE TABLE epsg_area (
  area_code INTEGER NOT NULL, area_name TEXT NOT NULL, area_of_use TEXT NOT NULL,
  area_south_bound_lat REAL, area_north_bound_lat REAL, area_west_bound_lon REAL,
  area_east_bound_lon REAL, area_polygon_file_ref TEXT, iso_a2_code TEXT, iso_a3_code TEXT,
  iso_n_code INTEGER, remarks TEXT, information_source TEXT, data_source TEXT NOT NULL,
  revision_date DATE NOT NULL, change_id TEXT, deprecated INTEGER NOT NULL);

CREATE TABLE epsg_coordinatereferencesystem (
  coord_ref_sys_code INTEGER NOT NULL, coord_ref_sys_name TEXT NOT NULL,
  area_of_use_code INTEGER NOT NULL, coord_ref_sys_kind TEXT NOT NULL, coord_sys_code INTEGER,
  datum_code INTEGER, source_geogcrs_code INTEGER, projection_conv_code INTEGER,
  cmpd_horizcrs_code INTEGER, cmpd_vertcrs_code INTEGER, crs_scope TEXT NOT NULL,
  remarks TEXT, information_source TEXT, data_source TEXT NOT NULL,
  revision_date DATE NOT NULL, change_id TEXT, show_crs INTEGER NOT NULL,
  deprecated INTEGER NOT NULL);

CREATE TABLE epsg_datum (
  datum_code INTEGER NOT NULL, datum_name TEXT NOT NULL, datum_type TEXT NOT NULL,
  origin_description TEXT, realization_epoch TEXT, ellipsoid_code INTEGER,
  prime_meridian_code INTEGER, area_of_use_code INTEGER NOT NULL, datum_scope TEXT NOT NULL,
  remarks TEXT, information_source TEXT, data_source TEXT NOT NULL,
  revision_date DATE NOT NULL, change_id TEXT, deprecated INTEGER NOT NULL);

CREATE TABLE epsg_primemeridian (
  prime_meridian_code INTEGER NOT NULL, prime_meridian_name TEXT NOT NULL,
  greenwich_longitude REAL NOT NULL, uom_code INTEGER NOT NULL, remarks TEXT,
  information_source TEXT, data_source TEXT NOT NULL, revision_date DATE NOT NULL,
  change_id TEXT, deprecated INTEGER NOT NULL);

CREATE TABLE epsg_coordoperation (
  coord_op_code INTEGER NOT NULL, coord_op_name TEXT NOT NULL, coord_op_type TEXT NOT NULL,
  source_crs_code INTEGER, target_crs_code INTEGER, coord_tfm_version TEXT,
  coord_op_variant INTEGER, area_of_use_code INTEGER, coord_op_scope TEXT,
  coord_op_accuracy REAL, coord_op_method_code INTEGER, uom_code_source_coord_diff INTEGER,
  uom_code_target_coord_diff INTEGER, remarks TEXT, information_source TEXT,
  data_source TEXT NOT NULL, revision_date DATE NOT NULL, change_id TEXT,
  show_operation INTEGER NOT NULL, deprecated INTEGER NOT NULL);

-- The tables that version 9 shares with the current layout, empty: loading a CRS or datum of
-- the old layout resolves its coordinate system, units, ellipsoid and operation through them.
CREATE TABLE epsg_coordinateaxis (coord_axis_code INTEGER UNIQUE, coord_sys_code INTEGER NOT NULL, coord_axis_name_code INTEGER NOT NULL, coord_axis_orientation TEXT NOT NULL, coord_axis_abbreviation TEXT NOT NULL, uom_code INTEGER, coord_axis_order INTEGER NOT NULL, CONSTRAINT pk_coordinateaxis PRIMARY KEY (coord_sys_code, coord_axis_name_code));
CREATE TABLE epsg_coordinateaxisname (coord_axis_name_code INTEGER NOT NULL, coord_axis_name TEXT NOT NULL, description TEXT, remarks TEXT, information_source TEXT, data_source TEXT NOT NULL, revision_date DATE NOT NULL, change_id TEXT, deprecated INTEGER NOT NULL, CONSTRAINT pk_coordinateaxisname PRIMARY KEY (coord_axis_name_code));
CREATE TABLE epsg_coordoperationmethod (coord_op_method_code INTEGER NOT NULL, coord_op_method_name TEXT NOT NULL, reverse_op INTEGER NOT NULL, formula TEXT, example TEXT, remarks TEXT, information_source TEXT, data_source TEXT NOT NULL, revision_date DATE NOT NULL, change_id TEXT, deprecated INTEGER NOT NULL, CONSTRAINT pk_coordinate_operationmethod PRIMARY KEY (coord_op_method_code));
CREATE TABLE epsg_coordoperationparam (parameter_code INTEGER NOT NULL, parameter_name TEXT NOT NULL, description TEXT, information_source TEXT, data_source TEXT NOT NULL, revision_date DATE NOT NULL, change_id TEXT, deprecated INTEGER NOT NULL, CONSTRAINT pk_coordinate_operationparamet PRIMARY KEY (parameter_code));
CREATE TABLE epsg_coordoperationparamusage (coord_op_method_code INTEGER NOT NULL, parameter_code INTEGER NOT NULL, sort_order INTEGER NOT NULL, param_sign_reversal TEXT, CONSTRAINT pk_coordinate_operationparame2 PRIMARY KEY (parameter_code, coord_op_method_code));
CREATE TABLE epsg_coordoperationparamvalue (coord_op_code INTEGER NOT NULL, coord_op_method_code INTEGER NOT NULL, parameter_code INTEGER NOT NULL, parameter_value REAL, param_value_file_ref TEXT, uom_code INTEGER, CONSTRAINT pk_coordinate_operationparame3 PRIMARY KEY (coord_op_code, parameter_code, coord_op_method_code));
CREATE TABLE epsg_coordoperationpath (concat_operation_code INTEGER NOT NULL, single_operation_code INTEGER NOT NULL, op_path_step INTEGER NOT NULL, CONSTRAINT pk_coordinate_operationpath PRIMARY KEY (concat_operation_code, single_operation_code));
CREATE TABLE epsg_coordinatesystem (coord_sys_code INTEGER NOT NULL, coord_sys_name TEXT NOT NULL, coord_sys_type TEXT NOT NULL, dimension INTEGER NOT NULL, remarks TEXT, information_source TEXT, data_source TEXT NOT NULL, revision_date DATE NOT NULL, change_id TEXT, deprecated INTEGER NOT NULL, CONSTRAINT pk_coordinatesystem PRIMARY KEY (coord_sys_code));
CREATE TABLE epsg_ellipsoid (ellipsoid_code INTEGER NOT NULL, ellipsoid_name TEXT NOT NULL, semi_major_axis REAL NOT NULL, uom_code INTEGER NOT NULL, inv_flattening REAL, semi_minor_axis REAL, ellipsoid_shape INTEGER NOT NULL, remarks TEXT, information_source TEXT, data_source TEXT NOT NULL, revision_date DATE NOT NULL, change_id TEXT, deprecated INTEGER NOT NULL, CONSTRAINT pk_ellipsoid PRIMARY KEY (ellipsoid_code));
CREATE TABLE epsg_unitofmeasure (uom_code INTEGER NOT NULL, unit_of_meas_name TEXT NOT NULL, unit_of_meas_type TEXT, target_uom_code INTEGER NOT NULL, factor_b REAL, factor_c REAL, remarks TEXT, information_source TEXT, data_source TEXT NOT NULL, revision_date DATE NOT NULL, change_id TEXT, deprecated INTEGER NOT NULL, CONSTRAINT pk_unitofmeasure PRIMARY KEY (uom_code));

INSERT INTO epsg_area VALUES (46001, 'Survey block K', 'Kelvarin survey block, onshore.',
  51.25, 52.5, -1.75, 0.5, 'block_k.shp', 'GB', 'GBR', 826, 'old remark', 'site survey',
  'USER', '2012-04-17', 'c7', 0);
INSERT INTO epsg_area VALUES (46003, 'Own levelling area', 'Levelling network, first survey.',
  50.0, 51.0, 6.0, 7.0, NULL, 'DE', 'DEU', 276, NULL, NULL, 'USER', '2013-02-01', NULL, 0);
INSERT INTO epsg_area VALUES (46003, 'Own levelling area', 'Levelling network, resurvey.',
  50.5, 51.5, 6.5, 7.5, NULL, 'DE', 'DEU', 276, NULL, NULL, 'USER', '2014-03-01', NULL, 0);
INSERT INTO epsg_area VALUES (46005, 'Old harbour', 'Harbour basin before the extension.',
  53.5, 53.6, 9.9, 10.0, NULL, NULL, NULL, NULL, NULL, NULL, 'USER', '2010-05-05', NULL, 1);

INSERT INTO epsg_primemeridian VALUES (44001, 'Local meridian', 2.5969213, 9105, '', '',
  'USER', '2012-04-17', '', 0);
INSERT INTO epsg_primemeridian VALUES (44001, 'Local meridian', 2.6, 9105, 'rounded', '',
  'USER', '2012-05-01', '', 0);

INSERT INTO epsg_datum VALUES (42001, 'Block K datum', 'geodetic', 'Pillar 7', '2011',
  7030, 44001, 46001, 'Cadastral survey.', 'datum remark', 'site survey', 'USER',
  '2012-04-18', 'c1', 0);
INSERT INTO epsg_datum VALUES (42002, 'Own levelling datum', 'vertical', 'Tide gauge', '2013',
  NULL, NULL, 46003, 'Levelling.', NULL, NULL, 'USER', '2013-02-02', NULL, 0);

INSERT INTO epsg_coordinatereferencesystem VALUES (40001, 'Block K / local grid', 46001,
  'projected', 4400, NULL, 40003, 35001, NULL, NULL, 'Cadastral survey.', 'crs remark',
  'site survey', 'USER', '2012-04-19', '', 1, 0);
INSERT INTO epsg_coordinatereferencesystem VALUES (40002, 'Own DHDN geocentric', 46003,
  'geocentric', 6500, 42001, NULL, NULL, NULL, NULL, 'Geodesy.', 'first row', NULL, 'USER',
  '2013-01-01', NULL, 1, 0);
INSERT INTO epsg_coordinatereferencesystem VALUES (40002, 'Own DHDN geocentric', 46001,
  'geocentric', 6500, 42001, NULL, NULL, NULL, NULL, 'Geodesy.', 'second row', NULL, 'USER',
  '2014-01-01', NULL, 1, 0);
INSERT INTO epsg_coordinatereferencesystem VALUES (40003, 'Block K geographic', 46001,
  'geographic 2D', 6422, 42001, NULL, NULL, NULL, NULL, 'Cadastral survey.', NULL, NULL,
  'USER', '2012-04-19', NULL, 1, 0);
INSERT INTO epsg_coordinatereferencesystem VALUES (40004, 'Own levelling height', 46003,
  'vertical', 6499, 42002, NULL, NULL, NULL, NULL, 'Levelling.', NULL, NULL, 'USER',
  '2013-02-03', NULL, 1, 0);
INSERT INTO epsg_coordinatereferencesystem VALUES (40005, 'Block K + levelling height', 46001,
  'compound', NULL, NULL, NULL, NULL, 40001, 40004, 'Engineering survey.', NULL, NULL, 'USER',
  '2013-02-04', NULL, 1, 0);
INSERT INTO epsg_coordinatereferencesystem VALUES (40006, 'Old harbour grid', 46005,
  'projected', 4400, NULL, 40003, 35001, NULL, NULL, 'Harbour works.', NULL, NULL, 'USER',
  '2010-05-06', NULL, 1, 0);
INSERT INTO epsg_coordinatereferencesystem VALUES (40007, 'Lost area grid', 46099,
  'projected', 4400, NULL, 40003, 35001, NULL, NULL, 'Cadastral survey.', NULL, NULL, 'USER',
  '2012-04-20', NULL, 1, 0);

INSERT INTO epsg_coordoperation VALUES (35001, 'Block K grid', 'conversion', NULL, NULL, '',
  0, 46001, 'Cadastral survey.', 0, 9807, 0, 0, '', '', 'USER', '2012-04-19', '', 1, 0);
INSERT INTO epsg_coordoperation VALUES (35002, 'Block K geographic to WGS 84', 'transformation',
  40003, 4326, 'Own-K', 1, 46001, 'Approximate.', 1.0, 9606, NULL, NULL, '', '', 'USER',
  '2012-04-21', '', 1, 0);
INSERT INTO epsg_coordoperation VALUES (35003, 'Block K grid to WGS 84', 'concatenated operation',
  40001, 4326, 'Own-K', 1, 46003, 'Approximate.', 1.0, NULL, NULL, NULL, '', '', 'USER',
  '2012-04-22', '', 1, 0);
