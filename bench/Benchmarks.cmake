# One zelq_bench(...) line per benchmark.
zelq_bench(bench_projections SOURCES Projections_bench.cpp LIBS zelq_coordops)
zelq_bench(bench_geodesy SOURCES Geodesy_bench.cpp LIBS zelq_coordops)
zelq_bench(bench_load_all_crs SOURCES LoadAllCrs_bench.cpp LIBS zelq_services)
zelq_bench(bench_transformations SOURCES Transformations_bench.cpp LIBS zelq_coordops)
