# One zelq_bench(...) line per benchmark.
