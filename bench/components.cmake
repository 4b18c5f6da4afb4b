# The system's data grid painting a screen over the write-off dataset (offscreen).
add_executable(bench_components ${CMAKE_CURRENT_LIST_DIR}/fdbgrid_bench.cpp)
target_link_libraries(bench_components PRIVATE components benchmark::benchmark)
