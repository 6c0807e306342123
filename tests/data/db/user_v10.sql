-- A user database in the layout of EPSG dataset version 10 as written before the datum anchor
-- epoch existed: every current table except that epsg_datum ends with
-- realization_method_code. One datum, one CRS and one extent.
PRAGMA user_version = 10;

CREATE TABLE epsg_datum (
  datum_code INTEGER NOT NULL, datum_name TEXT NOT NULL, datum_type TEXT NOT NULL,
  origin_description TEXT, realization_epoch TEXT, ellipsoid_code INTEGER,
  prime_meridian_code INTEGER, area_of_use_code INTEGER NOT NULL, datum_scope TEXT NOT NULL,
  remarks TEXT, information_source TEXT, data_source TEXT NOT NULL,
  revision_date DATE NOT NULL, change_id TEXT, deprecated INTEGER NOT NULL,
  conventional_rs_code INTEGER, publication_date TEXT, frame_reference_epoch REAL,
  realization_method_code INTEGER,
  CONSTRAINT pk_datum PRIMARY KEY (datum_code));

CREATE TABLE epsg_coordinatereferencesystem (
  coord_ref_sys_code INTEGER NOT NULL, coord_ref_sys_name TEXT NOT NULL,
  area_of_use_code INTEGER, coord_ref_sys_kind TEXT NOT NULL, coord_sys_code INTEGER,
  datum_code INTEGER, base_crs_code INTEGER, projection_conv_code INTEGER,
  cmpd_horizcrs_code INTEGER, cmpd_vertcrs_code INTEGER, crs_scope TEXT, remarks TEXT,
  information_source TEXT, data_source TEXT NOT NULL, revision_date DATE NOT NULL,
  change_id TEXT, deprecated INTEGER NOT NULL, show_crs INTEGER NOT NULL,
  CONSTRAINT pk_coordinatereferencesystem PRIMARY KEY (coord_ref_sys_code));

CREATE TABLE epsg_extent (
  extent_code INTEGER NOT NULL, extent_name TEXT NOT NULL, extent_description TEXT NOT NULL,
  bbox_south_bound_lat REAL, bbox_west_bound_lon REAL, bbox_north_bound_lat REAL,
  bbox_east_bound_lon REAL, area_polygon_file_ref TEXT, iso_a2_code TEXT, iso_a3_code TEXT,
  iso_n_code INTEGER, vertical_extent_min REAL, vertical_extent_max REAL,
  vertical_extent_crs_code INTEGER, temporal_extent_begin TEXT, temporal_extent_end TEXT,
  remarks TEXT, information_source TEXT, data_source TEXT, revision_date DATE,
  change_id TEXT, deprecated INTEGER,
  CONSTRAINT pk_area PRIMARY KEY (extent_code));

INSERT INTO epsg_datum VALUES (42001, 'Block K datum 2016', 'dynamic geodetic', 'Pillar 7',
  '', 7030, 8901, 47001, 'Cadastral survey.', '', 'site survey', 'USER', '2016-09-01', '', 0,
  1027, '2016-08-15', 2016.5, 1028);
INSERT INTO epsg_coordinatereferencesystem VALUES (40001, 'Block K 2016 / local grid', 47001,
  'projected', 4400, NULL, 40002, 35001, NULL, NULL, 'Cadastral survey.', '', 'site survey',
  'USER', '2016-09-02', '', 0, 1);
INSERT INTO epsg_extent VALUES (47001, 'Survey block K', 'Kelvarin survey block.', 51.25,
  -1.75, 52.5, 0.5, '', 'GB', 'GBR', 826, NULL, NULL, NULL, '', '', '', '', 'USER',
  '2016-09-01', '', 0);
